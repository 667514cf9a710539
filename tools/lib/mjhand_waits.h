// The waits of a 13-tile hand for the mjhand tool: the hand object of the
// majiang notation without its winning tile, seated as the tool seats a
// winning hand, and every kind that completes it with the points of its best
// arrangement (mati_ten_get).
#pragma once

#include "tools/lib/json_lite.h"

#include <string>

struct mjhand_wait {
    int kind;    // 1..34
    int points;  // the hand's value P before it is split among the payers
};

struct mjhand_waits_result {
    bool ok = false;
    std::string error;
    int count = 0;
    mjhand_wait waits[34] = {};
};

// The waits of the hand object; a hand that is not 13 tiles is an error.
mjhand_waits_result mjhand_waits(const json_value& in);
// {"waits":[{"tile":"m3","points":P},...]} or {"error":"..."}.
std::string mjhand_waits_format(const mjhand_waits_result& r);
// The tool's answer to one input line: the waits of a 13-tile hand, else
// the valuation of a winning hand (mjhand_value_text).
std::string mjhand_answer(const std::string& line);
// "m1".."m9", "s1".."s9", "p1".."p9", "z1".."z7".
std::string mjhand_tile_name(int kind);
