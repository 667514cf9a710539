// The demo pictures of the decision windows: every picture the windows load
// is in the set, and each one is written as a texture.
#include "tools/lib/selwin_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/content.h"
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

}  // namespace
