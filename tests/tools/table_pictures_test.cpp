// The demo data set holds every picture and voice the match table asks for.
#include "tools/lib/table_pictures.h"

#include "flow/content.h"
#include "flow/demo_match.h"
#include "match/team_rec.h"
#include "table/chr_para.h"
#include "table/hud.h"
#include "table/serifu.h"
#include "table/table_lay.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/demo_canvas.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/present_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(TablePictures, EveryLabelTheTableAsksForIsInTheSet)
{
    const std::vector<std::string> list = demo_table_labels();
    const std::set<std::string> have(list.begin(), list.end());
    EXPECT_EQ(have.size(), list.size());  // each once
    std::vector<std::string> asked;
    for (int layout : {1, 2})
        for (int i = 0; i < TABLE_TEX_MAX; ++i)
            if (const char* l = table_tex_label(layout, i))
                asked.push_back(l);
    for (const char* l : {"CID_MA_RWAKU", "CID_MA_RNAME", "CID_MA_TALK_INFO3", "CID_MA_TALK_INFO2W", "CID_MA_HIT_AUTO",
                          "CID_MA_SERIFU_BG_P1", "CID_MA_SERIFU_BG_P2", "CID_MA_SERIFU_BG_P3", "CID_MA_SERIFU_BG_P4"})
        asked.push_back(l);
    for (int layout : {MJ_LAYOUT_TWO, MJ_LAYOUT_FOUR})
        for (int t = 0; t < TEAM_MAX; ++t) {
            int ids[4];
            const int n = demo_team_cast(layout, t, ids);
            for (int k = 0; k < n; ++k)
                for (const char* fmt : {"CID_CHR_STAND_B_%s", "CID_CHR_STAND_P4_%s", "CID_CHR_V4_FACE_S_%s",
                                        "CID_CHR_V4_FACE_EX_%s", "CID_CHR_BTL_P1_%s", "CID_CHR_BTL_P2_%s",
                                        "CID_CHR_S_FACE_%s", "CID_MJ_FACE_%s"}) {
                    char label[64];
                    std::snprintf(label, sizeof label, fmt, chr_code_get(ids[k]));
                    asked.push_back(label);
                }
        }
    for (const std::string& l : asked)
        EXPECT_TRUE(have.count(l)) << l;
}

TEST(TablePictures, EveryBuiltInLineHasItsVoice)
{
    std::vector<arc_item> voices;
    demo_table_voices(voices);
    std::set<std::string> have;
    std::set<size_t> lengths;
    for (const arc_item& v : voices) {
        have.insert(v.label);
        lengths.insert(v.data.size());
    }
    EXPECT_GT(lengths.size(), 10u);  // clips of differing lengths
    int lines = 0;
    for (int id = 0; id < CHR_ID_COUNT; ++id)
        for (int type = 0; type < SERIFU_TYPES; ++type)
            if (const char* line = serifu_line_get(id, type)) {
                ++lines;
                const char* v = std::strstr(line, "[V");
                ASSERT_NE(v, nullptr) << line;
                std::string label(v + 2);
                EXPECT_TRUE(have.count(label.substr(0, label.find(']')))) << label;
            }
    EXPECT_GT(lines, 0);
}

TEST(TablePictures, TheTileSheetHoldsEveryAtlasCell)
{
    const image_rgba sheet = demo_table_picture("CID_MA_PAI_FULL");
    ASSERT_EQ(sheet.w, 1024u);
    ASSERT_EQ(sheet.h, 1152u);
    for (int s = 0; s < HAI_ATLAS_SETS; ++s)
        for (int c = 0; c < HAI_ATLAS_CELLS; ++c) {
            const hai_cell& k = hai_atlas_get(s)->cell[c];
            if (k.w == 0)
                continue;
            // Every used cell is painted (its top-left pixel is opaque).
            const size_t at = (size_t(k.v) * sheet.w + k.u) * 4;
            EXPECT_EQ(sheet.rgba[at + 3], 255) << s << " " << c;
        }
    const image_rgba names = demo_table_picture("CID_MA_CHR_NAME");
    EXPECT_GE(names.h, uint32_t(24 * 40 + 23));
}

