// Stacked deals: an initial-hand skill's pattern (all-simples, three concealed
// triplets, thirteen orphans, ...) is assembled in a stack list from the kinds
// that suit its yaku, and a random selection of it moves into the team's
// target hand.
//
// Owns tumi_ok (the kinds the current pattern allows) and the stack list.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"

constexpr int TUMI_CODE_FIRST = 20;
constexpr int TUMI_CODE_LAST = 45;
constexpr int SYO_WAZA_NAMES = 72;
constexpr int TUMI_BUF = 64;

// The stacking patterns: code 20..45, the size range and the pattern's yaku.
struct tumi_pattern {
    int16_t code;
    int16_t min, max;
    int16_t yaku;
};
// The pattern of a code, or null outside 20..45.
const tumi_pattern* tumi_pattern_get(int code);
// The names of codes 0..71 (Shift-JIS); "" outside.
const char* syo_waza_name(int code);

extern uint8_t tumi_ok[HAI_TABLE];
extern uint8_t tumi_buf[TUMI_BUF];
extern uint8_t tumi_cnt;

// Writes stacked tiles into hand[count..12] and answers how many (0..13 -
// count); they stay marked placed, every other tile picked is released.
int tumikomi(mjbtlteam* team, uint8_t* hand, int count);

// The stack-list operations (a null filter means tumi_ok).
uint8_t tumi_free_cnt(int kind);
hai_code tumi_free_hai(int kind);
uint8_t tumi_toitu_cnt();
void tumi_toitu(const uint8_t* filter);
void tumi_koutu(const uint8_t* filter);
void tumi_juntu(const uint8_t* filter);
void tumi_toitu_list(const uint8_t* list);
void tumi_koutu_list(const uint8_t* list, int len);
void tumi_juntu_list(const uint8_t* list);
// Runs the builder of a pattern code with the target size n on an emptied
// stack list (tumi_ok must already be filled).
void tumi_build(int code, int n);
