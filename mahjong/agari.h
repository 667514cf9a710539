// Tenpai and complete-hand tests, and the decomposition of a winning hand
// into its arrangements (`agari_rec`). Owns the shared arrangement list of 64
// records, its copy `agari_copy`, and the private count tables of the set
// extraction. Everything here is shared scratch: no two tests interleave.
#pragma once

#include "mahjong/ru3_sys.h"

// One way of cutting a tile multiset into sets.
enum mentu_type : uint8_t { MENTU_RUN = 2, MENTU_TRIPLET = 4 };
struct mentu_rec {
    uint8_t count;
    uint8_t type[5];
    uint8_t tiles[5][4];
};

constexpr int AGARI_LIST_MAX = 64;
extern agari_rec agari_list_rec[AGARI_LIST_MAX];
extern int agari_list_cnt;
extern agari_rec agari_copy[AGARI_LIST_MAX];

// True when every tile of the seat's hand and melds names one of the 34
// kinds and no kind is held more than four times: the gate for outside data.
bool hand_valid(const seat_rec* seat);

// Tenpai (13 tiles) or one discard from tenpai (14 tiles).
bool tenpaichk(seat_rec* seat);
bool tenpaichk_kokusi(const seat_rec* seat);
bool tenpaichk_7toitu(const seat_rec* seat);
bool tenpaichk_normal(seat_rec* seat);
bool tenpaichk_add(uint8_t* hand, seat_rec* seat);
bool tenpaichk_swap(uint8_t* hand, seat_rec* seat);

bool agarichk_kokusi(const seat_rec* seat);
bool agarichk_7toitu(const seat_rec* seat);
bool agarichk_normal(const seat_rec* seat);
// Any shape complete with at least one arrangement that has a yaku; fills
// the arrangement list.
bool agarichk(seat_rec* seat);

bool mentu_chk(const uint8_t tiles[12], const seat_rec* seat);
int mentu_nuki(const uint8_t table[HAI_TABLE], mentu_rec& out, const uint8_t cand[4]);
int mentu_nuki_all(const uint8_t table[HAI_TABLE], mentu_rec out[16], const uint8_t cand[4]);

// The standard decomposition (run after the thirteen-orphans and seven-pairs
// ones on a cleared list, through agari_decompose, which also counts the
// seat's dora for them).
void agari_normal(seat_rec* seat);
void mati_chk(agari_rec& rec, const seat_rec* seat);
// Clears the list and the seat's agari_sel, runs the three decompositions.
void agari_decompose(seat_rec* seat);
// Counts the winning arrangements without valuing them (into agari_copy).
int agari_list(seat_rec* seat);
// agari_list with the slot's tile replaced by `tile` (put back after): a
// tile outside the waits of the other tiles (agari_quick_waits_without, kept
// for the hands asked about last) makes no arrangement, and only the cleared
// arrangement and count are left, as agari_list leaves them then.
int agari_list_in(seat_rec* seat, int slot, hai_code tile);
void hai_count_set(const seat_rec* seat);

// The kind of the winning tile: the last non-empty hand slot.
int agari_hai_kind(const seat_rec* seat);