// The table reads a seat's name plate at (0, 20 c), 160 x 20, and the score
// panel's name at (256, 24 c), 168 x 23 (c the character id): both cells of
// every character of the demo cast hold its plate, from their first line to
// their last, and no cell runs into the next id's.
TEST(DemoTablePictures, NamePlatesStandWhereTheTableReadsThem)
{
    const image_rgba names = demo_table_picture("CID_MA_CHR_NAME");
    auto argb = [&](int x, int y) {
        const uint8_t* p = &names.rgba[(size_t(y) * names.w + x) * 4];
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const struct {
        int x, pitch, w, h;
        uint32_t colour;
    } sheets[] = {{0, 20, 160, 20, 0xff406080u}, {256, 24, 168, 23, 0xff204060u}};
    for (int id : {1, 3, 16, 28, 34, 37, 38, 39, 40}) {
        for (const auto& s : sheets) {
            SCOPED_TRACE(std::to_string(id) + " at x " + std::to_string(s.x));
            const int y = s.pitch * id;
            ASSERT_LE(y + s.h, int(names.h));
            EXPECT_EQ(argb(s.x + 1, y), s.colour) << "the cell's first line";
            EXPECT_EQ(argb(s.x + 1, y + s.h - 1), s.colour) << "the cell's last line";
            EXPECT_EQ(argb(s.x + s.w - 1, y + s.h - 1), s.colour) << "the cell's last column";
        }
    }
}

}  // namespace

// The member tags (72 x 62 at (96 k, 320) and (96 k, 384) of the parts
// sheet): the panel lays up to five card pips a row over a tag, three rows
// from (4, 4), 12 dots a pip, so the place's word stands right of the fifth
// pip. Each place has its own word and reads the same on both sides (the
// seat's fourth cell is also the hero's, wherever the hero stands).
TEST(DemoTablePictures, MemberTagsNameTheirPlaceClearOfFiveCardPips)
{
    const image_rgba parts = demo_table_picture("CID_MA_PARTS");
    ASSERT_GE(parts.h, 448u);
    auto at = [&](uint32_t x, uint32_t y) { return &parts.rgba[(size_t(y) * parts.w + x) * 4]; };
    // the columns a pip (11 x 17 from (16 r, 256)) inks
    uint32_t pip_w = 0;
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t y = 256; y < 273; ++y)
            for (uint32_t x = 0; x < 11; ++x)
                if (at(16 * r + x, y)[3] != 0)
                    pip_w = std::max(pip_w, x + 1);
    ASSERT_GT(pip_w, 4u) << "the pips are no pips";
    const uint32_t fifth_pip_end = 4 + 4 * 12 + pip_w;
    std::vector<uint8_t> word[2][4];  // the white dots of each tag
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 4; ++k) {
            const uint32_t x0 = 96 * k, y0 = 320 + 64 * side;
            int ink = 0;
            for (uint32_t y = y0 + 1; y < y0 + 61; ++y)
                for (uint32_t x = x0 + 1; x < x0 + 71; ++x) {
                    const uint8_t* p = at(x, y);
                    const bool white = p[0] == 0xff && p[1] == 0xff && p[2] == 0xff && p[3] == 0xff;
                    word[side][k].push_back(white);
                    if (white) {
                        ++ink;
                        EXPECT_GE(x, x0 + fifth_pip_end) << "tag " << side << "/" << k << " writes under the pips";
                    }
                }
            EXPECT_GT(ink, 20) << "tag " << side << "/" << k << " has no word";
        }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(word[0][k], word[1][k]) << "place " << k << " reads differently on the two sides";
        for (int j = 0; j < k; ++j)
            EXPECT_NE(word[0][j], word[0][k]) << "places " << j << " and " << k << " share a word";
    }
}

// The four-seat table's own pictures leave clear what the table lays over
// them or what lies under them: the score panel's face (224 x 160 over the
// panel at (13, y)) keeps off the name plate at (60, 4), the rank badge at
// (154, 50) and the point rows from y 120; the seat panels, which the table
// turns and moves off the seat's frame over its river, are clear; the turn
// column's slices under the turn seat's figure and name carry no words.
TEST(DemoTablePictures, FourSeatPicturesKeepClearOfWhatTheTableLaysOverThem)
{
    struct box {
        uint32_t x0, y0, x1, y1;
    };
    auto clear_in = [](const image_rgba& g, const box& b) {
        for (uint32_t y = b.y0; y < b.y1 && y < g.h; ++y)
            for (uint32_t x = b.x0; x < b.x1 && x < g.w; ++x)
                if (g.rgba[(size_t(y) * g.w + x) * 4 + 3] != 0)
                    return false;
        return true;
    };
    const box plate{60, 4, 224, 27}, badge{154, 50, 217, 108}, points{0, 120, 224, 160}, all{0, 0, 1000, 1000};
    for (int id : demo_picture_cast()) {
        char label[64];
        std::snprintf(label, sizeof label, "CID_CHR_V4_FACE_EX_%s", chr_code_get(id));
        const image_rgba face = demo_table_picture(label);
        ASSERT_EQ(face.w, 224u) << label;
        EXPECT_TRUE(clear_in(face, plate)) << label << " lies under the name plate";
        EXPECT_TRUE(clear_in(face, badge)) << label << " lies under the rank badge";
        EXPECT_TRUE(clear_in(face, points)) << label << " lies under the points";
        EXPECT_FALSE(clear_in(face, all)) << label << " shows no one";
    }
    for (const char* label : {"CID_MA_V4_BG_P1_EX", "CID_MA_V4_BG_P2_EX", "CID_MA_V4_BG_P3_EX", "CID_MA_V4_BG_P4_EX"})
        EXPECT_TRUE(clear_in(demo_table_picture(label), all)) << label << " covers the river it is moved over";
    const image_rgba naka = demo_table_picture("CID_MA_BG_V4_NAKA");
    ASSERT_EQ(naka.w, 1000u);
    for (uint32_t s = 0; s < 4; ++s) {
        const uint8_t* ground = &naka.rgba[(size_t(20) * naka.w + 250 * s + 20) * 4];
        int marked = 0;
        for (uint32_t y = 10; y + 10 < naka.h; ++y)
            for (uint32_t x = 250 * s + 10; x < 250 * s + 240; ++x)
                marked += std::memcmp(&naka.rgba[(size_t(y) * naka.w + x) * 4], ground, 4) != 0;
        EXPECT_EQ(marked, 0) << "the turn column's slice " << s << " carries marks";
    }
}

