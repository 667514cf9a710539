// Invariant checks of a hand in play and of a running match, shared by the
// tests, the tools and the benchmarks: where every tile is, the wall as a
// permutation of the 136 codes, a seat's dealt hand against the target the
// deal builder stacked for it, the points on the table, and a watchdog that
// fails a match that stopped advancing. Each check answers an empty string
// when all holds, else a description of the first fault found.
#pragma once

#include "mahjong/ru3_sys.h"

#include <cstdint>
#include <string>

// Each of the 136 tile codes in exactly one place (hidden wall, shown indicator,
// hand, meld, river, removed from play) and no other byte anywhere.
std::string tile_places_fault(const ru3_sys* t);
// The 136 wall entries hold each tile code exactly once.
std::string yama_perm_fault(const ru3_sys* t);
// Seat record `rec` holds exactly `target` in slots 0..12, in that order,
// and nothing in slots 13..15.
std::string dealt_hand_fault(const ru3_sys* t, int rec, const uint8_t target[13]);

// True when the bytes that tile_places_fault and points_fault read are the
// same in both tables (the wall, the rivers, the removed tiles, the seats'
// hands, melds and scores, the seat count and the sticks): a table the same
// so as one both checks passed passes them again.
bool checked_fields_same(const ru3_sys& a, const ru3_sys& b);

// --- points and the match watchdog ---

// Empty when the seats' scores plus 1,000 per riichi stick on the table add
// up to the expected total, else a description of the difference.
std::string points_fault(const ru3_sys* t, int64_t expected_total);
// The same against the match-start total plus the point ledger's net change
// (the score changes made outside settlement, match/ten_ledger.h): exactly
// that change is allowed, no more and no less.
std::string points_ledger_fault(const ru3_sys* t, int64_t start_total);

// Fails a run that stopped advancing: when the referee state, every team's
// request word and the presentation master stay unchanged for `limit`
// consecutive steps. On tripping it describes the referee (state, each
// team's pks, each slot's request, answers and phases, the queue counts) and
// writes the game record's bytes to the dump file.
class match_watchdog {
public:
    match_watchdog(int limit, std::string dump_path);
    // Call once per match step; false once the watchdog has tripped.
    bool step();
    bool tripped() const { return tripped_; }
    // The description written when it tripped.
    const std::string& report() const { return report_; }

private:
    struct mark {
        int32_t mst = -1;
        int32_t pks[4] = {};
        int32_t mode = -1, draw_state = -1, act_state = -1;
        bool operator==(const mark&) const = default;
    };
    static mark current();
    void trip();

    int limit_;
    std::string dump_path_;
    mark last_{};
    int still_ = 0;
    bool tripped_ = false;
    std::string report_;
};

// The referee as the watchdog describes it.
std::string match_describe();
// --- hand sizes (the computer's self-play; the referee's tests) ---
// Every seat in play holds 13 tiles counting three per meld, the seat at
// record `turn_rec` 14 (-1: no seat is between its draw and its discard).
std::string hand_size_fault(const ru3_sys* t, int turn_rec);
