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

// --- reading and call-ability queries of the computer's play ---
struct seat_rec;
// 100 when the team reads the other seats' winning tiles, else 0.
int team_sub189_pct(const mjbtlteam& team);
// 100 when the team sees the other seats' hands, else 0.
int team_sub190_pct(const mjbtlteam& team);
// The calls (2 chi, 4 pon, 8 open kan) the team's call ability allows on the
// last discard; 0 none.
uint32_t naki_waza_chk(seat_rec* seat, mjbtlteam* team);