// The remaining-tile counter: a frame (56 x 56) under a caption (48 x 48,
// 16 dots in, its last 8 columns past the frame) whose digits stand 18 (two
// seats) or 24 (four seats) dots down it, 20 wide: the caption's word keeps
// above the digits, its unit right of them, both inside the frame, and the
// frame carries nothing of its own.
TEST(DemoTablePictures, TheRemainingTileCounterSaysWhatItCountsAboveItsDigits)
{
    const image_rgba name = demo_table_picture("CID_MA_NOKORI_NAME");
    ASSERT_EQ(name.w, 48u);
    int above = 0, under = 0;
    for (uint32_t y = 0; y < name.h; ++y)
        for (uint32_t x = 0; x < name.w; ++x)
            if (name.rgba[(size_t(y) * name.w + x) * 4 + 3] != 0 && !(x >= 24 && x < 40 && y >= 18 && y < 42))
                ++(y < 18 && x < 40 ? above : under);  // (the unit stands right of the digits)
    EXPECT_GT(above, 20) << "the caption says nothing";
    EXPECT_EQ(under, 0) << "the caption runs into the digits or past the frame";
    for (const char* label : {"CID_MA_NOKORI_BG", "CID_MA_NOKORI_BG_VS"}) {
        const image_rgba frame = demo_table_picture(label);
        ASSERT_EQ(frame.w, 56u) << label;
        const uint8_t* ground = &frame.rgba[(size_t(4) * frame.w + 4) * 4];
        int marked = 0;
        for (uint32_t y = 4; y < 52; ++y)
            for (uint32_t x = 4; x < 52; ++x)
                marked += std::memcmp(&frame.rgba[(size_t(y) * frame.w + x) * 4], ground, 4) != 0;
        EXPECT_EQ(marked, 0) << label << " carries marks under the counter";
    }
}

// The count of tiles left (two 10 x 16 digits over CID_MA_NOKORI_NAME at
// (0, 18) at two seats and (0, 24) at four): the plate names the count
// above and right of the digits and leaves them their ground.
TEST(DemoTablePictures, TheTilesLeftCountIsNamedClearOfItsDigits)
{
    const image_rgba name = demo_table_picture("CID_MA_NOKORI_NAME");
    ASSERT_EQ(name.w, 48u);
    ASSERT_EQ(name.h, 48u);
    int above = 0, right = 0;
    for (uint32_t y = 1; y < 47; ++y)
        for (uint32_t x = 1; x < 47; ++x) {
            const uint8_t* p = &name.rgba[(size_t(y) * name.w + x) * 4];
            if (p[0] < 0x80)
                continue;  // the ground
            EXPECT_FALSE(x < 26 && y >= 18 && y < 40) << "a word under the digits at " << x << ", " << y;
            above += y < 18 ? 1 : 0;
            right += x >= 26 && y >= 18 ? 1 : 0;
        }
    EXPECT_GT(above, 20) << "no word above the digits";
    EXPECT_GT(right, 10) << "no unit right of the digits";
}

