// Valuing a hand given in the majiang notation through the game's own
// routines: the `in` object (shoupai, rongpai, param) becomes a four-seat
// table state with the winner seated by its wind, the hand is valued with
// agari_best and paid with agari_ten_pay, and the result is written as one
// JSON line.
#pragma once

#include "mahjong/ru3_sys.h"
#include "tools/lib/json_lite.h"

#include <string>

struct mjhand_result {
    bool ok = false;
    std::string error;
    int han = 0;      // han total (0 for a yakuman hand)
    int fu = 0;
    int yakuman = 0;  // yakuman counted (a double counts 2)
    int points = 0;   // the value of the hand, without counters and sticks
    int transfers[4] = {};  // per seat wind east..north, counters and sticks included
    int yaku_cnt = 0;
    yaku_ent yaku[32] = {};
};

// Builds the table state for the hand; false with a plain reason when the
// hand cannot be taken. The winner is the record at `winner`. A hand of 13
// tiles without a ron tile is seated with its drawn-tile slot empty.
bool mjhand_setup(const json_value& in, ru3_sys& table, int& winner, std::string& error);
// The same from a JSON text (either the `in` object or {"in": {...}}).
bool mjhand_setup_text(const std::string& text, ru3_sys& table, int& winner, std::string& error);
// The points P of the best arrangement of a 14-tile hand from a JSON text,
// seated on a table state of its own (agari_best): 0 when it is no win, -1
// with the reason when the hand cannot be taken.
int mjhand_best_points(const std::string& text, std::string& error);
// Values and pays the hand on the current table state (no heap use).
bool mjhand_score(int winner, mjhand_result& out);
// Both steps on a JSON text (either the `in` object or {"in": {...}}).
mjhand_result mjhand_value_text(const std::string& line);
// The output line (without its newline).
std::string mjhand_format(const mjhand_result& r);
