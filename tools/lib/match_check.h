// Invariant checks of a hand in play, shared by the tests and the tools:
// where every tile is, the wall as a permutation of the 136 codes, and a
// seat's dealt hand against the target the deal builder stacked for it.
// Each answers an empty string when all holds, else a description of the
// first fault found.
#pragma once

#include "mahjong/ru3_sys.h"

#include <cstdint>
#include <string>

// Each of the 136 tile codes in exactly one place (hidden wall, shown indicator,
// hand, meld, river, removed from play) and no other byte anywhere.
std::string tile_places_fault(const ru3_sys* t);
// The 136 wall entries hold each tile code exactly once.
std::string yama_perm_fault(const ru3_sys* t);
// Seat record `rec` holds exactly `target` in slots 0..12, in that order,
// and nothing in slots 13..15.
std::string dealt_hand_fault(const ru3_sys* t, int rec, const uint8_t target[13]);

// --- hand sizes (the computer's self-play; the referee's tests) ---
// Every seat in play holds 13 tiles counting three per meld, the seat at
// record `turn_rec` 14 (-1: no seat is between its draw and its discard).
std::string hand_size_fault(const ru3_sys* t, int turn_rec);
