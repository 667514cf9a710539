// Draw correction of the deal builder: every random tile of a target hand
// comes through hosei_pick, which asks hosei for a tile that keeps away from
// the hand (below the threshold of 20, once the hand has progressed that far)
// or connects with it (from 20 on), and redraws while the suits of the
// recent picks are lopsided.
//
// Owns the correction window hosei_ring.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"

struct hosei_ring_t {
    int32_t cnt;       // 0..5 valid entries
    int32_t suit[6];   // hai_suit of the recent picks
};
extern hosei_ring_t hosei_ring;

void hosei_ring_reset();
// A free tile for a hand of `count` tiles, or 0 when none is left. Marks
// nothing: the caller places it.
hai_code hosei(const uint8_t* hand, int count, int32_t threshold);
// hosei with the suit-balance redraw; records the suit in the window.
hai_code hosei_pick(const uint8_t* hand, int count, int32_t threshold);
