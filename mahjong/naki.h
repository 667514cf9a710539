// Call and win availability on the current table state: which calls a seat
// may make on the last discard, which kans and wins on its own turn, and the
// lists of seats that may act on a discard or rob a pending added kan.
// Applying calls, settling wins and draws, and riichi.
#pragma once

#include "mahjong/ru3_sys.h"

hai_code hai_nth_get(const seat_rec* seat, int kind, int n);

bool tiichk(seat_rec* seat);
bool ponchk(seat_rec* seat);
int minkanchk_add(seat_rec* seat);
bool minkanchk(seat_rec* seat);
int ankanchk(seat_rec* seat);
int kakanchk(seat_rec* seat);
bool kanchk(seat_rec* seat);
int tyankanchk(seat_rec* seat);
int ronchk(seat_rec* seat);
int tumochk(seat_rec* seat);
void naki_list_make();
// Empties the call and ron lists of the current table (a discard that no
// seat may take).
void naki_lists_clear();
void tyankan_list_make();

// Applying calls, settlement and riichi.
int naki_set(seat_rec* seat, const naki_rec* call);
void agari_ten_set();
void agari_ten_pay();
void kyoku_end_agari();
void ryu_ten_set();
void kyoku_end_ryu();
bool ritichk(seat_rec* seat);
int tenpai_sute_flags(seat_rec* seat);
bool yakuhai_chk(const seat_rec* seat, hai_code tile);
void riti_clear();
// The four-seat tsumo shares of a non-dealer's win worth P: the dealer's and
// each other seat's.
void tsumo_shares(int points, int& dealer_share, int& other_share);
