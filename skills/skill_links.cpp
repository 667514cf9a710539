// Weak stand-ins for skill routines that the rules call before the skills
// module defines them. Each block belongs to the routine's caller; the real
// definition replaces it at link time and the block is then deleted.
#include "skills/skill_links.h"

// --- luck and effect queries of the deal and the draw ---
// Leaves the team's luck values as they were set.
__attribute__((weak)) void act_jk(mjbtlteam*) {}
// No member carries an effect.
__attribute__((weak)) int32_t kouka_sum(btl_member*, int32_t) { return 0; }

// --- reading and call-ability queries of the computer's play ---
// Only the members' own flags count (bonus 31 reads the winning tiles,
// bonus 30 sees the other hands); no call ability is ever given.
static bool member_flag(const mjbtlteam& team, int index)
{
    const int n = team.member_count < 0 ? 0 : team.member_count > TEAM_HOLDER_SLOT ? TEAM_HOLDER_SLOT : team.member_count;
    for (int i = 0; i < n; ++i)
        if (team.member[i].bonus[index])
            return true;
    return false;
}
__attribute__((weak)) int team_sub189_pct(const mjbtlteam& team) { return member_flag(team, 31) ? 100 : 0; }
__attribute__((weak)) int team_sub190_pct(const mjbtlteam& team) { return member_flag(team, 30) ? 100 : 0; }
__attribute__((weak)) uint32_t naki_waza_chk(seat_rec*, mjbtlteam*) { return 0; }
