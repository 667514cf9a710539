// Weak stand-ins for routines of the skills and effects module that are not
// built yet. Each does the least its callers rely on; the module's own
// definitions replace them at link time when they land.
#include "skills/skill_links.h"

#include <cstring>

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
