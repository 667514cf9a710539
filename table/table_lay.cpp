// The table screen's layout data (see table_lay.h).
#include "table/table_lay.h"

#include "app/spr.h"

namespace {

// The 72 labels of each layout; empty entries are null.
struct tex_label {
    // Stored rather than implied by position, because the list has gaps: 5, 43 to 50 and 61 to 65
    // have no entry.
    int index;
    // Label for layout 1; null where only the four-seat table has this texture.
    const char* two;
    // Label for layout 2; null where only the two-seat table has this texture.
    const char* four;
};
// Lookups scan for the index, so the order of entries is free, but an index must stay unique: the
// first match wins and a second entry would never be reached.
constexpr tex_label tex_labels[] = {
    {0, "CID_MA_BG_SITA", "CID_MA_BG_V4_SITA"},
    {1, nullptr, "CID_MA_BG_V4_NAKA"},
    {2, "CID_MA_BG_UE", nullptr},
    {3, nullptr, "CID_MA_BG_V4_UE"},
    {4, "CID_MA_PAI_FULL", "CID_MA_PAI_FULL"},
    {6, "CID_MA_BA_BG", "CID_MA_BA_BG_P4"},
    {7, "CID_MA_BOW", "CID_MA_BOW"},
    {8, "CID_MA_NOKORI_BG_VS", "CID_MA_NOKORI_BG"},
    {9, "CID_MA_NOKORI_NAME", "CID_MA_NOKORI_NAME"},
    {10, "CID_MA_NOKORI_KAZ", "CID_MA_NOKORI_KAZ"},
    {11, "CID_MA_OYAKO", "CID_MA_OYAKO_P4"},
    {12, "CID_MA_MUKI", "CID_MA_MUKI_P4"},
    {13, "CID_MA_RITI", "CID_MA_RITI"},
    {14, "CID_MA_TEN", "CID_MA_TEN"},
    {15, "CID_MA_VS_BG_P1_UE", "CID_MA_V4_BG_P1_EX"},
    {16, "CID_MA_VS_BG_P2_UE", "CID_MA_V4_BG_P2_EX"},
    {17, "CID_MA_VS_BG_P2_UE1", "CID_MA_V4_BG_P3_EX"},
    {18, "CID_MA_VS_BG_P2_UE2", "CID_MA_V4_BG_P4_EX"},
    {19, nullptr, "CID_MA_V4_BG_UE_EX"},
    {20, "CID_MA_CHR_NAME", "CID_MA_CHR_NAME"},
    {21, "CID_MA_CHR_NAME_VS", "CID_MA_CHR_NAME_VS"},
    {22, "CID_MA_NAKI_SEL", "CID_MA_NAKI_SEL_V4"},
    {23, "CID_MA_RITI_YAZI", "CID_MA_RITI_YAZI"},
    {24, "CID_MA_PUSH", "CID_MA_PUSH"},
    {25, "CID_MA_LV_KAZ", nullptr},
    {26, "CID_MA_STAT_NAME", nullptr},
    {27, "CID_MA_GAGE", nullptr},
    {28, "CID_MA_TALK_INFO", "CID_MA_TALK_INFO_P4"},
    {29, "CID_MA_MARK_PAI", "CID_MA_MARK_PAI"},
    {30, "CID_MA_DAME_PAI", "CID_MA_DAME_PAI"},
    {31, "CID_MA_MAHI", "CID_MA_MAHI"},
    {32, "CID_MA_SUB_ICON", "CID_MA_SUB_ICON"},
    {33, "CID_MA_CHR_WIN2", nullptr},
    {34, "CID_MA_CHR_WIN", nullptr},
    {35, "CID_BTL_DAMEGE_KAZ", nullptr},
    {36, "CID_BTL_DAMEGE_BG", nullptr},
    {37, "CID_BTL_DAMEGE_BG2", nullptr},
    {38, "CID_BTL_DAMEGE_KAISIN", nullptr},
    {39, "CID_BTL_DAMEGE_MISS", nullptr},
    {40, "CID_BTL_DAMEGE_TUKON", nullptr},
    {41, "CID_BTL_KAIFUKU_BG", nullptr},
    {42, "CID_BTL_KAIFUKU_ZENKAI", nullptr},
    {51, "CID_MA_AUTO_TUMO", "CID_MA_AUTO_TUMO"},
    {52, "CID_MA_CLVBAR_BG", nullptr},
    {53, "CID_MA_SD_BG", nullptr},
    {54, nullptr, "CID_MA_V4_TEN_KAZ"},
    {55, nullptr, "CID_MA_V4_TEN_BG_P1"},
    {56, nullptr, "CID_MA_V4_TEN_BG_P2"},
    {57, nullptr, "CID_MA_V4_TEN_BG_P3"},
    {58, nullptr, "CID_MA_V4_TEN_BG_P4"},
    {59, "CID_MA_MATI_WAKU", "CID_MA_MATI_WAKU"},
    {60, "CID_MA_MATI_KAZ", "CID_MA_MATI_KAZ"},
    {66, "CID_ICON_SKL28", nullptr},
    {67, "CID_ICON_SKL24", nullptr},
    {68, "CID_ICON_ST32", nullptr},
    {69, "CID_MA_PAI_YAMI", nullptr},
    {70, "CID_MA_PARTS", nullptr},
    {71, "CID_CARD_SD_B", nullptr},
};

// Shorthand for one layout record. Its arguments are not in the field order of lay_rec: size and
// priority come before the source, so that the many records without source or step can stop early.
// R(1233, 70, 24, 24, 33, 0, 264) is position 1233,70, size 24 by 24, priority 33, source 0,264
// and no step.
constexpr lay_rec R(int x, int y, int w = 0, int h = 0, int p = 0, int u = 0, int v = 0, int du = 0, int dv = 0)
{
    // Positional initialisation, so this order must follow the fields of lay_rec; all are int32_t,
    // and a swap would compile without complaint.
    return {x, y, u, v, w, h, du, dv, p};
}

// Rows: two seats 0, 1; four seats 0..3.
constexpr table_lay_row lay_rows[6] = {
    {{R(328, 616, 0, 0, 17), R(964, 616, 0, 0, 17), R(300, 616, 0, 0, 17), R(320, 536, 0, 0, 19),
      R(1024, 0, 306, 124, 30), R(1024, 0, 176, 128, 29), R(1024, 0, 176, 128, 32, 0, 0, 0, 200),
      R(1233, 70, 24, 24, 33, 0, 264), R(1217, 71, 16, 23, 33, 0, 0, 0, 24), R(1116, 5, 104, 18, 33, 0, 0, 0, 24),
      R(1183, 24, 32, 32, 33, 0, 0, 32, 0), R(1183, 110, 32, 32, 33, 0, 0, 32, 0), R(1165, 61, 64, 8, 35), {}, {}}},
    {{R(952, 16, 0, 0, 17), R(308, 16, 0, 0, 17), R(980, 16, 0, 0, 17), R(956, 180, 0, 0, 19),
      R(0, 0, 300, 100, 30), R(0, 0, 176, 128, 29), R(0, 0, 176, 128, 32, 0, 0, 0, 200),
      R(113, 70, 24, 24, 33, 0, 264), R(97, 71, 16, 23, 33, 0, 0, 0, 24), R(92, 5, 104, 18, 33, 0, 0, 0, 24),
      R(64, 24, 32, 32, 33, 0, 0, 32, 0), R(64, 110, 32, 32, 33, 0, 0, 32, 0), R(52, 61, 64, 8, 35), {}, {}}},
    {{R(445, 644, 0, 0, 17), R(855, 644, 0, 0, 17), R(381, 644, 0, 0, 17), R(520, 474, 0, 0, 19),
      R(366, 529, 144, 144, 30), R(366, 529, 144, 144, 31), R(366, 529, 144, 144, 32, 0, 0, 0, 200),
      R(502, 674, 24, 24, 33, 0, 264), R(490, 662, 12, 20, 33, 0, 0, 0, 24), R(366, 532, 104, 18, 33, 0, 0, 0, 24),
      R(370, 531, 20, 24, 33, 0, 0, 20, 0), R(488, 531, 20, 24, 33, 0, 0, 20, 0), R(441, 613, 64, 8, 35), {}, {}}},
    {{R(972, 580, 0, 0, 17), R(972, 198, 0, 0, 17), R(954, 646, 0, 0, 17), R(760, 462, 0, 0, 19),
      R(819, 481, 144, 144, 30), R(795, 505, 144, 144, 31), R(819, 481, 144, 144, 32, 0, 0, 0, 200),
      R(819, 481, 24, 24, 33, 0, 264), R(819, 481, 12, 20, 33, 0, 0, 0, 24), R(752, 536, 104, 18, 33, 0, 0, 0, 24),
      R(821, 599, 20, 24, 33, 0, 0, 20, 0), R(822, 483, 20, 24, 33, 0, 0, 20, 0), R(875, 514, 64, 8, 35), {}, {}}},
    {{R(805, 8, 0, 0, 17), R(396, 8, 0, 0, 17), R(899, 23, 0, 0, 17), R(736, 278, 0, 0, 19),
      R(746, 44, 144, 144, 30), R(746, 92, 144, 144, 31), R(746, 44, 144, 144, 32, 0, 0, 0, 200),
      R(746, 44, 24, 24, 33, 0, 264), R(746, 44, 12, 20, 33, 0, 0, 0, 24), R(726, 165, 104, 18, 33, 0, 0, 0, 24),
      R(866, 163, 20, 24, 33, 0, 0, 20, 0), R(748, 162, 20, 24, 33, 0, 0, 20, 0), R(751, 96, 64, 8, 35), {}, {}}},
    {{R(288, 150, 0, 0, 17), R(288, 550, 0, 0, 17), R(288, 62, 0, 0, 17), R(528, 246, 0, 0, 19),
      R(302, 92, 144, 144, 30), R(326, 116, 144, 144, 31), R(302, 92, 144, 144, 32, 0, 0, 0, 200),
      R(302, 92, 24, 24, 33, 0, 264), R(302, 92, 12, 20, 33, 0, 0, 0, 24), R(353, 164, 104, 18, 33, 0, 0, 0, 24),
      R(424, 94, 20, 24, 33, 0, 0, 20, 0), R(423, 212, 20, 24, 33, 0, 0, 20, 0), R(326, 195, 64, 8, 35), {}, {}}},
};

// The parameters of an atlas set: cell size, the start of each line
// (characters, bamboos, circles, honours) and the step along a line, cell 0,
// and the two strips with their size.
struct atlas_param {
    // Shared by the 34 tile faces and cell 0; the two strips and the side pieces bring their own
    // sizes.
    int w, h;
    // Source u, v of the first cell of each line. The first three lines hold nine kinds each, the
    // last only seven (28 to 34).
    int line[4][2];
    // Normally one of the two is zero. A negative step means the line starts at its right or
    // bottom end and runs backwards through the sheet.
    int du, dv;
    // In each set this lies one step past the seventh honour: for the first set 0 + 48 * 7 = 336
    // on the line at v 192.
    int back[2];
    // u, v, w, h of cell 35; s36 likewise gives cell 36.
    int s35[4];
    int s36[4];
};
// Rows are indexed by the ATLAS_ constants, so they must stay in the order of hai_atlas_no. The
// array size is fixed, so a dropped row would leave a zero-filled set at the end instead of
// failing to compile.
constexpr atlas_param atlas_params[HAI_ATLAS_SETS] = {
    {48, 64, {{0, 0}, {0, 64}, {0, 128}, {0, 192}}, 48, 0, {336, 192}, {384, 192, 48, 24}, {384, 232, 48, 24}},
    {48, 64, {{0, 280}, {0, 344}, {0, 408}, {0, 472}}, 48, 0, {336, 472}, {384, 512, 48, 24}, {384, 472, 48, 24}},
    {48, 64, {{912, 0}, {912, 64}, {912, 128}, {912, 192}}, -48, 0, {576, 192}, {528, 192, 48, 24}, {528, 232, 48, 24}},
    {48, 64, {{912, 472}, {912, 408}, {912, 344}, {912, 280}}, -48, 0, {576, 280}, {528, 280, 48, 24}, {528, 320, 48, 24}},
    {30, 40, {{0, 560}, {0, 600}, {0, 640}, {0, 680}}, 30, 0, {210, 680}, {240, 680, 30, 15}, {240, 705, 30, 15}},
    {30, 40, {{300, 560}, {300, 600}, {300, 640}, {300, 680}}, 30, 0, {510, 680}, {540, 680, 30, 15}, {540, 705, 30, 15}},
    {30, 40, {{840, 680}, {840, 640}, {840, 600}, {840, 560}}, -30, 0, {630, 560}, {600, 560, 30, 15}, {600, 585, 30, 15}},
    {40, 30, {{0, 976}, {40, 976}, {80, 976}, {120, 976}}, 0, -30, {120, 766}, {120, 736, 40, 15}, {120, 751, 40, 15}},
    {40, 30, {{320, 736}, {280, 736}, {240, 736}, {200, 736}}, 0, 30, {200, 946}, {200, 976, 40, 15}, {200, 991, 40, 15}},
    {24, 32, {{488, 736}, {488, 768}, {488, 800}, {488, 832}}, 24, 0, {656, 832}, {680, 832, 24, 12}, {680, 852, 24, 12}},
    {24, 32, {{680, 968}, {680, 936}, {680, 904}, {680, 872}}, -24, 0, {512, 872}, {488, 872, 24, 12}, {488, 892, 24, 12}},
    {32, 24, {{736, 952}, {768, 952}, {800, 952}, {832, 952}}, 0, -24, {832, 784}, {832, 760, 32, 12}, {832, 772, 32, 12}},
    {32, 24, {{968, 760}, {936, 760}, {904, 760}, {872, 760}}, 0, 24, {872, 928}, {872, 952, 32, 12}, {872, 964, 32, 12}},
};

// The side pieces 42..47 of sets E..I, and 40, 41 of H and I.
constexpr hai_cell side_pieces[6] = {{900, 646, 22, 40}, {900, 616, 22, 30}, {960, 545, 30, 15},
                                     {960, 560, 30, 40}, {960, 646, 22, 40}, {960, 616, 22, 30}};

// Expands the compact parameters into full cell rectangles. The constructor is constexpr and its
// one object is too, so the work is done while compiling and readers only index the result.
struct atlas_store {
    hai_atlas set[HAI_ATLAS_SETS];
    // The initial zeroing matters: cells that no step below writes, such as 37 to 39, stay empty
    // rectangles.
    constexpr atlas_store() : set{}
    {
        for (int s = 0; s < HAI_ATLAS_SETS; ++s) {
            const atlas_param& p = atlas_params[s];
            hai_atlas& a = set[s];
            // Kind 0 is left out here because its cell comes from the separate back position.
            for (int kind = 1; kind <= 34; ++kind) {
                const int line = (kind - 1) / 9;
                const int i = (kind - 1) % 9;
                a.cell[kind] = {p.line[line][0] + p.du * i, p.line[line][1] + p.dv * i, p.w, p.h};
            }
            a.cell[0] = {p.back[0], p.back[1], p.w, p.h};
            a.cell[35] = {p.s35[0], p.s35[1], p.s35[2], p.s35[3]};
            a.cell[36] = {p.s36[0], p.s36[1], p.s36[2], p.s36[3]};
            // The range test relies on ATLAS_E to ATLAS_I being consecutive enumerators. All five
            // sets get the same six rectangles, whatever their own cell size.
            if (s >= ATLAS_E && s <= ATLAS_I)
                for (int k = 0; k < 6; ++k)
                    a.cell[42 + k] = side_pieces[k];
        }
        // Cells 40 and 41 exist only in these two sets, each with its own source column (592 and
        // 792).
        set[ATLAS_H].cell[40] = {592, 1092, 17, 24};
        set[ATLAS_H].cell[41] = {592, 1116, 17, 32};
        set[ATLAS_I].cell[40] = {792, 1092, 17, 24};
        set[ATLAS_I].cell[41] = {792, 1116, 17, 32};
    }
};
// The getters hand out pointers into this object, which lasts for the whole program, so callers
// may keep them and must not free them.
constexpr atlas_store atlas_store_v;

// Computes the values of hai_cell_tbl, which is then spelled out from it element by element.
struct cell_tbl_store {
    uint8_t v[256];
    constexpr cell_tbl_store() : v{}
    {
        for (int c = 0; c < 256; ++c) {
            // The low six bits are the kind and the top two the copy, so codes 5, 69, 133 and 197
            // all give cell 5.
            const int kind = c & 63;
            if (kind <= 36)
                v[c] = static_cast<uint8_t>(kind);
            else if (c <= 47)
                v[c] = static_cast<uint8_t>(c);
            else
                v[c] = 0;
        }
    }
};
constexpr cell_tbl_store cell_tbl_v;

// hand, meld, river, riichi, open
constexpr int atlas_of[6][ATLAS_USES] = {
    {ATLAS_A, ATLAS_B, ATLAS_F, ATLAS_H, ATLAS_B}, {ATLAS_C, ATLAS_D, ATLAS_G, ATLAS_I, ATLAS_D},
    {ATLAS_E, ATLAS_F, ATLAS_J, ATLAS_L, ATLAS_F}, {ATLAS_H, ATLAS_H, ATLAS_L, ATLAS_K, ATLAS_H},
    {ATLAS_E, ATLAS_G, ATLAS_K, ATLAS_M, ATLAS_G}, {ATLAS_I, ATLAS_I, ATLAS_M, ATLAS_J, ATLAS_I},
};

// Turns a layout and screen position into the row number shared by lay_rows and atlas_of; both
// tables must keep the order two-seat rows, then four-seat rows.
int row_index(int layout, int pos)
{
    if (layout == 1 && pos >= 0 && pos < 2)
        return pos;
    // The four-seat rows follow the two two-seat ones, so position 3 is row 5.
    if (layout == 2 && pos >= 0 && pos < 4)
        return 2 + pos;
    // Callers must test for this before indexing.
    return -1;
}

}  // namespace

