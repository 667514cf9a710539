// mjsim --save FILE --vs K: set-up from a slot file, a seeded computer match,
// the result step, and the file written back.
#include "tools/lib/mjsim_save.h"

#include <cstring>

#include "app/gameflag.h"
#include "flow/keka.h"
#include "flow/match_set.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "match/team_rec.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/mjsim.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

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

    // The record in use is the file's; no slot file is written on the way.
    gameflag_clear();
    gameflag_init();
    gameflag_set_buf(save_static_rec());
    std::memcpy(gameflag, file.data(), GAMEFLAG_REC_SIZE);
    save_slot_no = 1;
    save_ptr_set();
    wars_mode_flag = 0;

    save_rec->last_teki = o.vs;
    mj_set_vs(save_rec->lead, o.vs);
    g_mj_setting.cpu_only = 1;
    for (int t = 0; t < 2; ++t)
        g_mj_team[t].cpu_type = t + 1;
    const mjsim_match m = mjsim_play(o, 2, o.seed);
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
    std::string line = mjsim_line(o, m);
    if (!line.empty() && line.back() == '}')
        line.pop_back();
    line += ",\"vs\":" + std::to_string(o.vs) + ",\"won\":" + std::to_string(won) +
            ",\"lost\":" + std::to_string(lost) + ",\"save\":" + save_fields_json(after) + "}";
    std::fprintf(out, "%s\n", line.c_str());
    return 0;
}