// The two-seat table shows each team's gauge as bare digits beside its
// points: the ground names it just above where the digits stand (wherever
// the table puts them) and leaves the digits' own cells plain; the
// four-seat ground, which shows no gauge, names none.
TEST(DemoTablePictures, TheTwoSeatGroundNamesTheTeamGaugeAboveItsDigits)
{
    const image_rgba two = demo_table_picture("CID_MA_BG_SITA"), four = demo_table_picture("CID_MA_BG_V4_SITA");
    ASSERT_EQ(two.w, 1280u);
    ASSERT_EQ(four.w, 1280u);
    auto marks = [](const image_rgba& g, int x0, int y0, int x1, int y1) {
        const uint8_t* ground = &g.rgba[(size_t(30) * g.w + 640) * 4];
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += std::memcmp(&g.rgba[(size_t(y) * g.w + x) * 4], ground, 4) != 0;
        return n;
    };
    for (int pos : {0, 1}) {
        SCOPED_TRACE(pos);
        para_gauge_place g{};
        ASSERT_TRUE(para_gauge_at(pos, g));
        const int right = g.x + g.step + g.w;  // the units digit's end
        EXPECT_EQ(marks(two, g.x, g.y, right, g.y + g.h), 0) << "the digits' cells carry marks";
        EXPECT_GT(marks(two, g.x - 8, g.y - 20, right + 8, g.y), 60) << "nothing names the digits";
        EXPECT_EQ(marks(four, g.x - 8, g.y - 20, right + 8, g.y), 0) << "the four-seat ground names a gauge";
    }
    para_gauge_place none{};
    EXPECT_FALSE(para_gauge_at(2, none));
}

// The riichi and honba counters (a stick, a times sign and two digits) and
// the dora stacks are laid by the head-up display over the table's ground:
// the ground names each beside it, in room nothing else takes (two seats:
// right of the digits and above the stacks; four seats: between the digits
// and the right river, and in the gap left of the stacks), never
// under the cells the display lays.
TEST(DemoTablePictures, TheGroundNamesTheStickCountersAndTheDoraStacksBesideThem)
{
    const hai_atlas* tiles = hai_atlas_get(ATLAS_F);
    ASSERT_NE(tiles, nullptr);
    const int stacks_w = HUD_DORA_STACKS * tiles->cell[35].w, stack_h = 3 * tiles->cell[35].h;
    const struct {
        int layout;
        const char* ground;
    } cases[] = {{1, "CID_MA_BG_SITA"}, {2, "CID_MA_BG_V4_SITA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        const image_rgba g = demo_table_picture(c.ground);
        ASSERT_EQ(g.w, 1280u);
        const uint8_t* plain = &g.rgba[(size_t(30) * g.w + 640) * 4];
        auto marks = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = std::max(y0, 0); y < y1 && y < int(g.h); ++y)
                for (int x = std::max(x0, 0); x < x1 && x < int(g.w); ++x)
                    n += std::memcmp(&g.rgba[(size_t(y) * g.w + x) * 4], plain, 4) != 0;
            return n;
        };
        const lay_rec* r = hud_lay_get(c.layout);
        ASSERT_NE(r, nullptr);
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(marks(r[k].x, r[k].y, r[k].x + r[k].w, r[k].y + r[k].h), 0) << "under counter cell " << k;
        const int top = r[0].y - 10;  // raised while the ura-dora shows
        EXPECT_EQ(marks(r[0].x, top, r[0].x + stacks_w, r[0].y + stack_h), 0) << "under the dora stacks";
        // each counter's row, from its digits' end
        const int right = c.layout == 1 ? r[3].x + 110 : table_lay_get(MJ_LAYOUT_FOUR, 1)->rec[LAY_RIVER].x;
        for (int row : {3, 7}) {
            const int end = r[row].x + r[row].w;
            EXPECT_GT(marks(end, r[row].y, right, r[row].y + r[row].h), 25) << "counter row " << row << " unnamed";
            EXPECT_EQ(marks(right, r[row].y, right + 40, r[row].y + r[row].h), 0) << "past the room, row " << row;
        }
        if (c.layout == 1) {
            EXPECT_GT(marks(r[0].x, top - 22, r[0].x + stacks_w, top), 100) << "the stacks unnamed";
        } else {
            // the left river's tiles end 22 dots left of the stacks
            EXPECT_GT(marks(r[0].x - 20, r[0].y, r[0].x, r[0].y + stack_h), 100) << "the stacks unnamed";
            EXPECT_EQ(marks(r[0].x - 60, top, r[0].x - 20, r[0].y + stack_h), 0) << "under the left river";
        }
    }
}

