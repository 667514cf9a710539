// mjdeal: deals hands through the game's own deal builder. Every deal runs
// the wall shuffle, the target-hand build with its stacking, and the plain
// deal over the default teams (all played by the computer; team 0 keeps the
// player's rules), checks the invariants, and prints one JSON line:
//   {"deal":D,"attempt":A,"seats":[{"seat":S,"tiles":"1m1m...","progress":P,
//    "factor":F,"pattern":C,"mode":M},...]}
// then a summary {"summary":{"deals":N,"mean_progress":[...]}}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct mjdeal_seat_opts {
    int32_t luck[4] = {};          // deal, shape, riichi, tenpai
    std::vector<int> stack;        // chosen stack kinds
    int deal_skill = 0;            // 40..47, 0 none
};

struct mjdeal_opts {
    int seats = 4;
    int deals = 1;
    uint32_t seed = 1;
    mjdeal_seat_opts seat[4];
};

// Parses the arguments (without the program name); false with a reason.
bool mjdeal_parse(const std::vector<std::string>& args, mjdeal_opts& opts, std::string& error);
// Kinds of a tile text such as "1m1m7z" or "123p55z"; false when malformed.
bool mjdeal_tiles(const std::string& text, std::vector<int>& kinds);
// Runs the deals, appending the output lines to `out`; the exit code:
// 0 done, 1 an invariant broke (its {"error":...} line is the last).
int mjdeal_run(const mjdeal_opts& opts, std::string& out);
// The whole tool: arguments to exit code (2 for bad arguments, with the
// usage in `err`).
int mjdeal_main(const std::vector<std::string>& args, std::string& out, std::string& err);
