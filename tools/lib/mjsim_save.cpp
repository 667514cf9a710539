// mjsim --save FILE --vs K: set-up from a slot file, a seeded computer match,
// the result step, and the file written back.
#include "tools/lib/mjsim_save.h"

#include <cstring>

#include "app/gameflag.h"
#include "flow/keka.h"
#include "flow/match_set.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "match/pkt_block.h"
#include "menus/st_scene.h"
#include "match/team_rec.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/mjsim.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

namespace {

// The record in use becomes a copy of the file's (with --partner, as the
// start partner screen leaves it after that choice); no slot file is
// written on the way.
void record_from(const mjsim_opts& o, const bytes_t& file)
{
    gameflag_clear();
    gameflag_init();
    gameflag_set_buf(save_static_rec());
    std::memcpy(gameflag, file.data(), GAMEFLAG_REC_SIZE);
    save_slot_no = 1;
    save_ptr_set();
    wars_mode_flag = 0;
    if (o.partner > 0) {
        save_rec->first_choice = uint32_t(o.partner);
        st_apply();
    }
}

// The lead's party against opponent K, both sides played by the computer.
mjsim_match play_vs(const mjsim_opts& o, uint32_t seed)
{
    save_rec->last_teki = o.vs;
    mj_set_vs(save_rec->lead, o.vs);
    g_mj_setting.cpu_only = 1;
    for (int t = 0; t < 2; ++t)
        g_mj_team[t].cpu_type = t + 1;
    // The story's teams play with their skills: watch them as --skills does.
    mjsim_opts watched = o;
    watched.skills = true;
    return mjsim_play(watched, 2, seed);
}

std::string with_result(const mjsim_opts& o, const mjsim_match& m, uint32_t won, uint32_t lost)
{
    std::string line = mjsim_line(o, m);
    if (!line.empty() && line.back() == '}')
        line.pop_back();
    return line + ",\"vs\":" + std::to_string(o.vs) + ",\"won\":" + std::to_string(won) +
           ",\"lost\":" + std::to_string(lost);
}

// --matches N: N seeded matches from the same slot, the file untouched; a
// line per match and a summary with the lead's share of won matches.
int rate_main(const mjsim_opts& o, const bytes_t& file, std::FILE* out)
{
    const pkt_block_keeper keep;
    int64_t won = 0, lost = 0, failures = 0, hands = 0;
    mjsim_wins_under under;
    for (int64_t k = 0; k < o.matches; ++k) {
        record_from(o, file);
        const mjsim_match m = play_vs(o, o.seed + static_cast<uint32_t>(k));
        const uint32_t w = save_rec->match_won, l = save_rec->match_lost;
        save_ptr_clear();
        if (!m.ok) {
            ++failures;
            std::fprintf(out, "%s\n", mjsim_line(o, m).c_str());
            continue;
        }
        won += w;
        lost += l;
        hands += m.hands;
        under += m.wins_under;
        std::fprintf(out, "%s}\n", with_result(o, m, w, l).c_str());
    }
    save_slot_no = -1;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"summary\":{\"vs\":%d,\"matches\":%lld,\"failures\":%lld,\"won\":%lld,\"lost\":%lld,"
                  "\"hands\":%lld,\"win_rate\":%.4f,%s}}",
                  o.vs, static_cast<long long>(o.matches), static_cast<long long>(failures),
                  static_cast<long long>(won), static_cast<long long>(lost), static_cast<long long>(hands),
                  static_cast<double>(won) / static_cast<double>(o.matches), mjsim_wins_under_json(under).c_str());
    std::fprintf(out, "%s\n", buf);
    return failures ? 1 : 0;
}

}  // namespace

int mjsim_save_main(const mjsim_opts& o, std::FILE* out)
{
    bytes_t file;
    if (!tool_read_file(o.save_file, file)) {
        std::fprintf(stderr, "mjsim: %s: cannot read the file\n", o.save_file.c_str());
        return 2;
    }
    std::string why;
    if (!save_image_check(file.data(), file.size(), why)) {
        std::fprintf(stderr, "mjsim: %s: refused: %s\n", o.save_file.c_str(), why.c_str());
        return 2;
    }
    if (o.vs < 1 || o.vs > 255) {
        std::fprintf(stderr, "mjsim: --vs needs an opponent id from 1 to 255\n");
        return 2;
    }
    // The opponents' rows come from the demo master file.
    const bytes_t master = demo_para2_image();
    if (!para2_load_buffer(master.data(), master.size(), why)) {
        std::fprintf(stderr, "mjsim: the master file: %s\n", why.c_str());
        return 2;
    }

    if (o.matches_given)
        return rate_main(o, file, out);

    record_from(o, file);
    const mjsim_match m = play_vs(o, o.seed);
    const uint32_t won = save_rec->match_won, lost = save_rec->match_lost;
    if (!m.ok) {
        std::fprintf(out, "%s\n", mjsim_line(o, m).c_str());
        save_ptr_clear();
        return 1;
    }
    keka_apply();
    const bytes_t after(reinterpret_cast<const uint8_t*>(save_rec),
                        reinterpret_cast<const uint8_t*>(save_rec) + GAMEFLAG_REC_SIZE);
    save_ptr_clear();
    save_slot_no = -1;
    if (!tool_write_file(o.save_file, after)) {
        std::fprintf(stderr, "mjsim: %s: cannot write the file\n", o.save_file.c_str());
        return 2;
    }
    const std::string line = with_result(o, m, won, lost) + ",\"save\":" + save_fields_json(after) + "}";
    std::fprintf(out, "%s\n", line.c_str());
    return 0;
}