// The round-name plates: at an exhaustive draw of the four-seat table each
// seat's plate (ノーテン or テンパイ) stands where the table puts it, two of
// them in the rows of the table's own 流局 plate. What the frame and the
// cells show of the plate keeps clear of the table's plate at every seat
// place, and every name shows whole in it.
TEST(DemoTablePictures, TheSeatsRoundPlatesKeepClearOfTheTablesOwn)
{
    const image_rgba frame = demo_table_picture("CID_MA_RWAKU"), cells = demo_table_picture("CID_MA_RNAME");
    ASSERT_EQ(frame.w, uint32_t(RNAME_FRAME_W));
    ASSERT_EQ(frame.h, uint32_t(RNAME_FRAME_H));
    // the columns of the frame's place the plate inks: the frame's and the
    // cells' (laid RNAME_CELL_IN in)
    int lo = RNAME_FRAME_W, hi = -1;
    auto ink = [&](int x) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    for (uint32_t y = 0; y < frame.h; ++y)
        for (uint32_t x = 0; x < frame.w; ++x)
            if (frame.rgba[(size_t(y) * frame.w + x) * 4 + 3] != 0)
                ink(int(x));
    const struct {
        int n;
        const char* name;
    } names[] = {{0, "ノーテン"}, {1, "テンパイ"}, {11, "流局"}, {14, "東一局"}, {6, "オーラス"}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        const int u = RNAME_CELL_W * (c.n / 14), v = RNAME_CELL_H * (c.n % 14);
        int white = 0;
        for (int y = v; y < v + RNAME_CELL_H; ++y)
            for (int x = u; x < u + RNAME_CELL_W; ++x) {
                const uint8_t* p = &cells.rgba[(size_t(y) * cells.w + x) * 4];
                if (p[3] != 0)
                    ink(x - u + RNAME_CELL_IN);
                white += p[0] == 0xff && p[1] == 0xff && p[2] == 0xff && p[3] == 0xff;
            }
        EXPECT_GT(white, 100) << "the cell shows no name";
    }
    ASSERT_GE(hi, lo) << "the plate shows nothing";
    for (int layout : {1, 2})
        for (int pos = 0; pos < (layout == 2 ? 4 : 2); ++pos) {
            SCOPED_TRACE(std::to_string(layout) + "/" + std::to_string(pos));
            int x = 0, y = 0;
            rname_seat_place(layout, pos, x, y);
            const bool rows_meet = y < RNAME_Y + RNAME_FRAME_H && RNAME_Y < y + RNAME_FRAME_H;
            const bool columns_meet = x + lo <= RNAME_X + hi && RNAME_X + lo <= x + hi;
            EXPECT_FALSE(rows_meet && columns_meet) << "the seat's plate lies over the table's";
        }
}

// The card button of the two-seat table (CID_MA_HIT_AUTO, 100 x 100) stands
// at the place of its plate (the parts sheet's 100 x 100 at (384, 288)).
// The table shows it blackened (tinted black) while no card can be used,
// hides it while one can, and shows it as painted under the pointer: in
// each of these states its word reads dark on light, and the blackened
// button looks dimmer than the plate, the lit one brighter.
TEST(DemoTablePictures, TheCardButtonReadsInEveryStateTheTableShowsIt)
{
    const image_rgba parts = demo_table_picture("CID_MA_PARTS"), button = demo_table_picture("CID_MA_HIT_AUTO");
    ASSERT_EQ(button.w, 100u);
    ASSERT_EQ(button.h, 100u);
    auto luma = [](const float c[3]) { return 0.30f * c[0] + 0.59f * c[1] + 0.11f * c[2]; };
    // the plate's inner dots: ink (the word) and ground, by the plate alone
    struct dot {
        float plate[3];
        bool ink;
    };
    std::vector<dot> dots;
    for (uint32_t y = 6; y < 94; ++y)
        for (uint32_t x = 6; x < 94; ++x) {
            const uint8_t* p = &parts.rgba[(size_t(288 + y) * parts.w + 384 + x) * 4];
            ASSERT_EQ(p[3], 255) << "the plate is see-through at " << x << ", " << y;
            dot d{{float(p[0]), float(p[1]), float(p[2])}, false};
            d.ink = luma(d.plate) < 128;
            dots.push_back(d);
        }
    enum { BLACKENED, HIDDEN, LIT };
    float ground_luma[3] = {};
    for (int state : {BLACKENED, HIDDEN, LIT}) {
        SCOPED_TRACE(state);
        double sum[2] = {}, n[2] = {};
        int dark_ground = 0;
        size_t k = 0;
        for (uint32_t y = 6; y < 94; ++y)
            for (uint32_t x = 6; x < 94; ++x, ++k) {
                const dot& d = dots[k];
                float c[3] = {d.plate[0], d.plate[1], d.plate[2]};
                if (state != HIDDEN) {
                    const uint8_t* b = &button.rgba[(size_t(y) * button.w + x) * 4];
                    const float a = b[3] / 255.0f;
                    for (int i = 0; i < 3; ++i)
                        c[i] = (state == BLACKENED ? 0.0f : float(b[i])) * a + c[i] * (1 - a);
                }
                sum[d.ink] += luma(c);
                ++n[d.ink];
                dark_ground += !d.ink && luma(c) < 60;
            }
        ASSERT_GT(n[1], 150) << "the plate names nothing";
        const double ink = sum[1] / n[1], ground = sum[0] / n[0];
        EXPECT_GT(ground - ink, 70) << "the word does not stand out";
        EXPECT_LT(dark_ground, int(n[0] / 50)) << "the button's word lies off the plate's";
        ground_luma[state] = float(ground);
    }
    EXPECT_LT(ground_luma[BLACKENED], ground_luma[HIDDEN] - 40) << "blackened, the button does not look off";
    EXPECT_GT(ground_luma[LIT], ground_luma[HIDDEN] + 5) << "lit, the button does not light";
}

