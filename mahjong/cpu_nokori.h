// The general rules of the computer's discard chain, tried after the hand
// plans: isolated tiles and lone honours (`cpu_sute_koritu`,
// `cpu_sute_jihai`), the leftovers of the best block cuts of each suit and
// honour (`cpu_sute_nokori`, `cpu_sute_nokori2`) and the correction of the
// chain's random last resort (`cpu_sute_rand_fix`). Each leaves the actor's
// chosen slot, or leaves it at -1 when it finds nothing.
#pragma once

#include "mahjong/shape.h"

#include <cstdint>

struct mjgamechr;

constexpr int NOKORI_ORDERS = 5;
constexpr int NOKORI_GROUPS = 10;  // characters, circles, bamboos, then the honours 28..34

// The leftovers of one group (a suit or one honour kind) under each removal
// order.
struct nokori_rec {
    int32_t best_left;   // the smallest leftover count over the orders
    int32_t total;       // tiles of the group in the hand
    int32_t best_order;  // the first order reaching best_left
    int32_t first;       // first kind of the group
    int32_t kinds;       // 9 for a suit, 1 for an honour
    uint8_t cnt[9];                     // counts of the group's kinds
    uint8_t left[NOKORI_ORDERS][9];     // counts left per kind, per order
    uint8_t list[NOKORI_ORDERS][14];    // leftover tiles (kinds, ascending)
    int32_t left_cnt[NOKORI_ORDERS];    // leftover total per order
    int32_t orders;                     // 5 for a suit, 2 for an honour
};

// The smaller of two leftover totals and the first leftover kind of that order.
struct nokori_small {
    int32_t left;
    int32_t kind;  // 0 when nothing is left
};

// The removal steps of the orders, in place on a suit's nine counts: a pair
// at place p, every triplet, runs from the lowest, partial runs (two next
// kinds, then two kinds one apart) from the lowest.
void nokori_take_pair(uint8_t w[9], int p);
void nokori_take_triplets(uint8_t w[9]);
void nokori_take_runs(uint8_t w[9]);
void nokori_take_partials(uint8_t w[9]);

// Builders over a count table by kind (the chain's histogram of the 14 hand
// slots).
void nokori_suit(const uint8_t hist[HAI_TABLE], int first, nokori_rec* rec);
void nokori_jihai(const uint8_t hist[HAI_TABLE], int kind, nokori_rec* rec);
void nokori_suit_s(const uint8_t hist[HAI_TABLE], int first, nokori_small* rec);
void nokori_jihai_s(const uint8_t hist[HAI_TABLE], int kind, nokori_small* rec);

// First kinds of the ten groups in record order.
extern const int nokori_group_first[NOKORI_GROUPS];

void cpu_sute_koritu(mjgamechr* a, const shape_rec* shape);
void cpu_sute_jihai(mjgamechr* a, const shape_rec* shape);
void cpu_sute_nokori(mjgamechr* a);
void cpu_sute_nokori2(mjgamechr* a);
void cpu_sute_rand_fix(mjgamechr* a);
