// The table screen's deal-skill hint flag: set by the deal builder when the
// player's team goes into the deal with an initial-hand skill, cleared by the
// hint reset of the hand-start presentation, read by the deal presentation.
#pragma once

#include <cstdint>

extern int32_t haipai_hint;
