// What the rules call in the skills and effects module that is not built
// yet. skills/skill_links.cpp gives weak stand-ins; the module's own
// definitions replace them at link time.
#pragma once

#include <cstdint>

#include "match/team_rec.h"

// Recomputes the team's derived luck values, tendencies and riichi bonuses
// from its bases, its members' bonuses and its effects.
void act_jk(mjbtlteam* team);
// The sum of the values of the member's live status effects of that type.
int32_t kouka_sum(btl_member* member, int32_t type);