// A plain array cannot be initialised from another array, so the macros list the 256 elements: C8
// gives eight, C64 gives 64. The extern declaration in the header gives this const table external
// linkage.
const uint8_t hai_cell_tbl[256] = {
#define C8(b) cell_tbl_v.v[b], cell_tbl_v.v[b + 1], cell_tbl_v.v[b + 2], cell_tbl_v.v[b + 3], \
              cell_tbl_v.v[b + 4], cell_tbl_v.v[b + 5], cell_tbl_v.v[b + 6], cell_tbl_v.v[b + 7]
#define C64(b) C8(b), C8(b + 8), C8(b + 16), C8(b + 24), C8(b + 32), C8(b + 40), C8(b + 48), C8(b + 56)
    C64(0), C64(64), C64(128), C64(192)
#undef C64
#undef C8
};

const char* table_tex_label(int layout, int i)
{
    // Once this has passed, a layout that is not 1 must be 2, which the choice between the two
    // labels below relies on.
    if (i < 0 || i >= TABLE_TEX_MAX || (layout != 1 && layout != 2))
        return nullptr;
    for (const tex_label& t : tex_labels)
        if (t.index == i)
            return layout == 1 ? t.two : t.four;
    // Reached for indices in range that the list skips, such as 5, so they look the same to the
    // caller as null labels.
    return nullptr;
}

