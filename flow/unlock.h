// Progress earned by a win: the opponent map that lets new opponents enter,
// the marks for the modes, special matches, difficulty EXPERT and the
// endings, and the wars campaign of seven opponents. The checks only raise
// marks from 0 to 1; the result step and the news announce them.
#pragma once

constexpr int TEKI_MAP_NODES = 38;
constexpr int TEKI_MAP_LINKS = 8;
constexpr int WARS_TEKI_USED = 7;  // of the save's wars opponent places

// Opponent id by map node, for content sets A and B (node 0 is empty).
extern const int teki_map_a[TEKI_MAP_NODES];
extern const int teki_map_b[TEKI_MAP_NODES];
// Neighbour nodes of each node, ended by -1.
extern const int teki_map_link[TEKI_MAP_NODES][TEKI_MAP_LINKS];

// 1 when the opponent counts as beaten at any difficulty (global flags; v2
// first, then the base flag for ids below 128).
int teki_beaten_chk(int id);
// 1 when the opponent's global beaten flag of difficulty index d is set.
int teki_beaten_at(int id, int d);

void win_unlock_chk_a(int id);
void win_unlock_chk_b(int id);
void sp_unlock_chk_a(int id);
void sp_unlock_chk_b();
void wars_win_set(int id);
