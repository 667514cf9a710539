// Dora, fu, han and points: values the arrangements of a winning hand and
// keeps the best one in the seat's agari_sel.
#pragma once

#include "mahjong/ru3_sys.h"

// Dora (which 0) or ura-dora (which 1) tiles in the seat's hand and melds.
int dora_seat_count(const seat_rec* seat, int which);
