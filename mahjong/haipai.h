// Dealing toward target shapes: haipai builds one team's 13-tile target hand
// for a wall-building attempt from its chosen stack tiles, its stacked
// pattern and a plan of pairs, runs and triplets rolled from its deal luck
// and tendencies, filling the rest with corrected random tiles; the dealt
// hand is then rated into the team's deal progress factor.
//
// Owns hai_order, the random order of the kinds the blocks are taken in.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"

extern int32_t hai_order[HAI_TABLE];

// The block plan of one build: block count, correction threshold and the
// planned pairs, triplets and runs (clamped).
struct haipai_plan_t {
    int32_t nb, thr;
    int32_t P, T, R;
};
// Rolls the plan from the team's deal luck and tendencies (the numbers and
// random words of the build's first steps).
haipai_plan_t haipai_plan(const mjbtlteam* team);

void hai_order_make();
// Builds the team's target hand into `hand` (13 bytes, 0xFF on entry).
void haipai(mjbtlteam* team, uint8_t* hand, int attempt);
