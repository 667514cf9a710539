// The computer's planning for exchange skills: which hand tiles a seat should
// give up (`cpu_chg_sel`), which river tile completes a tenpai hand after a
// safe discard (`cpu_river_agari`), and which river tiles improve a hand that
// is not yet tenpai, against which hand tiles (`cpu_river_kae`);
// `cpu_chg_pick` chooses between the last two. The skill engine asks these
// when a computer team uses an exchange skill.
#pragma once

#include "mahjong/ru3_sys.h"

#include <cstdint>

struct mjgamechr;

// Capacity of the want and give lists: no writer passes it.
constexpr int CPU_CHG_LIST_MAX = 40;

// The give-up flags, one per hand slot, written by cpu_chg_sel.
extern int32_t cpu_chg_flag[14];

// Flags at most `limit` slots to give up; nothing with a limit of 20 or more.
void cpu_chg_sel(seat_rec* seat, int32_t limit);
// The number of exchanges chosen (0 none): want[i] is taken for give[i].
// Resets the actor's exchange choice first; a null actor, team or seat gives
// 0 and changes nothing.
int32_t cpu_chg_pick(mjgamechr* a, int32_t limit, uint8_t* want, uint8_t* give);
// A river tile that completes the hand once the slot is discarded, recorded
// in the actor's exchange choice; 0 when none.
hai_code cpu_river_agari(mjgamechr* a, int32_t slot);
// River tiles of the seat's own river that improve the hand, against hand
// tiles to give; the smallest of the wants, the gives and the limit.
int32_t cpu_river_kae(seat_rec* seat, int32_t limit, uint8_t* want, uint8_t* give);
