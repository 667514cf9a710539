/*
 * Builds a ready-made save for one named news situation. The name is checked before anything is
 * built, then a started save is filled by the branch for that name, mostly through slots addressed
 * by byte offset. The result reaches the caller only at the end, so a rejected name leaves out
 * untouched.
 */
#include "tools/lib/save_news.h"

#include <cstdlib>

#include "flow/info.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/save_writer.h"

namespace {

constexpr int KINDS[] = {1,   2,   3,   4,   5,   10,  11,  12,   13,   21,   22,   23,   24,   25,   26,   27,   28,
                         29,  125, 126, 127, 128, 129, 999, 1025, 1026, 1027, 1028, 1029, 1125, 1126, 1127, 1128, 1129};

// Returns a reference, so callers assign straight into the record.
uint32_t& slot(gameflag_rec& r, int byte) { return r.info_slot[info_slot_at(byte)]; }

}  // namespace

const char* save_news_preset_names() { return "news, kindK, ending1, ending2, wars_clear, p4"; }

bool save_news_preset(const std::string& name, const std::string& hero_name_cp932, save_writer& out)
{
    // Zero means no kindK name was given; it is not in KINDS, so the later test of kind is
    // unambiguous.
    int kind = 0;
    if (name.rfind("kind", 0) == 0 && name.size() > 4) {
        char* end = nullptr;
        kind = int(std::strtol(name.c_str() + 4, &end, 10));
        bool listed = false;
        for (int k : KINDS)
            listed = listed || k == kind;
        // Text after the number is refused: "kind24" gives 24, "kind24x" fails.
        if (*end || !listed)
            return false;
    } else if (name != "news" && name != "ending1" && name != "ending2" && name != "wars_clear" && name != "p4") {
        return false;
    }
    save_writer w = save_writer::started(hero_name_cp932, DEMO_PARTNER);
    gameflag_rec& r = w.rec();
    if (name == "news") {
        w.chr_exists(16).chr_exists(28).chr_exists(3);
        slot(r, 28024) = 1;
        slot(r, 28028) = 16;
        slot(r, 28032) = 1;
        slot(r, 28036) = 28;
        slot(r, 28120) = 1;
        slot(r, 28124) = 3;
        slot(r, 28128) = 6 + 1;
        r.chr[DEMO_PARTNER].bond_pt = 5;
        r.info_kizuna[0] = 1;
        r.info_kizuna[1] = DEMO_PARTNER;
    } else if (kind) {
        slot(r, 28076) = 1;
        slot(r, 28080) = uint32_t(kind);
        // This kind also gets a wars record, with clear_cnt indexed by the same 2 as wars_diff.
        if (kind == 24) {
            w.chr_exists(16);
            r.wars_head = 1;
            r.wars_chr = 16;
            r.wars_diff = 2;
            r.chr[16].clear_cnt[2] = 1;
        }
    } else if (name == "ending1" || name == "ending2") {
        const bool two = name == "ending2";
        slot(r, 28072) = two ? 2 : 1;
        // The flag index is relative to 688: 5 for ending1, 78 for ending2.
        r.prog_flag[(two ? 766 : 693) - 688] = 1;
        r.evt_pending[0] = 1;
        r.evt_pending[1] = 3;
        r.evt_pending[2] = 1;
    } else if (name == "wars_clear") {
        w.chr_exists(16);
        r.wars_head = 1;
        r.wars_chr = 16;
        r.wars_diff = 2;
        r.chr[16].clear_cnt[2] = 1;
        r.chr[16].grade_b = 1;
        slot(r, 28076) = 1;
        slot(r, 28080) = 24;
    } else if (name == "p4") {
        const int32_t ids[4] = {40, 3, 16, 28};
        // Ranks count from 0 and must agree with the points: 42000 is rank 0, 12000 rank 3.
        const int32_t ranks[4] = {1, 3, 0, 2};
        const int32_t points[4] = {31000, 12000, 42000, 15000};
        for (int s = 0; s < 4; ++s) {
            w.chr_exists(ids[s]);
            r.p4_chr[s] = ids[s];
            r.final_rank[s] = ranks[s];
            r.final_point[s] = points[s];
        }
        r.match_kind = 0;
    }
    out = w;
    return true;
}
