// mjskill: the demo skills on the headless skill table, as JSON lines.
//   mjskill list [--seed N] [--timing T] [--data DIR]
// One line per demo skill of the first member of team 0:
//   {"id":I,"name":"...","kind":K,"type":Y,"timing":C,"schk":S,"listed":B,"acts":A}
// kind is the entry's type group, type its effect type, timing its timing
// class, schk its state, listed whether the usable-skill list of asked
// timing T (default 2) holds it, acts whether it can act in play at all
// (skill_can_act). --data takes the master file of a game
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
//   mjskill cpu [--seed N] [--timing T] [--turns K]
// Both demo teams as computer teams: at every scripted turn (draw, the
// decisions, the computer's discard) each team lists, picks, aims and runs a
// skill at asked timing T (default the nine asked timings 1, 2, 3, 13, 14,
// 16, 22, 23, 24); K turns, default 1. One line per decision: the candidates
// with priority, chance and score, "choice", "aim" (answer, target, named
// kind, count to exchange, tiles to collect, pairs, rule mode), the engine's
// "result" and "tiles" ("ok" or the fault; a fault exits 1).
//   mjskill cast
// One line per start partner and opponent of the demo cast: the skills it
// holds (cast_skill_ids),
// each with whether it can act in play (skill_can_act), and "all_act":
//   {"chr":C,"name":"...","partner":B,"opponent":B,"skills":[{"id":I,"name":"...","acts":B},...],"all_act":B}
// Exit 1 when a skill of the cast cannot act.
//   mjskill cpu --seeds N [--timing T] [--turns K]
// N seeded tables, each played to the end of the wall unless K is given; one
// line: tables, decisions, how often each skill was chosen and used, and the
// skills some asked timing lists that were never chosen.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/tool_io.h"

// The master file of a game folder: the label's data in DIR/TAV_BASE.DAT;
// false with the path and the reason in err.
bool data_master_file(const std::string& dir, bytes_t& image, std::string& err);

struct waza_rec;
// Whether a skill can act in play: a passive one (its lines are summed by the
// effect queries), or one whose timing class a moment of play admits (the
// deal, the turn, a call, the riichi, the guards against a ron, a call, a
// tsumo and a riichi, after the deal). A skill of the counter's class never
// acts: the counter question admits no class.
bool skill_can_act(const waza_rec& w);

// Every skill id a character of the cast holds: its four default rows, its
// five grade rows, its two extra rows and its own skill, in id order.
std::vector<int> cast_skill_ids(int chr_id);

// Exit code: 0 done, 1 bad arguments, 2 a master file that cannot be used.
int mjskill_run(const std::vector<std::string>& args, std::string& out, std::string& err);
