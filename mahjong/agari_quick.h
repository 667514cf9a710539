// Quick shape tests in front of the complete-hand tests: a hand whose tile
// counts cannot be cut into a complete hand (sets and a pair, seven pairs or
// thirteen orphans) makes no arrangement, so the full decomposition need not
// run. The answers only ever say "cannot" where the full test would find
// nothing; every other case goes on to the full test, so no result changes.
// Owns a lazily filled table of the sets/pair cuts of one suit's counts.
#pragma once

#include "mahjong/ru3_sys.h"

#include <cstdint>

// The concealed tiles of a seat (all 16 hand slots) counted by kind, with the
// seat's meld count and the number of tiles.
struct agari_quick_t {
    uint8_t cnt[HAI_TABLE];
    int melds;
    int tiles;
    bool odd;  // a byte that is no tile, or a meld count outside 0..4
};

// Bit k set for every tile kind k (1..34).
constexpr uint64_t AGARI_QUICK_KINDS = ((uint64_t{1} << (HAI_KIND_MAX + 1)) - 1) & ~uint64_t{1};

void agari_quick_load(const seat_rec* s, agari_quick_t& q);

// False only when no complete hand can be made of exactly these tiles.
bool agari_quick_possible(const agari_quick_t& q);

// For a hand one tile short of complete: bit k (1..34) set unless adding kind
// k certainly makes no complete hand. Every bit is set when the tile count is
// not one short of complete.
uint64_t agari_quick_waits(const agari_quick_t& q);

// agari_quick_waits of the seat's tiles with the slot emptied (the slot is
// put back).
uint64_t agari_quick_waits_without(seat_rec* s, int slot);

// A group's cut answers now and with one more tile of each of its kinds:
// bits (bit 0 sets only, bit 1 sets and one pair), and bit i of `sets` (of
// `pair`) set when a tile of the group's kind i added leaves it cut into sets
// only (into sets and one pair). A kind already held four times adds nothing.
struct agari_quick_group {
    uint8_t bits;
    uint16_t sets;
    uint16_t pair;
};

// The kinds held twice or more, and the orphan kinds (terminals and
// honours) held.
struct agari_quick_pair_orphans {
    int pairs;
    int orphans;
};

// The same, kept by the kind taken out for the slot walks over one hand: the
// answer is a function of the tile counts, so slots holding the same kind
// share it (a byte that is no tile is not shared). The seat's tiles are
// counted once, at the first call; they must not change between the calls
// (a slot changed and put back in between is fine). Taking one tile out
// changes only its own group's answers, so the other groups' are kept too.
struct agari_quick_waits_by_kind {
    uint64_t waits[HAI_TABLE];
    uint64_t known = 0;
    agari_quick_t full;  // the seat's tiles as they stand
    agari_quick_pair_orphans full_po{};  // of the full tiles
    bool full_over = false;  // a count above four among the full tiles
    bool loaded = false;
    agari_quick_group group[4];  // the full tiles' answers by group
    uint8_t group_known = 0;
    uint64_t get(seat_rec* s, int slot);
    // True when get answers 0 for every slot from 0 to `last` (at most
    // 15): each holds a tile, the tiles are the complete count with no
    // fifth copy, fewer than six kinds are paired and fewer than twelve
    // orphan kinds held, and three groups cut neither way (one tile out
    // and one in change two groups at most).
    bool none(seat_rec* s, int last);
    void load_once(const seat_rec* s);
    agari_quick_group full_group(int i);  // no count above four in it
};

// The standard shape (sets and a pair) only, for the tenpai tests, exact:
// with one tile short of complete, 1 when a tile of some kind in `allowed`
// (bit k) added makes sets and a pair; with the complete count, 1 when one
// held tile exchanged for a tile of an allowed kind does; else 0. -1 for
// every other tile count, a byte that is no tile or a fifth copy of a kind
// (the full search decides those).
int agari_quick_normal_tenpai(const agari_quick_t& q, uint64_t allowed);
