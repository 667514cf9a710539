// Hand, meld and river drawing of the table screen: the seat's tiles from
// the client table state into the sprites of the actor's table block. Every
// routine hides the sprites it owns and then shows what the state holds
// now; an actor without a seat record or without a built block draws
// nothing. No allocation.
#pragma once

#include <cstdint>

struct mjgamechr;
struct spr_entry;

// The looks of a hand slot.
enum hai_view_mode : int {
    VIEW_NORMAL = 0,
    VIEW_RAISED = 1,  // the actor's chosen slot
    VIEW_BACK = 2,    // face down
    VIEW_SEE = 3,     // the far seat's tiles face up (two seats)
    VIEW_OPEN = 4,    // revealed at hand end
};

// Sprite colours of the tile drawers (alpha untouched).
constexpr uint8_t HAI_GREY = 128;
constexpr uint8_t HAI_DARK = 64;
constexpr uint8_t HAI_BLACK = 16;

// 13 - 3 x the seat's meld count; 13 when the actor or its seat record is
// null. Slot loops run from 0 to this value.
int hand_last_slot(const mjgamechr* a);

// Slot drawers (actor, slot, look); the near two-seat one also takes the
// see-through flag (marked tiles stay face up).
void hai_draw_2p_bottom(mjgamechr* a, int slot, int mode, int see);
void hai_draw_2p_top(mjgamechr* a, int slot, int mode);
void hai_draw_4p_bottom(mjgamechr* a, int slot, int mode);
void hai_draw_4p_right(mjgamechr* a, int slot, int mode);
void hai_draw_4p_top(mjgamechr* a, int slot, int mode);
void hai_draw_4p_left(mjgamechr* a, int slot, int mode);

// Meld drawers.
void naki_draw_2p_bottom(mjgamechr* a);
void naki_draw_2p_top(mjgamechr* a);
void naki_draw_4p_bottom(mjgamechr* a);
void naki_draw_4p_right(mjgamechr* a);
void naki_draw_4p_top(mjgamechr* a);
void naki_draw_4p_left(mjgamechr* a);

// River drawers: the seat's discards (at most 40) in log order; the riichi
// discard from the sideways set; a called tile dark grey, a removed tile
// near black.
void river_draw_2p_bottom(mjgamechr* a);
void river_draw_2p_top(mjgamechr* a);
void river_draw_4p_bottom(mjgamechr* a);
void river_draw_4p_right(mjgamechr* a);
void river_draw_4p_top(mjgamechr* a);
void river_draw_4p_left(mjgamechr* a);

// A whole hand as one layout and position shows it (the chosen slot
// raised), whatever the actor's own place; the dispatcher hand_draw picks
// the actor's own.
void hand_draw_2p_bottom(mjgamechr* a);
void hand_draw_2p_top(mjgamechr* a);
void hand_draw_4p_bottom(mjgamechr* a);
void hand_draw_4p_right(mjgamechr* a);
void hand_draw_4p_top(mjgamechr* a);
void hand_draw_4p_left(mjgamechr* a);

// Whole hands, by the actor's layout and screen position: normal (the
// chosen slot raised), revealed (with the drawn-tile slot when the flag is
// set) and face down; each hides every slot first, then draws the slots and
// the melds.
void hand_draw(mjgamechr* a);
void hand_open_draw(mjgamechr* a, int with_drawn);
void hand_back_draw(mjgamechr* a);
void hand_draw_all();
void river_draw_all();

// 0 while the actor's shown winning tiles are off, else 1 when the tile's
// kind is among them.
int hint_tile_chk(const mjgamechr* a, int hai_code);
// The click prompt on the near seat's drawn tile.
void push_draw_on(mjgamechr* a);
void push_draw_off(mjgamechr* a);
