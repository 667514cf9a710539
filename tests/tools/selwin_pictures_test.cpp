// The demo pictures of the decision windows: every picture the windows load
// is in the set, and each one is written as a texture.
#include "tools/lib/selwin_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/content.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/filectrl_writer.h"

namespace {

TEST(SelwinPictures, EveryPictureTheWindowsLoadIsInTheSet)
{
    const std::vector<std::string> labels = demo_selwin_labels();
    auto has = [&](const std::string& l) { return std::find(labels.begin(), labels.end(), l) != labels.end(); };
    for (const char* l : {"CID_MA_WIN_BG_SYS", "CID_MA_WIN_BG_CHR", "CID_MA_WIN_CHR_NAME", "CID_MA_SELWIN_BG",
                          "CID_MA_SELWIN_BG2", "CID_MA_SELWIN_BAR", "CID_MA_HIT_AUTO", "CID_CARD_ITA",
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
    for (int id : {40, 3, 16, 28, 34, 37}) {
        const char* name = pic_chr_label(id);
        size_t chars = 0;
        for (const char* c = name; *c; ++chars)
            c += (static_cast<unsigned char>(*c) >= 0x81 && c[1]) ? 2 : 1;
        // the ink runs down the strip, a character's height for each one
        const uint32_t col = uint32_t(40 - id) * 24;
        uint32_t top = 120, bottom = 0;
        for (uint32_t y = 0; y < 120; ++y)
            for (uint32_t x = col + 1; x < col + 23; ++x)
                if (white(strips, x, y)) {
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

// The card window lays a card's face at (5, 6) of its frame, 102 x 156, and
// the choice mark (384, 0) over the chosen card: the mark leaves the face
// clear (the name is written on the face) and says what it is below it.
TEST(SelwinPictures, TheChoiceMarkLeavesTheCardsFaceClearAndSaysSoBelowIt)
{
    const image_rgba ita = demo_selwin_picture("CID_CARD_ITA");
    ASSERT_GE(ita.w, 496u);
    ASSERT_GE(ita.h, 178u);
    auto px = [&](uint32_t x, uint32_t y) { return &ita.rgba[(size_t(y) * ita.w + 384 + x) * 4]; };
    int over_face = 0, ink = 0;
    for (uint32_t y = 6; y < 162; ++y)
        for (uint32_t x = 5; x < 107; ++x)
            over_face += px(x, y)[3] != 0;
    for (uint32_t y = 162; y < 176; ++y)
        for (uint32_t x = 5; x < 107; ++x) {
            const uint8_t* p = px(x, y);
            ink += p[3] > 200 && p[0] > 200 && p[1] > 200;  // the word's light ink
        }
    EXPECT_EQ(over_face, 0) << "the mark covers the face";
    EXPECT_GT(ink, 20) << "the mark's word is missing below the face";
    // the rim still shows which card is chosen
    for (uint32_t y : {0u, 177u})
        EXPECT_NE(px(50, y)[3], 0) << y;
}

}  // namespace
