// Weak stand-ins for skill routines that the rules call before the skills
// module defines them. Each block belongs to the routine's caller; the real
// definition replaces it at link time and the block is then deleted.
#include "skills/skill_links.h"

#include <cstring>

// --- luck and effect queries of the deal and the draw ---
// Leaves the team's luck values as they were set.
__attribute__((weak)) void act_jk(mjbtlteam*) {}
// No member carries an effect.
__attribute__((weak)) int32_t kouka_sum(btl_member*, int32_t) { return 0; }

// --- the referee's calls (team reset, luck, effect registry) ---

// Leaves the luck percentages as the team reset set them.
__attribute__((weak)) void act_jk(mjbtlteam*, seat_rec*) {}

// The team part of the hand reset: the gauge emptied when asked for, the use
// counts and the computer's intervals cleared.
__attribute__((weak)) void team_reset_kouka(mjbtlteam* team, seat_rec*)
{
    if (!team)
        return;
    if (team->gauge_clear) {
        team->gauge = 0;
        team->gauge_clear = 0;
    }
    std::memset(team->waza_use, 0, sizeof team->waza_use);
    std::memset(team->waza_cpu_int, 0, sizeof team->waza_cpu_int);
}

// No effect module to register with yet.
__attribute__((weak)) void kouka_team_set(mjbtlteam*, mjbtlteam*, mjbtlteam*, mjbtlteam*, seat_rec*,
                                          seat_rec*, seat_rec*, seat_rec*)
{
}
