// Skill entries from master rows and character records, and the team-wide
// holder (see waza_conv.h).
#include "skills/waza_conv.h"

#include <cstring>

#include "flow/chr_rec.h"
#include "flow/para2.h"
#include "skills/hglv.h"
#include "skills/kouka.h"
#include "flow/waza_type_group.h"

// Builds each skill entry by joining a master row at one level with the character's own rate, wait
// and equipment values, and derives a team's holder record from its first member. Timing codes 1
// to 7 keep their value, 8 and 13 share class 12, 9 to 12 and 14 to 20 drop by one, and anything
// else gives 0. The holder reads the first member's name and the member count, so both must be set
// before it is made.
int waza_timing_class(int code)
{
    if (code >= 1 && code <= 7)
        return code;
    switch (code) {
    case 8:
    case 13: return 12;
    case 9: return 8;
    case 10: return 9;
    case 11: return 10;
    case 12: return 11;
    default: return code >= 14 && code <= 20 ? code - 1 : 0;
    }
}

// Types 117 to 119 suit kinds 2, 3 and 4; kinds outside these accept none.
static bool slot_applies(int kind, int type)
{
    if (kind == 2)
        return type >= 117 && type <= 123;
    if (kind == 3 || kind == 4)
        return type == 117 || type == 118 || type == 119 || (type >= 124 && type <= 134);
    return false;
}

waza_rec* waza_conv(btl_member& m, const chr_rec& c, int waza_id, int lv)
{
    const int n = member_waza_limit(m);
    if (n >= MEMBER_WAZA_MAX)
        return nullptr;
    lv = lv < 0 ? 0 : lv > PARA2_LEVELS - 1 ? PARA2_LEVELS - 1 : lv;
    // An id out of range falls back to row 0, which also keeps the per-skill character tables
    // indexed within 0 to 1023.
    const int id = waza_id < 0 || waza_id >= 1024 ? 0 : waza_id;
    const para2_waza& r = para2_waza_get(id);
    const para2_waza_lv& b = r.lv[lv];
    waza_rec& w = m.waza[n];
    std::memset(&w, 0, sizeof w);
    w.in_use = 1;
    std::memcpy(w.name, r.name, sizeof w.name - 1);
    w.waza_id = static_cast<int16_t>(id);
    w.lv = static_cast<int16_t>(lv);
    w.mst_w0 = r.mst_w0;
    std::memcpy(w.lv_param, b.param, sizeof w.lv_param);
    // A negative value is stored as its magnitude, so -30 gives 30, while a positive one gives 0.
    if (m.chr_value[9] != 0)
        w.disp_b = -m.chr_value[9] > 0 ? -m.chr_value[9] : 0;
    if (m.chr_value[10] != 0)
        w.disp_b = 0;
    const int u0 = b.line[0].val_a;
    const bool rated = r.kind != 9 && !(r.kind >= 11 && r.kind <= 13) && u0 > 0 && u0 < 100;
    const int s = c.waza_rate[id];
    // With val_a 30 and a character rate of 20 the reduction is 10, so a turn of 12 becomes 2 and
    // one of 8 stops at 0.
    const int reduce = rated && u0 - s > 0 ? u0 - s : 0;
    for (int i = 0; i < PARA2_LINES; ++i) {
        const para2_line& l = b.line[i];
        waza_sub& sub = w.sub[i];
        sub = {l.code, l.val_a, l.val_b, l.w3, l.w4};
        if (sub.turn != 0)
            sub.turn = sub.turn - reduce > 0 ? sub.turn - reduce : 0;
        if (sub.code != 0)
            w.sub_num = i + 1;
    }
    w.lv_val = b.lv_val;
    w.mst_w[0] = r.mst_w[0];
    w.mst_w[1] = r.mst_w[1];
    w.kouka_type = r.type;
    w.kind = static_cast<int16_t>(waza_type_group(r.type));
    w.timing = waza_timing_class(r.timing);
    w.mst_b2 = r.mst_b2;
    w.mst_b1 = r.mst_b1;
    for (int i = 0; i < 3; ++i)
        w.use_pct[i] = r.use_pct[i];
    w.prio_src = r.prio;
    w.zero_584 = 0;
    w.chr_val = w.chr_val2 = s;
    int wait = c.waza_wait[id];
    if (c.equip_kouka[4] == 116 && wait >= 1)
        --wait;
    w.wait_init = wait;
    const int np_max = c.para[5];
    if (r.kind == 3) {
        w.cost_type = WAZA_COST_NP_ALL;
        w.np_lv_max = np_max;
    } else if (r.kind == 4) {
        w.cost_type = WAZA_COST_NP_400;
        w.np_lv_max = np_max < 4 ? np_max : 4;
    }
    if (w.cost_type != WAZA_COST_FREE) {
        // A base of 350 with np_lv_max 2 is cut to 200.
        const int64_t cap = int64_t{w.np_lv_max} * 100;
        w.np = static_cast<int32_t>(c.base[13] < cap ? c.base[13] : cap);
    }
    const int slot = c.equip_kouka[4];
    w.slot_kouka = slot != 0 && slot_applies(r.kind, slot) ? slot : 0;
    hglv_waza(w);
    m.waza_count = n + 1;
    return &w;
}

void team_holder_make(mjbtlteam& team)
{
    btl_member& h = team.member[TEAM_HOLDER_SLOT];
    std::memset(&h, 0, sizeof h);
    h.holder_mark = 1;
    h.chr_id = 1;
    std::memcpy(h.name, team.member[0].name, strnlen(team.member[0].name, sizeof h.name - 1));
    if (team.member_count >= 2) {
        const char* suffix = "達";
        // The suffix goes on whole or not at all, leaving room for the terminator.
        const size_t len = std::strlen(h.name);
        if (len + std::strlen(suffix) < sizeof h.name)
            std::strcat(h.name, suffix);
    }
}
