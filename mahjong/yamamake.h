// The deal builder's shared tables and the wall-building attempt: for every
// team a 13-tile target hand is built (haipai) under a per-team mask and
// tendencies chosen here, checked, and stacked into the wall so that the
// plain deal hands each seat its target. The three tile pickers choose the
// free tiles the builders place.
//
// Owns the builder tables (yama_used, yama_cnt, yama_mask, hosei_bar,
// mask_pct, the target slots, the previous deal and the repeat guard). All
// numbers come from instance A of the random deck in the order the steps
// draw them.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"

constexpr int HAIPAI_SLOT = 32;
constexpr int HAIPAI_PREV_SLOT = 64;
constexpr int HAIPAI_TILES = 13;

extern uint8_t yama_used[256];   // by code: 1 once placed in a target hand; 1 for non-tiles
extern uint8_t yama_cnt[256];    // by kind: copies placed; 4 for kind 0 and 35..63
extern uint8_t yama_mask[256];   // by code: 1 when the kind is masked (all four codes alike)
extern uint8_t hosei_bar[256];   // by kind: 1 bars the kind for the next pick
extern int32_t mask_pct;         // chance of trying the masked pick at all
extern uint8_t haipai_buf[TEAM_MAX][HAIPAI_SLOT];
extern uint8_t haipai_prev[TEAM_MAX][HAIPAI_PREV_SLOT];
extern uint8_t repeat_chk;

// The kind ranges of the groups: 0 characters, 1 bamboos, 2 circles,
// 3 winds, 4 dragons.
extern const uint8_t hai_group[5][2];

// Builds and stacks the target hands of `count` teams (team t at seat record
// t) on the current table state; the stacking lists' counts are cleared.
// Answers the call that succeeded (0..4 the first batch, 5..14 the second)
// or -1 when all fifteen failed and the wall stays as shuffled.
int yamamake_try(mjbtlteam* const* teams, int count);
// One attempt: 0 when every hand was built and stacked, 1 to repeat.
int yamamake(mjbtlteam* const* teams, int count, int attempt);
// The variant of a team's mask for this attempt, with its values
// {run tendency, triplet tendency, pair tendency, deal-luck bonus}; the
// variant has set yama_mask, hosei_bar and (variant B) mask_pct.
enum yama_variant : int { YAMA_VARIANT_NONE = 0, YAMA_VARIANT_A = 1, YAMA_VARIANT_B = 2 };
int yamamake_variant(const mjbtlteam& team, int32_t luck, int attempt, int32_t out[4]);
// The repeat guard: true when more than 15 percent of the target kinds of the
// seats stand where the previous deal had the same kind.
bool yamamake_repeat_refused(int seats);
// Back to the program-start state: no previous deal, repeat guard on, empty
// correction window. Run at match start so the same seed deals the same match.
void yamamake_static_reset();

// Unmasks every kind whose entry of the 35-entry table is not 0.
void yamamake_mask_off_ptr(const uint8_t mask[HAI_TABLE]);
// Unmasks the kinds first..last; nothing when first > last.
void yamamake_mask_off_range(int first, int last);
// Sets (1) or clears (0) the mask of a group's kinds, or of every code.
void yamamake_mask_group(int group, uint8_t on);
void yamamake_mask_all(uint8_t on);

hai_code hai_pick_mask();
hai_code hai_pick_free();
hai_code hai_pick_copy(int kind);

// Places a tile at hand[count] and marks it placed; nothing at or past slot
// 12's end (the tile stays free). A 0 tile is written unmarked.
void yama_place(uint8_t* hand, uint8_t& count, hai_code tile);
