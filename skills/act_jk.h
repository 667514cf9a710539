// The team's draw luck: the percentages the draw code rolls against,
// recomputed from the team's luck inputs through a saturating curve and the
// members' passive bonuses; and the count of a team's skill lines of a code.
#pragma once

#include <cstdint>

struct mjbtlteam;
struct seat_rec;

int32_t jk_curve(int32_t n);
void act_jk(mjbtlteam* team, seat_rec* seat);
int team_sub_lines(const mjbtlteam& team, int code);
