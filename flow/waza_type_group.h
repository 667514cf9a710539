// The type groups of the skill entries: an effect type byte (0..160) maps to
// the group that selects a skill's engine branch; 0 for 0, 1, 130, every
// value above 160 and every value not listed.
#pragma once

#include <cstdint>

constexpr int WAZA_GROUP_DEAL = 7;     // initial-hand skills
constexpr int WAZA_GROUP_RIICHI = 18;  // skills tied to riichi

int32_t waza_type_group(int32_t type);
