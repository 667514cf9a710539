// Skill level refresh: a skill with a cost takes the parameter block and
// the effect lines of its NP level (NP / 100) from its master row.
#pragma once

struct mjbtlteam;
struct waza_rec;

// Every regular skill entry of every member of the team.
void hglv(mjbtlteam& team);
// One entry (the referee side's twin).
void hglv_waza(waza_rec& w);
