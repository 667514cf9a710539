// The referee's books on the teams: the reset between hands and the per-turn
// countdown of the members' turn counters, the seal counters and the team
// counters.
#pragma once

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"

// Resets the team between hands; the seat may be null (a registration).
void team_reset(mjbtlteam* team, seat_rec* seat);
// The per-turn countdown; returns 1.
int team_count_down(mjbtlteam* team);