// A member panel lays a waiting skill's wait mark and its turns (the parts
// sheet's (80, 160) mark and (80, 16 d) digits) over the middle of the
// skill's スキル icon: both are opaque, so the digit does not mix with the
// icon's word, and the mark says 待 rather than drawing a bar.
TEST(DemoTablePictures, APanelsWaitMarkAndTurnsHideTheIconUnderThem)
{
    const image_rgba parts = demo_table_picture("CID_MA_PARTS");
    auto cell = [&](int x, int y, int w, int h, int& white) {
        int opaque = 0;
        white = 0;
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c) {
                const uint8_t* p = &parts.rgba[(size_t(r) * parts.w + c) * 4];
                opaque += p[3] == 255;
                white += p[0] > 200 && p[1] > 200 && p[2] > 200 && p[3] == 255;
            }
        return opaque == w * h;
    };
    int white = 0;
    for (int d = 0; d < 10; ++d) {
        EXPECT_TRUE(cell(80, 16 * d, 12, 15, white)) << "digit " << d << " lets the icon show through";
        EXPECT_GT(white, 6) << "digit " << d;
    }
    EXPECT_TRUE(cell(80 + 1, 160 + 1, 18, 13, white)) << "the wait mark lets the icon show through";
    EXPECT_GT(white, 30) << "the wait mark says nothing";
}

// The parts sheet's skill icons (eight kinds in three sizes: the member
// panels' 32 and 40 dot icons, the windows' 20 dot ones) carry one mark for
// every kind, told apart by colour: a kind's number beside a skill's name
// read as a count. The riichi seat's automatic discard switch (24 x 82
// cells of CID_MA_AUTO_TUMO: off, off hovered, on, on hovered) names itself
// above its state in every cell, and on and off read differently.
TEST(DemoTablePictures, SkillIconsAndTheAutoDiscardSwitchSayWhatTheyAre)
{
    const image_rgba parts = demo_table_picture("CID_MA_PARTS");
    auto white_mask = [](const image_rgba& im, int x, int y, int w, int h) {
        std::vector<bool> m;
        int n = 0;
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c) {
                const uint8_t* p = &im.rgba[(size_t(r) * im.w + c) * 4];
                m.push_back(p[0] == 0xff && p[1] == 0xff && p[2] == 0xff && p[3] == 0xff);
                n += m.back();
            }
        return std::make_pair(m, n);
    };
    const struct {
        int x, y, size, step;  // the first icon's box and the step down to the next kind
    } icons[] = {{162, 2, 28, 32}, {194, 2, 28, 32}, {227, 3, 34, 40}, {267, 3, 34, 40},
                 {322, 2, 16, 24}, {354, 2, 16, 24}, {386, 2, 16, 24}, {418, 2, 16, 24}};
    for (const auto& c : icons) {
        SCOPED_TRACE(std::to_string(c.x));
        const auto first = white_mask(parts, c.x + 2, c.y + 2, c.size - 4, c.size - 4);
        EXPECT_GT(first.second, 10) << "the icon carries no mark";
        std::set<uint32_t> colours;
        for (int k = 0; k < 8; ++k) {
            const int y = c.y + c.step * k;
            EXPECT_EQ(white_mask(parts, c.x + 2, y + 2, c.size - 4, c.size - 4).first, first.first)
                << "kind " << k << " carries another mark";
            const uint8_t* p = &parts.rgba[(size_t(y + 1) * parts.w + c.x + 1) * 4];
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
        EXPECT_EQ(colours.size(), 8u) << "kinds share a colour";
    }
    const image_rgba sw = demo_table_picture("CID_MA_AUTO_TUMO");
    ASSERT_GE(sw.w, 120u);
    ASSERT_GE(sw.h, 82u);
    std::vector<bool> name, state[4];
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const auto top = white_mask(sw, 32 * c + 1, 2, 22, 48), low = white_mask(sw, 32 * c + 1, 52, 22, 28);
        EXPECT_GT(top.second, 20) << "the switch does not name itself";
        EXPECT_GT(low.second, 10) << "the switch shows no state";
        if (c == 0)
            name = top.first;
        EXPECT_EQ(top.first, name) << "the cells name the switch differently";
        state[c] = low.first;
    }
    EXPECT_EQ(state[0], state[1]);
    EXPECT_EQ(state[2], state[3]);
    EXPECT_NE(state[0], state[2]) << "on and off read alike";
}

