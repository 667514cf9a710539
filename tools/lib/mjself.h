// Self-play on the rules alone: whole matches of computer seats, hand after
// hand in the order the referee plays them (deal, draws, the computer's
// tsumo, kan, riichi and discard, then ron and calls on the discard, the win
// or the exhaustive draw), with the tables' invariants checked after every
// step. It measures the computer's decisions before the referee exists.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct mjself_opts {
    int seats = 4;
    int64_t hands = 1000;
    uint32_t seed = 1;
    bool types_set = false;
    int32_t types[4] = {};      // computer types of teams A..D (the teams' own without --types)
    int32_t luck[4][4] = {};    // per seat: deal, shape, riichi, tenpai luck
    bool read[4] = {};          // seats whose team reads winning tiles
    bool plain = false;         // plain shuffle: no wall building toward the teams' luck
    std::string log;            // a JSON line per hand
    bool check = true;          // the invariants after every step
    bool split = false;         // time the phases
};

struct mjself_seat {
    int64_t wins = 0;
    int64_t deal_ins = 0;
    int64_t riichi_hands = 0;
    int64_t call_hands = 0;
    int64_t win_value = 0;  // sum of the wins' points (before counters and sticks)
};

// Seconds spent per phase (with --split).
struct mjself_split {
    double deal = 0, draws = 0, discards = 0, calls = 0, settle = 0;
};

struct mjself_result {
    bool ok = true;
    std::string error;
    int64_t error_hand = 0;
    int64_t hands = 0;
    int64_t matches = 0;
    int64_t wins = 0;
    int64_t draws = 0;
    int64_t win_value = 0;
    uint64_t log_hash = 1469598103934665603ull;
    mjself_seat seat[4];
    mjself_split split;
};

// True when the deal and the draws follow the teams' luck words (the wall
// building and the luck-steered draw); false while only the plain shuffle
// and draw are built.
extern const bool mjself_steering;

// Reads the command line; false with a message for bad arguments.
bool mjself_parse(int argc, const char* const* argv, mjself_opts& out, std::string& error);
extern const char* const mjself_usage;

// Plays the hands; false (with the error, the hand and nothing more played)
// when an invariant breaks. A log line per hand goes to `log` when given.
bool mjself_run(const mjself_opts& opts, mjself_result& out, std::FILE* log);

// The output object; hands_per_second < 0 leaves it out.
std::string mjself_format(const mjself_opts& opts, const mjself_result& r, double hands_per_second);

// Host clock (seconds, monotonic), for the rate and the phase split.
double mjself_clock();
