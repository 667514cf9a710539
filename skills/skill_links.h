// The calls the referee makes into the skills and effects module. Until the
// module's own routines land, weak stand-ins in skills/skill_links.cpp answer
// them with the least the referee relies on.
#pragma once

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"

// Recomputes the team's derived luck percentages; the seat may be null.
void act_jk(mjbtlteam* team, seat_rec* seat);
// The effect part of the reset of a team between hands; the seat may be null.
void team_reset_kouka(mjbtlteam* team, seat_rec* seat);
// Registers up to four teams with their seats for the effect module; absent
// teams are null.
void kouka_team_set(mjbtlteam* t0, mjbtlteam* t1, mjbtlteam* t2, mjbtlteam* t3, seat_rec* s0,
                    seat_rec* s1, seat_rec* s2, seat_rec* s3);
