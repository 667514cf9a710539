// Dora, fu, han and points: values the arrangements of a winning hand and
// keeps the best one in the seat's agari_sel. The arrangement list is read,
// never written: only the chosen record takes its score.
#pragma once

#include "mahjong/ru3_sys.h"
#include "mahjong/yaku.h"

// limit_level: 0 none, 1 mangan .. 4 sanbaiman, 4 + n for n yakuman, 13 a
// counted yakuman.
enum limit_level_value : int32_t {
    LIMIT_NONE = 0, LIMIT_MANGAN = 1, LIMIT_HANEMAN = 2, LIMIT_BAIMAN = 3, LIMIT_SANBAIMAN = 4,
    LIMIT_YAKUMAN = 5, LIMIT_KAZOE = 13,
};
extern const int32_t limit_tbl[14];  // dealer values by level

// The work record of one valuation.
struct ten_work {
    int32_t han[YAKU_COUNT];  // per yaku_id, the counting value (0 = does not count); [36] the dora
    int32_t fu;
    int32_t limit_level;
    int32_t han_total;
    int32_t points;
    int32_t han_code;
};

// Dora (which 0) or ura-dora (which 1) tiles in the seat's hand and melds.
int dora_seat_count(const seat_rec* seat, int which);
// Both counts at once, the tiles counted once.
void dora_seat_counts(const seat_rec* seat, int& dora, int& ura);
// The same from the hand's 16 slots already counted by kind (entry 0 is not
// read).
void dora_hand_counts(const seat_rec* seat, const uint8_t hand_cnt[64], int& dora, int& ura);
// Values one arrangement; its han code, 0 when it has no yaku that counts.
int ten_calc(const seat_rec* seat, ten_work& work, agari_rec& rec);
// Enumerates and values every arrangement of the seat's hand (the winning
// tile in its last non-empty slot) and keeps the best in agari_sel.
bool agari_best(seat_rec* seat);
// True when agari_best would find a win that counts for the hand as it
// stands (the same valuation, the same rule mode), without storing it.
bool agari_win_chk(seat_rec* seat);
