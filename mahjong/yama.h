// The wall: the plain shuffle and deal, stacking a seat's deal, and the
// queries on where a tile is (hidden in the wall, shown as an indicator, in a
// river, in a hand or meld, removed from play), with the swap of two wall
// codes and the re-deal of the hidden wall after skills made duplicates.
#pragma once

#include "mahjong/ru3_sys.h"

// Shuffle and deal.
void yama_reset();
// Rearranges the wall so that the plain deal gives the seat these tiles;
// returns how many of the 13 stand where the deal will take them.
int yama_stack_hand(const seat_rec* seat, const uint8_t tiles[13]);
void haipai_kubari();
// The k-th record to receive in the deal.
int haipai_order(int k);

// True when wall position p (0..135) is a shown dora or revealed ura indicator.
bool yama_shown_indicator(int p);
bool dora_indicator_chk(hai_code c);
bool yama_kind_chk(int kind);
hai_code yama_kind_find(int kind);
hai_code yama_hai_find(hai_code c);
int yama_kind_count(int kind);
int yama_swap(hai_code a, hai_code b);
int yama_swap_hai(hai_code a, hai_code b);
int hai_used_count(int kind);
bool hai_used_chk(hai_code c);
hai_code yama_kind_pick(int kind);
int dora_count(int kind);
bool jogai_chk(hai_code c);

int sute_hai_state(hai_code c);
bool tehai_chk(hai_code c);
bool tehai_naki_chk(hai_code c);
bool naki_hai_chk(hai_code c);
int hai_use_count(int kind);
void hai_seen_map(uint8_t out[256], const seat_rec* seat, int mode);
void hai_seen_count(uint8_t out[HAI_TABLE], const seat_rec* seat, int mode);
void hai_unseen_count(uint8_t out[HAI_TABLE], const seat_rec* seat, int mode);
void hai_copy_fix();
