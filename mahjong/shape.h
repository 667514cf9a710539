// Hand shape analysis for the computer's play and the draw and deal
// manipulation: `hand_shape` cuts each suit of a (possibly partial) hand into
// sets, pairs, partial runs and isolated tiles and sums the cut into counters,
// a distance class and a progress score; `hai_yaku_mask` names the tile kinds
// that suit a yaku or a tile group. Nothing survives a call.
#pragma once

#include "mahjong/ru3_sys.h"

#include <cstdint>

// Block types of a shape. The search forms 0x10, 0x20, 0x41, 1, 2 and 4;
// a seat's melds are appended as 8, 0x82, 0x84 and 0x88.
enum shape_block_type : uint8_t {
    SHAPE_PAIR = 1,          // two of a kind
    SHAPE_RUN = 2,
    SHAPE_TRIPLET = 4,
    SHAPE_ANKAN = 8,         // closed kan meld
    SHAPE_ISOLATED = 0x10,   // one tile
    SHAPE_PARTIAL = 0x20,    // two tiles of an unfinished run, each at its place in the run
    SHAPE_HEAD = 0x41,       // the pair set aside before the search
    SHAPE_CHI = 0x82,        // chi meld
    SHAPE_PON = 0x84,        // pon meld
    SHAPE_MINKAN = 0x88,     // open or added kan meld
};

struct shape_block {
    uint8_t type;
    uint8_t tiles[4];  // kinds (search blocks) or tile codes (melds); 0 where no tile
};

constexpr int SHAPE_BLOCK_MAX = 16;

struct shape_suit {
    shape_block block[SHAPE_BLOCK_MAX];
    int32_t block_cnt;
    int32_t best;  // the score of the cut kept for the suit
};

struct shape_rec {
    shape_suit suit[4];  // characters, bamboos, circles, honours
    uint8_t kinds[16];   // kinds of the first 14 hand slots in slot order, zero-padded
    uint8_t kind_cnt;
    int32_t anko_score;   // triplets + closed kans + pairs (at most 2)
    int32_t yaochu_var;   // terminal and honour kinds held, +1 when one is held twice; 0 with melds
    int32_t toitu_cnt;    // kinds held twice or more; 0 with melds
    int32_t simple_cnt;   // tiles of the simple kinds
    int32_t green_cnt;    // tiles of the all-green kinds
    int32_t chi_cnt;      // chi melds
    int32_t run_cnt;      // concealed runs
    int32_t pon_cnt;      // pon melds
    int32_t ankan_cnt;    // closed kans
    int32_t minkan_cnt;   // open and added kans
    int32_t triplet_cnt;  // concealed triplets
    int32_t pair_cnt;     // pairs, the head pair included
    int32_t partial_cnt;  // partial runs
    int32_t isolated_cnt; // isolated tiles
    int32_t head_cnt;     // head pairs
    int32_t anko_sum;     // triplets + closed kans
    int32_t kan_sum;      // open kans + closed kans
    int32_t class_no;     // 0, 1 or 2: how close the hand is to tenpai (2 closest)
    int32_t progress;     // grows with the tiles already in blocks
};

// Block score of a cut: pair 3, set 4, partial 2, isolated tile 1, empty 0,
// any other type the number of its tiles.
int shape_block_score(const shape_block& b);

void hand_shape(const seat_rec* seat, shape_rec& out);

// Targets of hai_yaku_mask: the yaku_id 0..54, then these.
enum yaku_mask_target : int {
    YMASK_NONE = 55, YMASK_TON = 56, YMASK_NAN = 57, YMASK_SYA = 58, YMASK_PEI = 59, YMASK_HAKU = 60,
    YMASK_HATU = 61, YMASK_TYUN = 62, YMASK_MANZU = 63, YMASK_PINZU = 64, YMASK_SOUZU = 65, YMASK_JIHAI = 66,
    YMASK_JIKAZE = 67,
};
constexpr int YAKU_MASK_TARGETS = 68;
extern const uint32_t yaku_kind_mask[YAKU_MASK_TARGETS];

// out[k] > 0 for every kind of the target's groups (how many groups name it);
// out[0] = 0. A target outside 0..67 names no kind.
void hai_yaku_mask(const seat_rec* seat, int target, uint8_t out[HAI_TABLE]);