// A two-seat member panel lays its picture (CID_CHR_BTL_P1/P2, 128 x 128)
// at (X0 - 32 | X0 + 146, Y0 - 34) and the member's status lines (the
// 12-dot font, red or light blue, 12 dots a line) from (X0 + 30 | X0 + 207,
// Y0 + 8): over the picture from row 42, x 61 on. The next member's picture
// covers it from row 85. Between, the picture is a plain dark ground, so a
// status such as 毒 reads; the name stands above it.
TEST(DemoTablePictures, MemberPicturesLeaveTheirStatusLinesAPlainDarkGround)
{
    for (int id : {40, 3, 16}) {
        for (const char* fmt : {"CID_CHR_BTL_P1_%s", "CID_CHR_BTL_P2_%s"}) {
            char label[64];
            std::snprintf(label, sizeof label, fmt, chr_code_get(id));
            SCOPED_TRACE(label);
            const image_rgba pic = demo_table_picture(label);
            ASSERT_EQ(pic.w, 128u);
            ASSERT_EQ(pic.h, 128u);
            auto px = [&](uint32_t x, uint32_t y) { return &pic.rgba[(size_t(y) * pic.w + x) * 4]; };
            const uint8_t* ground = px(100, 60);
            EXPECT_LT(std::max({ground[0], ground[1], ground[2]}), 100) << "the lines' ground is not dark";
            int off = 0;
            for (uint32_t y = 42; y < 85; ++y)
                for (uint32_t x = 61; x < 126; ++x)
                    off += std::memcmp(px(x, y), ground, 4) != 0;
            EXPECT_EQ(off, 0) << "marks under the status lines";
            int name = 0;
            for (uint32_t y = 2; y < 40; ++y)
                for (uint32_t x = 2; x < 126; ++x) {
                    const uint8_t* p = px(x, y);
                    name += p[0] > 230 && p[1] > 230 && p[2] > 230;
                }
            EXPECT_GT(name, 60) << "no name above the lines";
        }
    }
}

// The pictures that stand for a character at the table show its name, not
// a number: the near seat's charge log cuts each card's 41 x 61 cell of
// CID_CARD_SD_B where para_card_face_cell says, and the win's bond panel
// shows CID_CHR_KZN_MJ_<code> (52 x 64); each has the character's name
// written down it, for every character of the demo cast.
TEST(DemoTablePictures, EachCharactersCardShowsItsName)
{
    const image_rgba sheet = demo_table_picture("CID_CARD_SD_B");
    for (int id : demo_picture_cast()) {
        int u = 0, v = 0;
        ASSERT_TRUE(para_card_face_cell(id, u, v)) << id;
        const image_rgba bond = demo_present_picture(std::string("CID_CHR_KZN_MJ_") + chr_code_get(id));
        const struct {
            const char* what;
            const image_rgba& im;
            int u, v, w, h;
        } cases[] = {{"charge card", sheet, u, v, 41, 61}, {"bond panel", bond, 0, 0, 52, 64}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(id));
            ASSERT_LE(uint32_t(c.u + c.w), c.im.w);
            ASSERT_LE(uint32_t(c.v + c.h), c.im.h);
            demo_canvas want(c.w, c.h);
            want.fill(0, 0, c.w, c.h, 0xff000000u);
            want.text_down(pic_chr_label(id), 2, 3, c.w - 4, c.h - 6, 18, 0xffffffffu);
            const image_rgba w = want.rgba();
            auto white = [](const uint8_t* p) { return p[0] == 0xff && p[1] == 0xff && p[2] == 0xff; };
            int ink = 0, differ = 0;
            for (int y = 1; y < c.h - 1; ++y)
                for (int x = 1; x < c.w - 1; ++x) {
                    const bool got = white(&c.im.rgba[(size_t(c.v + y) * c.im.w + c.u + x) * 4]);
                    const bool wanted = white(&w.rgba[(size_t(y) * c.w + x) * 4]);
                    ink += wanted;
                    differ += got != wanted;
                }
            EXPECT_GT(ink, 20);
            EXPECT_EQ(differ, 0) << "it does not read " << pic_chr_label(id);
        }
    }
}

