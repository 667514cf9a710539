// Waits and what they are worth: every kind put in turn into a hand slot and
// the hand valued with agari_best. The per-slot value ranges and the seat's
// win range under an assumed riichi and self-draw, the kind-to-points tables
// of the computer's play and the wait hints, the winning-kind flags of the
// table actors, and the winning-draw search of the draw procedure. Every
// routine puts the seat's hand and flags back as it found them; the
// arrangement lists and the seat's agari_sel hold whatever the last
// valuation left.
#pragma once

#include "mahjong/ru3_sys.h"

#include <cstdint>

struct mjgamechr;

// Per-slot range: true when some kind in the slot wins; widens the slot's
// wait_lo / wait_hi. False at once for a seat below 1000 points.
bool mati_ten_minmax(seat_rec* seat, int slot);
// The win range of the drawn-tile slot with a riichi declared now and a
// self-drawn win next: fills sute_ok[0..13], wait_lo / wait_hi and
// wait_range {valid, lowest, highest}.
void mati_ten_range(seat_rec* seat);
// True when some kind in the slot completes the hand with a yaku; agari_sel
// then holds the first such kind's best arrangement.
bool tenpai_yaku_slot(seat_rec* seat, int slot);

// Kind-to-points tables: entry k (1..34) the points of the best arrangement
// when kind k completes the hand, 0 when it does not. The count of kinds set.
constexpr int MATI_TABLE = 256;
int mati_ten_get(seat_rec* seat, uint32_t table[MATI_TABLE]);
// The winning kinds after discarding the tile of the slot.
int mati_ten_sute(seat_rec* seat, uint32_t table[MATI_TABLE], int slot);
// The same by replacing the slot's tile (no sorting).
int mati_ten_slot(seat_rec* seat, uint32_t table[MATI_TABLE], int slot);

// Winning-kind flags of a table actor (its scratch, 256 bytes by kind):
// `atarihai` flags the kinds that complete the hand of any other actor in the
// actor list, `atarihai_own` those of the actor's own seat.
void atarihai(mjgamechr* a);
void atarihai_own(mjgamechr* a);
// A tile is a known winning tile when the actor may read winning tiles and
// its kind is flagged among the others' (the copy bits do not matter).
bool atarihai_chk(const mjgamechr* a, hai_code tile);
// -1 for the empty drawn-tile slot, else atarihai_chk of the slot's tile.
int atarihai_slot_chk(const mjgamechr* a, int slot);

// The winning-draw search for the actor's seat: a hidden tile whose kind
// completes the hand, or 0 (also for a null actor or seat). Query 0 picks
// among the candidates with the random sources; any other query answers the
// lowest hidden copy of the lowest winning kind.
struct mjgamechr;
hai_code tumo_agari_find(mjgamechr* chr, int query);
