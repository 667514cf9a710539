// Skill level refresh of a whole team (hglv); the one-entry twin
// hglv_waza is the referee side's (match/skill_charge.cpp).
//
// The refresh copies the raw lines of the master row, so a costed skill
// loses the per-character turn reduction that its creation applied; the
// master row's lines are what a level means.
#include "skills/hglv.h"

#include <cstring>

#include "flow/para2.h"
#include "platform/log.h"
#include "skills/kouka.h"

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
