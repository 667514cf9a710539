// The demo pictures of the decision windows: every picture the windows load
// is in the set, and each one is written as a texture.
#include "tools/lib/selwin_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/content.h"
#include "table/setu_win.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/filectrl_writer.h"

namespace {

TEST(SelwinPictures, EveryPictureTheWindowsLoadIsInTheSet)
{
    const std::vector<std::string> labels = demo_selwin_labels();
    auto has = [&](const std::string& l) { return std::find(labels.begin(), labels.end(), l) != labels.end(); };
    for (const char* l : {"CID_MA_WIN_BG_SYS", "CID_MA_WIN_BG_CHR", "CID_MA_WIN_CHR_NAME", "CID_MA_SELWIN_BG",
                          "CID_MA_SELWIN_BG2", "CID_MA_SELWIN_BAR", "CID_CARD_ITA",
                          "CID_CARD_ITA_ACT", "CID_CARD_BG", "CID_CARD_SD_A", "CID_MA_WIN_BG_WAKU",
                          "CID_MA_WIN_BG_WAKU_RULE", "CID_MA_WIN_BG_WAKU_RULE2"})
        EXPECT_TRUE(has(l)) << l;
    // the demo teams' members have portraits
    for (int id : {40, 3, 16, 28, 34, 37}) {
        EXPECT_TRUE(has(std::string("CID_CHR_BTL_COM_") + chr_code_get(id))) << id;
        EXPECT_TRUE(has(std::string("CID_SD_CARD_") + chr_code_get(id))) << id;
    }

    std::vector<arc_item> items;
    std::string error;
    ASSERT_TRUE(demo_selwin_items(items, error)) << error;
    ASSERT_EQ(items.size(), labels.size());
    for (const arc_item& it : items)
        EXPECT_FALSE(it.data.empty()) << it.label;
}

// The member panel lays the name strip (25 wide, from the strip's column)
// over the left of the portrait: the strip writes the name down its length
// and the portrait keeps its right part for the figure, with no name of its
// own for the strip to cut.
TEST(SelwinPictures, TheNameStripReadsTheNameAndThePortraitLeavesItRoom)
{
    const image_rgba strips = demo_selwin_picture("CID_MA_WIN_CHR_NAME");
    ASSERT_GT(strips.w, 0u);
    auto white = [](const image_rgba& im, uint32_t x, uint32_t y) {
        const uint8_t* px = &im.rgba[(size_t(y) * im.w + x) * 4];
        return px[0] == 0xff && px[1] == 0xff && px[2] == 0xff && px[3] == 0xff;
    };
    // The panel reads ids 1..40 at column (40 - id) 24 of the top row and
    // ids 128..220 at column (220 - id) 24 from row 128: the cast, and the
    // other cast's guests in the special-match units (185, 197).
    for (int id : {40, 3, 16, 28, 34, 37, 185, 197}) {
        const char* name = pic_chr_label(id);
        size_t chars = 0;
        for (const char* c = name; *c; ++chars)
            c += (static_cast<unsigned char>(*c) >= 0x81 && c[1]) ? 2 : 1;
        // the ink runs down the strip, a character's height for each one
        const bool other = id >= 128;
        const uint32_t col = uint32_t((other ? 220 : 40) - id) * 24, row = other ? 128 : 0;
        uint32_t top = 120, bottom = 0;
        for (uint32_t y = 0; y < 120 && row + y < strips.h; ++y)
            for (uint32_t x = col + 1; x < col + 23 && x < strips.w; ++x)
                if (white(strips, x, row + y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        ASSERT_LT(top, bottom) << "character " << id << "'s strip is blank";
        EXPECT_GE(bottom - top, 14 * chars - 6) << "character " << id << "'s strip";
        const image_rgba face = demo_selwin_picture(std::string("CID_CHR_BTL_COM_") + chr_code_get(id));
        ASSERT_GT(face.w, 0u) << id;
        for (uint32_t y = 1; y < 119; ++y)
            for (uint32_t x = 1; x < 59; ++x)
                ASSERT_FALSE(white(face, x, y)) << "character " << id << "'s portrait writes at " << x << ", " << y;
    }
}

// The card window lays a card's face over rows 6..161 of its frame and of
// the selection mark (112 x 178 at (384, 0) of CID_CARD_ITA): the mark says
// 選択 in the band below the face, never over the face's name.
TEST(SelwinPictures, TheCardSelectionMarkSaysSoBelowTheFace)
{
    const image_rgba ita = demo_selwin_picture("CID_CARD_ITA");
    ASSERT_GE(ita.w, 496u);
    int over_face = 0, below = 0;
    for (uint32_t y = 6; y < 178; ++y)
        for (uint32_t x = 384 + 5; x < 384 + 107; ++x) {
            const uint8_t* p = &ita.rgba[(size_t(y) * ita.w + x) * 4];
            if (p[3] == 0)
                continue;
            ++(y < 162 ? over_face : below);
        }
    EXPECT_EQ(over_face, 0) << "the mark writes over the card's face";
    EXPECT_GT(below, 100) << "the mark says nothing below the face";
    // the rim still shows which card is chosen
    for (uint32_t y : {0u, 177u})
        EXPECT_NE(ita.rgba[(size_t(y) * ita.w + 384 + 50) * 4 + 3], 0) << y;
}

// The help window and the decision windows share their ground picture: the
// help window lays all of it, the decision windows its frame alone. The way
// out of the help list is said on a tab below the frame, under the topic
// column (x 480 on screen), which the help window alone shows; inside the
// frame the picture says nothing, so no decision window is told a false way
// out.
TEST(SelwinPictures, TheHelpGroundSaysHowItIsClosedWhereOnlyTheHelpWindowShowsIt)
{
    const image_rgba bg = demo_selwin_picture("CID_MA_SELWIN_BG2");
    ASSERT_GE(bg.w, uint32_t(SETU_WIN_CLOSE_X + SETU_WIN_CLOSE_W));
    ASSERT_GE(bg.h, uint32_t(SETU_WIN_CLOSE_Y + SETU_WIN_CLOSE_H));
    auto px = [&](uint32_t x, uint32_t y) { return &bg.rgba[(size_t(y) * bg.w + x) * 4]; };
    auto bright = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = px(x, y);
        return p[3] > 200 && p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    EXPECT_GE(SETU_WIN_CLOSE_Y, SETU_WIN_FRAME_H) << "the tab lies below the frame the decision windows cut";
    EXPECT_EQ(SETU_WIN_X + SETU_WIN_CLOSE_X, 480) << "under the topic column";
    int words = 0, first = SETU_WIN_CLOSE_X + SETU_WIN_CLOSE_W, last = 0;
    for (uint32_t x = SETU_WIN_CLOSE_X + 2; x < uint32_t(SETU_WIN_CLOSE_X + SETU_WIN_CLOSE_W - 2); ++x)
        for (uint32_t y = SETU_WIN_CLOSE_Y + 2; y < uint32_t(SETU_WIN_CLOSE_Y + SETU_WIN_CLOSE_H - 2); ++y)
            if (bright(x, y)) {
                ++words;
                first = std::min(first, int(x));
                last = std::max(last, int(x));
            }
    EXPECT_GT(words, 300) << "the tab says nothing";
    EXPECT_GT(last - first, SETU_WIN_CLOSE_W / 2) << "the words run along the tab";
    // the tab is opaque, so the table under it does not show through the words
    EXPECT_GT(px(SETU_WIN_CLOSE_X + 3, SETU_WIN_CLOSE_Y + SETU_WIN_CLOSE_H / 2)[3], 0xe0);
    int inside = 0, beside = 0;
    for (uint32_t y = 0; y < bg.h; ++y)
        for (uint32_t x = 0; x < bg.w; ++x) {
            const bool in_frame = x < uint32_t(SETU_WIN_FRAME_W) && y < uint32_t(SETU_WIN_FRAME_H);
            const bool in_tab = x >= uint32_t(SETU_WIN_CLOSE_X) && x < uint32_t(SETU_WIN_CLOSE_X + SETU_WIN_CLOSE_W) &&
                                y >= uint32_t(SETU_WIN_CLOSE_Y) && y < uint32_t(SETU_WIN_CLOSE_Y + SETU_WIN_CLOSE_H);
            if (in_frame && x > 4 && y > 4 && x + 5 < uint32_t(SETU_WIN_FRAME_W) && y + 5 < uint32_t(SETU_WIN_FRAME_H))
                inside += bright(x, y);
            else if (!in_frame && !in_tab)
                beside += px(x, y)[3] != 0;
        }
    EXPECT_EQ(inside, 0) << "the shared frame says something";
    EXPECT_EQ(beside, 0) << "the help window would show more than the frame and its tab";
}

// The help window lights the hovered topic by laying the topic's own cell
// of CID_CHRSEL_SETU_ITA3 over it once more: laid twice over the window's
// ground, the button's ground reads clearly brighter than laid once, and
// its word stays white in both.
TEST(SelwinPictures, AHelpTopicLaidTwiceStandsOutFromOneLaidOnce)
{
    const image_rgba topics = demo_selwin_picture("CID_CHRSEL_SETU_ITA3");
    const image_rgba bg = demo_selwin_picture("CID_MA_SELWIN_BG2");
    ASSERT_GE(topics.h, 48u * 11);
    const uint8_t* under = &bg.rgba[(size_t(100) * bg.w + 100) * 4];
    auto over = [](const uint8_t* top, const float below[3], float out[3]) {
        const float a = top[3] / 255.0f;
        for (int i = 0; i < 3; ++i)
            out[i] = top[i] * a + below[i] * (1 - a);
    };
    auto luma = [](const float c[3]) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; };
    for (int t = 1; t <= 10; ++t) {
        SCOPED_TRACE(t);
        // the window's ground over a black table
        const float table[3] = {0, 0, 0};
        float ground[3];
        over(under, table, ground);
        double once = 0, twice = 0;
        int n = 0, white_once = 0, white_twice = 0;
        for (uint32_t y = 48 * t + 4; y < 48 * uint32_t(t) + 42; ++y)
            for (uint32_t x = 4; x < 316; ++x) {
                const uint8_t* p = &topics.rgba[(size_t(y) * topics.w + x) * 4];
                float a[3], b[3];
                over(p, ground, a);
                over(p, a, b);
                if (p[0] == 0xff && p[1] == 0xff && p[2] == 0xff && p[3] == 0xff) {
                    white_once += luma(a) > 250;
                    white_twice += luma(b) > 250;
                    continue;
                }
                once += luma(a);
                twice += luma(b);
                ++n;
            }
        ASSERT_GT(n, 0);
        EXPECT_GT(twice / n, once / n + 20) << "the hovered topic does not stand out";
        EXPECT_GT(white_once, 100) << "the topic says nothing";
        EXPECT_EQ(white_once, white_twice);
    }
}

}  // namespace
