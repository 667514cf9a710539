// Drawing a tile with luck and skills: just before a seat draws, tumo_luck
// decides which tile it takes (a forced mode of an initial-hand skill, the
// first draw after riichi, one-shot requests, the tenpai and shape luck, the
// overriding no-win and keep-natural requests) and exchanges a hidden copy of
// that tile with the tile at the draw position. The wall keeps its contents
// and its size.
//
// Owns the draw's scratch: the hand-only kind histogram and the kind filter.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"

// Forced draw modes an initial-hand skill leaves for the team's first draw.
constexpr int32_t DRAW_MODE_NATURAL = 100;
constexpr int32_t DRAW_MODE_STACKED = 102;
constexpr int32_t DRAW_MODE_WIN = 200;

// The tile now at the draw position (0 for a null actor, seat or team,
// nothing changed).
hai_code tumo_luck(mjgamechr* chr);
// The numbered draw modes 1..14; 0 for any other mode.
hai_code tumo_mode_pick(mjgamechr* chr, int mode, int count, hai_code last);
hai_code tumo_tehai_pick(mjgamechr* chr);
hai_code tumo_hazure_pick(mjgamechr* chr);
hai_code tumo_agari_pick(mjgamechr* chr);
// The lowest hidden copy of the kind, 0 when every copy is out (or the kind
// is no tile kind).
hai_code yama_copy_find(int kind);
// The plain draws.
hai_code tumo_jihai(mjgamechr* chr);
hai_code tumo_manzu(mjgamechr* chr);
hai_code tumo_souzu(mjgamechr* chr);
hai_code tumo_pinzu(mjgamechr* chr);
hai_code tumo_jihai_bal();