void lay_rec_put(spr_entry* sprite, tex_slot* tex, const lay_rec& rec, int n)
{
    if (!sprite)
        return;
    // n moves only the source, never the screen position. With the point digit record of the first
    // row (step 0,24) n = 3 reads from v = 72. n is not range-checked, so the caller keeps it
    // within the strip.
    spr_set(sprite, tex, rec.x, rec.y, rec.u + rec.du * n, rec.v + rec.dv * n, rec.w, rec.h, rec.priority);
    sprite->visible = 1;
}

const table_lay_row* table_lay_get(int layout, int pos)
{
    // The same row number serves table_atlas_get, so a position that has records also has atlas
    // sets.
    const int r = row_index(layout, pos);
    return r < 0 ? nullptr : &lay_rows[r];
}

const hai_atlas* hai_atlas_get(int i)
{
    return i >= 0 && i < HAI_ATLAS_SETS ? &atlas_store_v.set[i] : nullptr;
}

// Goes from position to row, from row and use to a set number, and from there to the set itself.
const hai_atlas* table_atlas_get(int layout, int pos, int use)
{
    const int r = row_index(layout, pos);
    // use is checked as well because it indexes the inner array; ATLAS_USES is the count, not a
    // valid use.
    if (r < 0 || use < 0 || use >= ATLAS_USES)
        return nullptr;
    // Layout 2, position 1 and ATLAS_USE_RIICHI give row 3, column 3, which is ATLAS_K.
    return &atlas_store_v.set[atlas_of[r][use]];
}
