// Bitmap fonts: glyph maps from character lists, the page order, missing
// sheets and lists, the map's row and column limits and the full-width
// digit texts.
#include "app/vg_font.h"

#include "font_fixture.h"
#include "platform/window_proc.h"

#include <climits>
#include <cstring>

using VgFontTest = FontFixture;

TEST_F(VgFontTest, GlyphsComeFromTheFirstPageThatHasThem)
{
    struct row {
        const char* ch;
        int found, x, y;
        int page;  // 0 A, 1 B
    };
    const row rows[] = {
        {"Ａ", 1, 28, 0, 0},  {"Ｃ", 1, 84, 0, 0},  {"麻", 1, 0, 28, 0},  {"雀", 1, 28, 28, 0},
        {"３", 1, 112, 28, 0}, {"４", 1, 56, 0, 1},  {"　", 0, 0, 0, 0},  {"Ｚ", 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        vg_glyph g;
        EXPECT_EQ(vg_font_glyph(vg_font26, &g, ch(r.ch)), r.found) << r.ch;
        if (!r.found) {
            EXPECT_EQ(g.tex, nullptr);
            continue;
        }
        EXPECT_EQ(g.x, r.x) << r.ch;
        EXPECT_EQ(g.y, r.y) << r.ch;
        EXPECT_EQ(g.w, 26);
        EXPECT_EQ(g.h, 26);
        ASSERT_NE(g.tex, nullptr);
        EXPECT_STREQ(g.tex->name, r.page ? "CID_FONT26B_DAT" : "CID_FONT26A_DAT");
    }
    // Unused records and null outputs answer 0.
    vg_glyph g;
    EXPECT_EQ(vg_font_glyph(&vg_font_table[3], &g, ch("Ａ")), 0);
    EXPECT_EQ(vg_font_glyph(nullptr, &g, ch("Ａ")), 0);
    EXPECT_EQ(vg_font_glyph(vg_font26, nullptr, ch("Ａ")), 0);
}

TEST_F(VgFontTest, MissingPagesLeaveGapsAndAreNotRetriedEveryGlyph)
{
    // Page C of the 26-dot font and every page of the 12-dot fonts are absent.
    vg_glyph g;
    EXPECT_EQ(vg_font_glyph(vg_font12w, &g, ch("Ａ")), 0);
    EXPECT_EQ(vg_font_glyph(vg_font12w, &g, ch("Ａ")), 0);
    EXPECT_EQ(vg_font_glyph(vg_font26, &g, ch("Ａ")), 1);
    const int used = tex_use_count;
    for (int i = 0; i < 100; ++i)
        vg_font_glyph(vg_font26, &g, ch("Ｚ"));
    EXPECT_EQ(tex_use_count, used);
    // Releasing the sheets keeps the maps; the sheets come back on demand.
    vg_font_tex_free_all();
    EXPECT_EQ(vg_font26->page[0].tex, nullptr);
    EXPECT_NE(vg_font26->page[0].map, nullptr);
    EXPECT_EQ(vg_font_glyph(vg_font26, &g, ch("Ｂ")), 1);
    EXPECT_NE(g.tex, nullptr);
    EXPECT_GT(vg_font_tex_bytes(), 0u);
    vg_font_free_all();
    EXPECT_EQ(vg_font_glyph(vg_font26, &g, ch("Ｂ")), 0);
}

TEST_F(VgFontTest, AGlyphLoadsOnlyTheSheetOfItsPage)
{
    // Each step: a character looked up (or, with none, the whole font
    // loaded), then which of the 26-dot font's sheets A and B are loaded.
    struct step {
        const char* ch;
        bool a, b;
    };
    const step steps[] = {
        {"Ｚ", false, false},  // no page has it: no sheet
        {"４", false, true},   // page B only
        {"Ａ", true, true},
        {nullptr, true, true},
    };
    vg_glyph g;
    vg_font_tex_free_all();
    for (const step& s : steps) {
        if (s.ch)
            vg_font_glyph(vg_font26, &g, ch(s.ch));
        else
            vg_font_load(vg_font26);
        const char* what = s.ch ? s.ch : "whole font";
        EXPECT_EQ(vg_font26->page[0].tex != nullptr, s.a) << what;
        EXPECT_EQ(vg_font26->page[1].tex != nullptr, s.b) << what;
        EXPECT_NE(vg_font26->page[0].map, nullptr) << what;
        EXPECT_NE(vg_font26->page[1].map, nullptr) << what;
    }
    // The sheet the glyph names is the one loaded for it.
    vg_font_tex_free_all();
    ASSERT_EQ(vg_font_glyph(vg_font26, &g, ch("４")), 1);
    EXPECT_EQ(g.tex, vg_font26->page[1].tex);
}

// A text asked for ahead while its sheet is loaded keeps that sheet through
// the next release of the font's sheets (a screen set up between the ask and
// the text's first draw), once; the other sheets go as before.
TEST_F(VgFontTest, ASheetAskedForAheadWhileLoadedOutlivesTheNextRelease)
{
    vg_glyph g;
    vg_font_tex_free_all();
    ASSERT_EQ(vg_font_glyph(vg_font26, &g, ch("４")), 1);  // page B
    ASSERT_EQ(vg_font_glyph(vg_font26, &g, ch("Ａ")), 1);  // page A
    const tex_slot* b = vg_font26->page[1].tex;
    vg_font_ahead(vg_font26, "４");
    vg_font_tex_free_all();
    EXPECT_EQ(vg_font26->page[0].tex, nullptr);
    EXPECT_EQ(vg_font26->page[1].tex, b);
    const int used = tex_use_count;
    ASSERT_EQ(vg_font_glyph(vg_font26, &g, ch("４")), 1);
    EXPECT_EQ(g.tex, b);
    EXPECT_EQ(tex_use_count, used);
    // Kept once: the release after lets it go.
    vg_font_tex_free_all();
    EXPECT_EQ(vg_font26->page[1].tex, nullptr);
    // Asked for while not loaded, nothing is kept (the ask loads it later).
    vg_font_ahead(vg_font26, "４");
    ASSERT_EQ(vg_font_glyph(vg_font26, &g, ch("Ａ")), 1);
    vg_font_tex_free_all();
    EXPECT_EQ(vg_font26->page[0].tex, nullptr);
    // An ask long before the release keeps nothing (a screen long gone).
    ASSERT_EQ(vg_font_glyph(vg_font26, &g, ch("Ａ")), 1);
    vg_font_ahead(vg_font26, "Ａ");
    g_FramesRun += VG_WANTED_FRAMES + 1;
    vg_font_tex_free_all();
    EXPECT_EQ(vg_font26->page[0].tex, nullptr);
}

TEST(VgFontList, RowsAndColumnsPast255AreSkipped)
{
    std::vector<uint16_t> map(65536);
    std::string list;
    for (int c = 0; c < 258; ++c)
        list += "Ａ";  // the same character: the last entered wins
    list += "Ｂ\r";
    list += "Ｃ";
    EXPECT_EQ(vg_font_list_parse(map.data(), reinterpret_cast<const uint8_t*>(list.data()), uint32_t(list.size()),
                                 "T"),
              256 + 1);
    EXPECT_EQ(map[uint8_t("Ａ"[0]) | uint8_t("Ａ"[1]) << 8], 255);
    EXPECT_EQ(map[uint8_t("Ｂ"[0]) | uint8_t("Ｂ"[1]) << 8], 0);
    EXPECT_EQ(map[uint8_t("Ｃ"[0]) | uint8_t("Ｃ"[1]) << 8], 0x100);
    // 300 rows: rows past 255 are skipped.
    std::fill(map.begin(), map.end(), 0);
    std::string rows;
    for (int r = 0; r < 300; ++r)
        rows += "Ｄ\r\n";
    EXPECT_EQ(vg_font_list_parse(map.data(), reinterpret_cast<const uint8_t*>(rows.data()), uint32_t(rows.size()),
                                 "T"),
              256);
    EXPECT_EQ(map[uint8_t("Ｄ"[0]) | uint8_t("Ｄ"[1]) << 8], 255 << 8);
    // A lead byte cut by the end of the data is dropped.
    const uint8_t cut[] = {0x82};
    EXPECT_EQ(vg_font_list_parse(map.data(), cut, 1, "T"), 0);
}

// A character list the parse would read short (a NUL inside it, zeroed
// rows, a lead byte without its trail, a row that is not Shift-JIS, no
// character at all) is refused with the byte and row; whole lists, with
// single-byte marks, a lone LF and one NUL at the end, are taken.
TEST(VgFontList, DamagedListsAreRefusedWithTheirRow)
{
    const std::string rows = "あいう\r\nかき\r\n";
    const struct {
        const char* what;
        std::string list;
        const char* says;  // null: whole
    } cases[] = {
        {"rows", rows, nullptr},
        {"single bytes and a lone LF", "あ x\nい\r\n", nullptr},
        {"a NUL at its end", rows + std::string(1, '\0'), nullptr},
        {"a NUL inside", "あい" + std::string(1, '\0') + "う\r\n", "a NUL at byte 4 (row 0)"},
        {"the second row zeroed", "あいう\r\n" + std::string(6, '\0'), "a NUL at byte 8 (row 1)"},
        {"zeroed whole", std::string(40, '\0'), "a NUL at byte 0 (row 0)"},
        {"a lead byte at the end", rows + "\x82", "a byte that opens no two-byte character at byte 14 (row 2)"},
        {"a half-width kana", "あ\xb1い\r\n", "a byte that opens no two-byte character at byte 2 (row 0)"},
        {"a trail byte below 0x40", "あ\r\n\x82\x20\r\n", "a row that is not Shift-JIS (CP932) at byte 4 (row 1)"},
        {"no character", "abc\r\n", "no character"},
        {"empty", "", "no character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(vg_font_list_check(reinterpret_cast<const uint8_t*>(c.list.data()), uint32_t(c.list.size()), why),
                  c.says == nullptr);
        if (c.says)
            EXPECT_EQ(why, c.says);
    }
}

TEST(FullWidth, DigitsAndPadding)
{
    struct row {
        int n, width;
        const char* start;
        const char* want;
    };
    const row rows[] = {
        {42, 4, "", "　　４２"},
        {-42, 4, "", "　　４２"},
        {12345, 2, "点", "点１２３４５"},
        {0, 1, "", "０"},
        {INT_MIN, 0, "", "２１４７４８３６４８"},
        {INT_MAX, 0, "", "２１４７４８３６４７"},
    };
    for (const row& r : rows) {
        char text[64];
        std::strcpy(text, r.start);
        fullwidth_num_cat(text, r.n, r.width);
        EXPECT_STREQ(text, r.want) << r.n;
    }
    uint16_t digits[11];
    EXPECT_EQ(fullwidth_digits(INT_MIN, digits), 10);
    EXPECT_EQ(digits[10], 0);

    char text[64] = "";
    fullwidth_pad_cat(text, "ロン牌", 5);  // six bytes: three characters
    EXPECT_STREQ(text, "ロン牌　　");
    fullwidth_pad_cat(text, "", 1);
    EXPECT_STREQ(text, "ロン牌　　　");
    fullwidth_pad_cat(nullptr, "x", 3);
    fullwidth_pad_cat(text, nullptr, 3);
    EXPECT_STREQ(text, "ロン牌　　　");
}