namespace {

// The dots a box of a picture shows in pure white (the colour every demo
// name is written in, which no ground under it uses).
std::vector<bool> white_in(const image_rgba& im, int x, int y, int w, int h)
{
    std::vector<bool> out;
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c) {
            const uint8_t* p = &im.rgba[(size_t(r) * im.w + c) * 4];
            out.push_back(p[0] == 0xff && p[1] == 0xff && p[2] == 0xff && p[3] == 0xff);
        }
    return out;
}

// The same box with only `word` written in it, on a black ground.
std::vector<bool> word_in(const char* word, int pw, int ph, int x, int y, int w, int h)
{
    demo_canvas c(pw, ph);
    c.fill(0, 0, pw, ph, 0xff000000u);
    c.text_in(word, x, y, w, h, 0xffffffffu);
    return white_in(c.rgba(), x, y, w, h);
}

// The hero is named by the player after the pictures are built, so the
// table's pictures of the hero (its name plates at both layouts and the
// two-seat battle pictures of a member) say "あなた", never the stand-in
// name the game falls back to when no name was typed.
TEST(DemoTablePictures, TheHerosPlatesAndPicturesSayYouNotTheStandInName)
{
    const image_rgba names = demo_table_picture("CID_MA_CHR_NAME");
    ASSERT_GT(names.w, 0u);
    struct box_case {
        std::string label;
        int id, x, y, w, h;
    };
    std::vector<box_case> cases;
    for (int id : {40, 39}) {
        cases.push_back({"CID_MA_CHR_NAME", id, 0, 20 * id, 160, 20});
        cases.push_back({"CID_MA_CHR_NAME", id, 256, 24 * id, 168, 23});
        for (const char* family : {"CID_CHR_BTL_P1_", "CID_CHR_BTL_P2_"})
            cases.push_back({family + std::string(chr_code_get(id)), id, 0, 3, 128, 34});  // above the status lines
    }
    for (const box_case& k : cases) {
        SCOPED_TRACE(k.label + " of " + std::to_string(k.id));
        const image_rgba im = k.label == "CID_MA_CHR_NAME" ? names : demo_table_picture(k.label);
        ASSERT_GT(im.w, 0u);
        const int pw = int(im.w), ph = int(im.h);
        const int x = k.x, w = k.w, h = k.h, y = k.y;
        ASSERT_LE(y + h, ph);
        ASSERT_LE(x + w, pw);
        const std::vector<bool> seen = white_in(im, x, y, w, h);
        EXPECT_EQ(seen, word_in("あなた", pw, ph, x, y, w, h)) << "the box does not read あなた";
        EXPECT_NE(seen, word_in(chr_name_tbl[40], pw, ph, x, y, w, h)) << "the box reads the stand-in name";
    }
}

}  // namespace

// The four-seat score panel writes 「トップとの差」 and then the difference
// with its unit cell after the digits: each unit is a point count, so both
// rows end in 点 and the difference row never reads 「差 … 差」.
TEST(DemoTablePictures, TheFourSeatScoreRowsEndInPoints)
{
    const image_rgba kaz = demo_table_picture("CID_MA_V4_TEN_KAZ");
    ASSERT_GT(kaz.w, 0u);
    const int pw = int(kaz.w), ph = int(kaz.h);
    const struct {
        const char* row;
        int x, y, size;
    } units[] = {{"points", 32, 220, 18}, {"difference to the top", 0, 220, 16}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.row);
        const std::vector<bool> seen = white_in(kaz, u.x, u.y, u.size, u.size);
        EXPECT_EQ(seen, word_in("点", pw, ph, u.x, u.y, u.size, u.size)) << "the unit does not read 点";
        EXPECT_NE(seen, word_in("差", pw, ph, u.x, u.y, u.size, u.size));
    }
    // The caption is laid on the panel's last 20 rows, whose bottom rows
    // the panel's rims take (rows 156 and 159 of the 160): it keeps to the
    // rows above them.
    EXPECT_EQ(white_in(kaz, 128, 1, 96, 14), word_in("トップとの差", pw, ph, 128, 1, 96, 14));
    int on_rim = 0;
    for (uint32_t y = 15; y < 20; ++y)
        for (uint32_t x = 128; x < 224; ++x)
            on_rim += kaz.rgba[(size_t(y) * kaz.w + x) * 4 + 3] != 0 ? 1 : 0;
    EXPECT_EQ(on_rim, 0) << "the caption runs onto the panel's rim";
}
