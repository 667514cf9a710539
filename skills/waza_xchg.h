// The exchange record: the one place where a team keeps the tiles a skill
// moves. Every chooser writes it and the engine reads only it:
// - the human seat's exchange selection: limit = the most tiles it may mark,
//   pairs = how many it marked, own = the marked hand tiles in slot order;
// - the computer's aim: own = the hand tiles to give up (give list), take =
//   the tiles to obtain, the river tiles collected so far or the targeted
//   opponent tile (take list, collected list), pairs = the exchanged and
//   collected count, limit = the count to exchange, want = tiles to collect;
// - the engine: kind 8 swaps own[i] for wall tiles, kinds 12 and 13 swap
//   own[i] with take[i], the river-collection skill removes every take[i],
//   and the opponent-tile exchange records its one pair here.
// Entry i of own and take belongs to pair i; a 0 is an empty entry. The
// record sits inside the team record (mjbtlteam::xchg) at a fixed offset.
#pragma once

#include <cstdint>

#include "platform/records.h"

constexpr int WAZA_XCHG_MAX = 256;

struct waza_xchg_rec {
    int32_t pairs;                // pair count: pairs chosen, tiles collected
    uint8_t own[WAZA_XCHG_MAX];   // own tiles (give list)
    uint8_t take[WAZA_XCHG_MAX];  // taken tiles (take list, collected list)
    int32_t pick;                 // the chosen tile
    int32_t limit;                // count to exchange (the selection's maximum)
    int32_t want;                 // tiles to collect
};
TAV_RECORD(waza_xchg_rec, 528);

// The pair count, read safely: a stored count outside 0..256 answers its
// nearest bound.
int waza_xchg_count(const waza_xchg_rec& x);
// Empties the pairs (count, own and taken tiles); keeps pick, limit and want.
void waza_xchg_clear(waza_xchg_rec& x);
// Appends the pair (own, take) and raises the count; false (nothing changed)
// when the record is full.
bool waza_xchg_push(waza_xchg_rec& x, uint8_t own, uint8_t take);
// True when some pair's taken tile is c (c != 0).
bool waza_xchg_taken(const waza_xchg_rec& x, uint8_t c);
