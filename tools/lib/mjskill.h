// mjskill: the demo skills on the headless skill table, as JSON lines.
//   mjskill list [--seed N] [--timing T] [--data DIR]
// One line per demo skill of the first member of team 0:
//   {"id":I,"name":"...","kind":K,"type":Y,"timing":C,"schk":S,"listed":B}
// kind is the entry's type group, type its effect type, timing its timing
// class, schk its state, listed whether the usable-skill list of asked
// timing T (default 2) holds it. --data takes the master file of a game
// folder (DIR/TAV_BASE.DAT) instead of the built-in demo rows.
//   mjskill use ID [--seed N]
// Sets demo skill ID of the first member of team 0 up as a seat would (the
// exchange record from the table's hands and rivers, the count parameter),
// makes it the referee's pending skill and runs the engine (the short variant
// for the counter kinds); one line: result, battle-log line (UTF-8), hands
// before and after, effects added, score and gauge changes, and "tiles":"ok"
// or the fault (exit 1).
//   mjskill all [--seeds N]
// Every demo skill on N seeded tables; stops at the first fault (exit 1),
// else one line per skill with its line and a last line with tables per second.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/tool_io.h"

// The master file of a game folder: the label's data in DIR/TAV_BASE.DAT;
// false with the path and the reason in err.
bool data_master_file(const std::string& dir, bytes_t& image, std::string& err);

// Exit code: 0 done, 1 bad arguments, 2 a master file that cannot be used.
int mjskill_run(const std::vector<std::string>& args, std::string& out, std::string& err);
