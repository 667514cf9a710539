// mjskill: the demo skills on the headless skill table, as JSON lines.
//   mjskill list [--seed N] [--timing T] [--data DIR]
// One line per demo skill of the first member of team 0:
//   {"id":I,"name":"...","kind":K,"type":Y,"timing":C,"schk":S,"listed":B}
// kind is the entry's type group, type its effect type, timing its timing
// class, schk its state, listed whether the usable-skill list of asked
// timing T (default 2) holds it. --data takes the master file of a game
// folder (DIR/TAV_BASE.DAT) instead of the built-in demo rows.
#pragma once

#include <string>
#include <vector>

// Exit code: 0 done, 1 bad arguments, 2 a master file that cannot be used.
int mjskill_run(const std::vector<std::string>& args, std::string& out, std::string& err);
