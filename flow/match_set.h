// Setting up a match from the menus (one-on-one against an opponent, or the
// four-player match) and the small bond and reward routines used after a
// match and by the news.
#pragma once

// The music numbers of the match set-up (indexes of the music table).
constexpr int MJ_BGM_NORMAL = 2;
constexpr int MJ_BGM_SP = 3;
constexpr int MJ_BGM_SP_BOSS = 4;
constexpr int MJ_BGM_WARS = 5;
constexpr int MJ_BGM_WARS_LAST = 6;
constexpr int MJ_BGM_P4 = 8;
constexpr int MJ_BGM_V2 = 16;
constexpr int MJ_BGM_SP_V2 = 17;
constexpr int MJ_BGM_SP3 = 18;

// Points every team starts a match from the menus with.
constexpr int MJ_START_POINTS = 25000;
// Bond levels step at these points; the last is never reached.
constexpr int KIZUNA_STEP_COUNT = 16;
extern const int kizuna_step_tbl[KIZUNA_STEP_COUNT];
// The highest bond level (with and without v2 data).
int kizuna_lv_cap();

// One-on-one match of lead against opponent k: the save's outcome words
// reset, g_mj_setting and the four team records filled.
void mj_set_vs(int lead, int k);
// Four-player match of the characters a (the player), b, c and d.
void mj_set_p4(int a, int b, int c, int d);

// Bond points for a character (doubled by the record's double word or
// ability 23), capped at 999,999. Ids of 0 or below are ignored.
void chr_exp_add(int id, int points);
// Raises the bond level by one when the points reach the step of the level.
void kizuna_lv_step(int id);
// 10,000 PT to every companion of the cast list.
void chr_pt_add_all();
// The bond item of a character (0 without one).
int chr_kizuna_item_get(int id);
// The reward item of opponent k (0 once the reward was taken, or none).
int teki_item_get(int k);
