// Skill level refresh (hglv, hglv_waza).
//
// The refresh copies the raw lines of the master row, so a costed skill
// loses the per-character turn reduction that its creation applied; the
// master row's lines are what a level means.
#include "skills/hglv.h"

#include <cstring>

#include "flow/para2.h"
#include "platform/log.h"
#include "skills/kouka.h"

void hglv_waza(waza_rec& w)
{
    if (w.cost_type == WAZA_COST_FREE)
        return;
    const int level = w.np / 100;
    w.np_lv = static_cast<uint16_t>(level);
    // An NP of 1600 or more still reads the last of the 16 level blocks.
    int block = w.cost_type == WAZA_COST_NP_400 ? 0 : level;
    block = block < 0 ? 0 : block > PARA2_LEVELS - 1 ? PARA2_LEVELS - 1 : block;
    const para2_waza_lv& lv = para2_waza_get(w.waza_id).lv[block];
    std::memcpy(w.lv_param, lv.param, sizeof w.lv_param);
    int last = -1;
    for (int i = 0; i < PARA2_LINES; ++i) {
        const para2_line& l = lv.line[i];
        w.sub[i] = {l.code, l.val_a, l.val_b, l.w3, l.w4};
        if (l.code != 0)
            last = i;
    }
    if (last >= 0)
        w.sub_num = last + 1;
    DebugPrintf("#hglv <%s> %d %d %d : %d", w.name, w.np, level, block, w.sub_num);
}

void hglv(mjbtlteam& team)
{
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        btl_member& m = team.member[i];
        const int wn = member_waza_limit(m);
        for (int k = 0; k < wn; ++k)
            hglv_waza(m.waza[k]);
    }
}
