// Initial-hand pattern choice: from the level of a team's chosen deal skill,
// its side (the player's team or a computer team) and random words, the
// stacking pattern, the stack count and the forced draw mode of the deal.
#pragma once

#include "match/team_rec.h"

// Writes the team's pattern code, forced draw mode and stack count.
void syo_waza_set(mjbtlteam* team);
// Clears the three; its extension choice for the player's team stays
// inactive (every row's chance is 0) and draws nothing.
void ext_set(mjbtlteam* team);
