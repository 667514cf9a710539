// The demo data set's character and item rows of the master parameter file:
// the hero (40 and its variant 39), the starting partner, the six starting
// opponents, and a few items. Values are the demo's own.
#pragma once

#include "tools/lib/demo_skills.h"

constexpr int DEMO_PARTNER = 1;
constexpr int DEMO_OPPONENTS[6] = {38, 3, 16, 28, 34, 37};

// The rows join the demo master file through demo_para2_more_rows
// (tools/lib/demo_skills.h), after the skill rows.
