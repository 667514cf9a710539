// What the rules call in the skills and effects module that is not built
// yet. skills/skill_links.cpp gives weak stand-ins; the module's own
// definitions replace them at link time.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"

// Recomputes the team's derived luck values, tendencies and riichi bonuses
// from its bases, its members' bonuses and its effects.
void act_jk(mjbtlteam* team);
// The sum of the values of the member's live status effects of that type.
int32_t kouka_sum(btl_member* member, int32_t type);

// --- the referee's calls (team reset, luck, effect registry) ---
// The same with the team's seat, which may be null.
void act_jk(mjbtlteam* team, seat_rec* seat);
// The effect part of the reset of a team between hands; the seat may be null.
void team_reset_kouka(mjbtlteam* team, seat_rec* seat);
// Registers up to four teams with their seats for the effect module; absent
// teams are null.
void kouka_team_set(mjbtlteam* t0, mjbtlteam* t1, mjbtlteam* t2, mjbtlteam* t3, seat_rec* s0,
                    seat_rec* s1, seat_rec* s2, seat_rec* s3);
