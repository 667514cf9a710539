// mjhand: values hands through the game's own rules. Reads JSON lines on
// standard input, each a hand in the majiang notation (the `in` object of a
// scored-hands file, or an object holding it under "in"), and writes one
// JSON line per hand:
//   {"han":H,"fu":F,"yakuman":K,"points":P,"transfers":[e,s,w,n],
//    "yaku":[{"id":I,"han":H,"name":"..."}]}
// `points` is what the payers give for the hand itself (a tsumo's rounded
// shares summed), without counters and riichi sticks; `transfers` are the
// score changes of the seats east..north with counters and sticks. A yaku's "han" is
// the game's value code: a han count, 1000 mangan, 1001 yakuman, 1002 double
// yakuman. A hand of 13 tiles (no rongpai) gives its waits instead, every
// kind that completes it with the value P of its best arrangement as a
// self-drawn win in the situation of `param`, before P is split among the
// payers; a hand that is not tenpai gives an empty list:
//   {"waits":[{"tile":"m3","points":P},...]}
// A hand the game cannot take gives {"error":"..."}.
#include "tools/lib/mjhand_waits.h"

#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::string out = mjhand_answer(line);
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
