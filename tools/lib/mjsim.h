// Headless matches of computer teams through the real referee: the match
// driver's set-up, one match frame per step with the frame clock and the
// game generator stirred as the game loop stirs them, and the driver's exit.
// Each match is described by one JSON line; a run of matches ends with a
// summary line comparable with mjself's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct mjsim_opts {
    int seats = 0;            // 2 or 4; 0 both (two seats first)
    int64_t matches = 10;
    bool matches_given = false;  // --matches on the command line (the save mode then only measures)
    uint32_t seed = 1;
    bool skills = false;      // teams with skills from the master file in `data`
    std::string data;
    bool hands = false;       // each hand in the match line
    bool check = true;        // tile, points and watchdog checks after every referee step, team copies swept
    bool full_check = false;  // with the checks, every shortened team copy compared whole (slow)
    bool soak = false;
    int64_t soak_n = 1000;
    std::string dump_dir = ".";  // where a failing match's game record is written
    int64_t frame_max = 2000000; // frames a match may take
    int32_t points = 0;          // every team's starting points; 0 keeps the teams' own (short test matches)
    // The save mode (tools/lib/mjsim_save.h): a slot file and the opponent.
    std::string save_file;
    int vs = 0;
    int partner = 0;  // the start partner chosen on the slot first (0: the slot's party as it is)
};

// One hand as --hands lists it.
struct mjsim_hand {
    int winner = -1;   // seat record, -1 for a drawn hand
    int loser = -1;    // the dealing-in seat of a ron or chankan
    int kind = 3;      // 0 tsumo, 1 ron, 2 chankan, 3 drawn hand
    int han = 0, fu = 0, points = 0;
    std::vector<int> yaku;
};

struct mjsim_seat {
    int64_t hands = 0;
    int64_t wins = 0;
    int64_t deal_ins = 0;
    int64_t riichi_hands = 0;
    int64_t call_hands = 0;
    int64_t win_value = 0;
};

// One master skill row's record over a match or a run: how often a team
// used it, and at how many wins of two seats it was in force on the paying
// team when the points that moved were not the win's own (a guard, a cut, a
// halving or a doubling).
struct mjsim_skill_row {
    int64_t used = 0;
    int64_t changed_payment = 0;
};

// The two-seat wins settled while a skill's change of the hand's terms stood:
// the paying team's payment doubled, the winner's dora sealed, the dora
// hidden, the winner's yakuman sealed, a rule mode of the hand set.
struct mjsim_wins_under {
    int64_t doubled = 0;
    int64_t dora_sealed = 0;
    int64_t dora_hidden = 0;
    int64_t yakuman_sealed = 0;
    int64_t rule_mode = 0;
    mjsim_wins_under& operator+=(const mjsim_wins_under& u);
};
// "wins_under":{"doubled":N,"dora_sealed":N,"dora_hidden":N,"yakuman_sealed":N,"rule_mode":N}
std::string mjsim_wins_under_json(const mjsim_wins_under& u);

struct mjsim_match {
    bool ok = true;
    std::string error;
    std::string dump;         // the dump's path when a check failed
    uint32_t seed = 0;
    int seats = 0;
    int32_t end_state = 0;
    int64_t hands = 0;        // entries into 415
    int64_t frames = 0;
    int64_t wins[3] = {};     // tsumo, ron, chankan
    int64_t draws = 0;
    int64_t rollbacks = 0;
    int64_t skills_used = 0;
    std::string names[4];     // UTF-8
    int32_t points[4] = {};
    int32_t ranks[4] = {};
    int32_t sticks = 0;
    uint32_t crc_game = 0;    // CRC-32 of the final game record
    uint32_t crc_trace = 0;   // CRC-32 of the referee's state trace
    std::vector<mjsim_hand> hand_list;
    mjsim_seat seat[4];
    std::map<int, mjsim_skill_row> skill_rows;  // by master row
    mjsim_wins_under wins_under;
};

// Hooks for tests: run after every match frame (the referee exists).
struct mjsim_hooks {
    std::function<void(int64_t frame)> each_frame;
};

// Prepares the teams for a match of the layout (mj_default_set, the
// computer-only flag, computer types 1..4; with skills the demo teams).
// False with a message when the teams cannot be made.
bool mjsim_teams(const mjsim_opts& o, int seats, std::string& error);
// Plays one whole match with the seed; the teams must be prepared.
mjsim_match mjsim_play(const mjsim_opts& o, int seats, uint32_t seed, const mjsim_hooks* hooks = nullptr);
// The match's JSON line (no newline).
std::string mjsim_line(const mjsim_opts& o, const mjsim_match& m);

struct mjsim_summary {
    int64_t matches = 0, failures = 0, hands = 0, frames = 0, draws = 0, wins = 0, win_value = 0;
    mjsim_seat seat[4];
    double seconds = 0;
    bool skills = false;  // the summary names the skill rows and wins_under (--skills)
    std::map<int, mjsim_skill_row> skill_rows;
    mjsim_wins_under wins_under;
};
void mjsim_add(mjsim_summary& s, const mjsim_match& m);
std::string mjsim_summary_line(const mjsim_summary& s);

// Reads the command line; false with a message for bad arguments.
bool mjsim_parse(int argc, const char* const* argv, mjsim_opts& out, std::string& error);
extern const char* const mjsim_usage;
// The whole tool: lines to `out`; the exit code (0 fine, 1 a failure, 2 bad input).
int mjsim_main(const mjsim_opts& o, std::FILE* out);
