// Draws, discards and dora indicators: the bookkeeping of a hand in play on
// the current table state (wall, log and counters kept consistent), the hand
// order, and the small edits skills make (removing tiles from play,
// exchanging a hand tile for a draw, flipping the marked-tile list).
#pragma once

#include "mahjong/ru3_sys.h"

// Sorts 14 tile codes in place (kind, then copy; empties last).
void hai_sort(uint8_t hand[14]);
void hai_sort_all();

// The seat draws the tile at tumo_pos; false when that place was already taken.
bool tumo_set(seat_rec* seat);
// The wall position the next replacement draw would take, or -1 when no
// untaken replacement position is left (a kan must then be refused).
int rinshan_pos();
// Replacement draw after a kan, then one more indicator; false (nothing
// changed) when no replacement position is left.
bool kan_tumo(seat_rec* seat);
// The seat discards the tile; false (nothing changed) when the seat does not
// hold it or the log is full.
bool sute_set(seat_rec* seat, hai_code tile, int riti);
void dora_open();

int sute_list(const seat_rec* seat, uint32_t out[136]);
int sute_suit_count(const seat_rec* seat, int suit);
int sute_count(const seat_rec* seat);
void sute_remove(hai_code tile);
// Removes a hand tile from play and draws; false when the seat lacks the tile.
bool hai_chg_tumo(seat_rec* seat, hai_code tile);
// The skills' form: removes the seat's drawn tile from play and draws the
// next wall tile in its place; false when the drawn-tile slot is empty.
bool hai_chg_tumo(seat_rec* seat);
void hai_list_flip(seat_rec* seat);
void tyankan_clear();
bool sute_ban_chk(const seat_rec* seat, hai_code tile);
int hai_suit_count(const seat_rec* seat, int suit);
// Index of the drawn-tile slot: 13 - 3 x melds.
inline int tumo_slot(const seat_rec* s) { return 13 - 3 * (s->naki_cnt < 0 ? 0 : s->naki_cnt > 4 ? 4 : s->naki_cnt); }
// The first empty slot of the 16, or -1.
int hai_first_empty(const seat_rec* s);
// The last occupied slot of the 16, or -1.
int hai_last_used(const seat_rec* s);
