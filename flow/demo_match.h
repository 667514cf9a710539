// The demo matches: the teams of a demo match built from the demo cast (one
// builder for the game and for the match simulator's skill runs), and the
// rows TAV_MATCH starts at the menus.
#pragma once

#include <cstdint>

#include "match/team_rec.h"

constexpr int DEMO_MATCH_COUNT = 4;
constexpr int DEMO_TEAM_POINTS = 25000;
constexpr int DEMO_BGM_TWO = 2;   // battle music of a two-seat match
constexpr int DEMO_BGM_FOUR = 8;  // of a four-seat match
// The rewards of a won two-seat demo match (reward rate 100).
constexpr int DEMO_PRIZE_ITEM = 34;
constexpr int DEMO_MATCH_EMBERS = 30;
constexpr int DEMO_MATCH_QP = 500;
constexpr int DEMO_BOND_POINTS = 40;

// One demo match row.
struct demo_match_row {
    const char* title;  // CP932, full width
    int32_t layout;     // MJ_LAYOUT_TWO or MJ_LAYOUT_FOUR
    int32_t cpu_only;   // 1: watched (every seat plays by itself)
};

// Row i (0..DEMO_MATCH_COUNT-1); null outside the rows.
const demo_match_row* demo_match_row_get(int i);

// The demo cast of a layout's teams: team t (0..3) of layout gets up to 4
// chr_ids written to ids; answers how many (0 for a team that does not play).
// Two seats: the hero 40 with 3, 16 and 28 against 34 and 37. Four seats:
// 40, 3, 16 and 28, one per team.
int demo_team_cast(int layout, int t, int ids[4]);

// Fills a team from chr_ids: zeroed, in use, name, computer flag, points,
// name plate of the first member; each id one member with its name from the
// cast table and the skills of its first default set (by waza_conv; the
// hero also holds 459-462), the active count, then the holder
// (team_holder_make). Ids without a name are skipped with a LOG.TXT line.
void demo_team_make(mjbtlteam& team, const int* chr_ids, int n, const char* name, int32_t cpu_flag,
                    int32_t points);

// The settings and the four team records of a demo match: zeroed, team
// count 4, the layout, battle music, the computer-only flag; team A is the
// player's team (computer flag 0), the others computer teams; teams that do
// not sit stay zeroed.
void demo_match_build(mj_setting& set, mjbtlteam team[TEAM_MAX], int layout, int32_t cpu_only);
// demo_match_build of row i into g_mj_setting and g_mj_team; false
// (and nothing changed) for a row outside the rows.
bool demo_match_setup(int i);
// TAV_MATCH: once, at the menus, sets up the chosen demo row and leaves for
// the match (back to the opponent selection after it). False when no row is
// asked for or the row does not exist (logged); the menus then run as usual.
bool demo_match_test_start();
