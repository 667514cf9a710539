// Skill bookkeeping of the teams: finding a team's skill entry by its unique
// id, and the level of the initial-hand skill a team chose for the deal.
#pragma once

#include <cstdint>

#include "match/team_rec.h"

// The team's skill entry with that unique id: for each member, the third
// extra entry first, then the regular entries, then the first and second
// extra entries. Null when absent, for unique id 0 and for a null team.
waza_rec* team_waza_find(mjbtlteam* team, uint32_t uniq_id);
// Level 40..47 of the team's chosen deal skill, 0 when it has none, when the
// skill is not of the initial-hand group or is the runs skill (type 53).
int32_t syo_waza_kind(mjbtlteam* team);
