// The demo data set's character and item rows of the master parameter file:
// the hero (40 and its variant 39), the starting partner, the six starting
// opponents, and a few items. Values are the demo's own.
#pragma once

#include "flow/demo_match.h"
#include "tools/lib/demo_skills.h"

#include <vector>

constexpr int DEMO_PARTNER = 1;
constexpr int DEMO_OPPONENTS[6] = {38, 3, 16, 28, 34, 37};
// The start partner screen's choice (the same six, in its order).
constexpr int DEMO_START_PARTNERS[6] = {38, 3, 16, 34, 37, 28};
// The money bonus of a won match against any opponent at difficulty d, the
// first win (halved at the second, and so on down to a fifth): at
// difficulty 0 enough for one of each camp purchase (a job at 500 QP and
// its first level, a seal, a ship at 1,000 embers, a parameter step).
constexpr int DEMO_REWARD_BASE = 1000;
// The demo's accessories (item rows 2..11 and 61..70 are the hero's jobs):
// a hat and a charm, the charm being also the demo matches' prize.
constexpr int DEMO_ITEM_HAT = 33;
constexpr int DEMO_ITEM_CHARM = DEMO_PRIZE_ITEM;
constexpr int demo_reward_base(int d) { return DEMO_REWARD_BASE + 500 * d; }

// The rows join the demo master file through demo_para2_more_rows
// (tools/lib/demo_skills.h), after the skill rows.

// The characters the demo's pictures show: the cast of the master rows,
// then every other character of set A (1..38): the story opens some as
// opponents, its end announces others, and the wars draw their opponents
// from all of them; last the guests of the other cast who stand in the
// special-match units set A offers.
const std::vector<int>& demo_picture_cast();
