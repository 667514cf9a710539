// The table screen's static layout data: the 72 table texture labels of each
// layout, the layout records and rows of each screen position, the thirteen
// tile atlas sets of the tile sheet, the tile code -> atlas cell table and
// the atlas sets each screen position draws with. Every drawer of the table
// screen reads these; nothing here changes at run time.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;

constexpr int TABLE_TEX_MAX = 72;

// Table texture indices the drawers use.
enum table_tex_no : int {
    TT_BG_SITA = 0,
    TT_BG_NAKA = 1,
    TT_BG_UE = 2,
    TT_BG_V4_UE = 3,
    TT_PAI = 4,
    TT_BA_BG = 6,
    TT_BOW = 7,
    TT_NOKORI_BG = 8,
    TT_NOKORI_NAME = 9,
    TT_NOKORI_KAZ = 10,
    TT_OYAKO = 11,
    TT_MUKI = 12,
    TT_RITI = 13,
    TT_TEN = 14,
    TT_PANEL_BG = 15,  // + screen position
    TT_SEAT_FRAME = 19,
    TT_CHR_NAME = 20,
    TT_RITI_YAZI = 23,
    TT_PUSH = 24,
    TT_TALK_INFO = 28,
    TT_MAHI = 31,
    TT_SUB_ICON = 32,
    TT_CHR_WIN = 34,
    TT_AUTO_TUMO = 51,
    TT_V4_TEN_KAZ = 54,
    TT_V4_TEN_BG = 55,  // + rank 0..3
    TT_MATI_WAKU = 59,
    TT_MATI_KAZ = 60,
    TT_ICON_SKL28 = 66,
    TT_PAI_YAMI = 69,
    TT_PARTS = 70,
    TT_CARD_SD = 71,
};

// The label of table texture i in the layout's list (1 two seats, 2 four
// seats); null for an empty entry, an index outside 0..71 or another layout.
const char* table_tex_label(int layout, int i);

// A layout record: screen position, source position, size, source step per
// cell and sprite priority.
struct lay_rec {
    int32_t x, y;
    int32_t u, v;
    int32_t w, h;
    int32_t du, dv;
    int32_t priority;
};

// Sets the sprite to the texture, the record's position, cell n's source,
// the record's size and priority, white and visible; nothing for a null
// sprite.
void lay_rec_put(spr_entry* sprite, tex_slot* tex, const lay_rec& rec, int n);

// The records of a screen position's layout row.
enum table_lay_no : int {
    LAY_HAND = 0,
    LAY_DRAWN = 1,
    LAY_MELD = 2,
    LAY_RIVER = 3,
    LAY_PANEL = 4,
    LAY_FACE = 5,
    LAY_SEAT_FRAME = 6,
    LAY_POINT_SIGN = 7,
    LAY_POINT_DIGIT = 8,
    LAY_NAME = 9,
    LAY_DEALER = 10,
    LAY_WIND = 11,
    LAY_RIICHI = 12,
    LAY_RECORDS = 15,
};
struct table_lay_row {
    lay_rec rec[LAY_RECORDS];
};

// The row of a layout and screen position (two seats 0..1, four seats
// 0..3); null for any other pair.
const table_lay_row* table_lay_get(int layout, int pos);

// A tile atlas set: 48 cells {u, v, w, h} in the tile sheet.
constexpr int HAI_ATLAS_CELLS = 48;
constexpr int HAI_ATLAS_SETS = 13;  // A..M
struct hai_cell {
    int32_t u, v, w, h;
};
struct hai_atlas {
    hai_cell cell[HAI_ATLAS_CELLS];
};
enum hai_atlas_no : int { ATLAS_A, ATLAS_B, ATLAS_C, ATLAS_D, ATLAS_E, ATLAS_F, ATLAS_G, ATLAS_H,
                          ATLAS_I, ATLAS_J, ATLAS_K, ATLAS_L, ATLAS_M };
// Set i (0..12); null outside.
const hai_atlas* hai_atlas_get(int i);

// The atlas cell of a whole tile code (copy bits included).
extern const uint8_t hai_cell_tbl[256];

// The five atlas sets of a screen position: hand, melds, river, the riichi
// discard, the revealed hand.
enum atlas_use : int { ATLAS_USE_HAND, ATLAS_USE_MELD, ATLAS_USE_RIVER, ATLAS_USE_RIICHI, ATLAS_USE_OPEN,
                       ATLAS_USES };
// Null for a pair without a row.
const hai_atlas* table_atlas_get(int layout, int pos, int use);
