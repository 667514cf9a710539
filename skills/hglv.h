// Skill level refresh: a skill with a cost takes the parameter block and
// the effect lines of its NP level (NP / 100) from its master row.
#pragma once

#include "match/skill_charge.h"

struct mjbtlteam;
struct waza_rec;

// Every regular skill entry of every member of the team.
void hglv(mjbtlteam& team);
// One entry: hglv_waza, the referee side's twin (match/skill_charge.h).
