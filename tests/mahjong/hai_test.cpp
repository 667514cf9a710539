// Tiles: names, the tables' wraparounds and masks, and hai_hist_make.
#include "mahjong/hai.h"
#include "mj_fixture.h"

#include <gtest/gtest.h>

#include <string>

// Checks tile codes and the tables indexed by tile kind. A code is one byte: its low six bits are
// the kind and its top two the copy, so 0xC1 is kind 1, copy D. The later tests compare fixed
// entries with rules recomputed for kinds 1 to 34, then count a seated hand through the shared
// histogram.
TEST(Hai, DebugNames)
{
    EXPECT_STREQ(hai_str(0x00), "--A");
    EXPECT_STREQ(hai_str(0xC1), "M1D");
    EXPECT_EQ(std::string(hai_str(0x5C)), std::string(hai_sname(28)) + "B");
    EXPECT_STREQ(hai_name(0x1C), "TON  ");
    EXPECT_STREQ(hai_name(0x22), "TYUN ");
    // Each code keeps its own buffer.
    const char* a = hai_str(0x01);
    const char* b = hai_str(0x41);
    EXPECT_STREQ(a, "M1A");
    EXPECT_STREQ(b, "M1B");
    for (int code = 0; code < 256; ++code)
        if ((code & 63) > 34) {
            EXPECT_STREQ(hai_name(static_cast<hai_code>(code)), "") << code;
            EXPECT_STREQ(hai_sname(static_cast<hai_code>(code)), "") << code;
            EXPECT_STREQ(hai_str(static_cast<hai_code>(code)), "") << code;
        }
}

TEST(Hai, TablesAgreeWithTheirDefinitions)
{
    EXPECT_EQ(dora_next[27], 19);
    EXPECT_EQ(dora_next[31], 28);
    EXPECT_EQ(dora_next[34], 32);
    EXPECT_EQ(dora_next[9], 1);
    // Kind 11 is a 2, which can be the low (4) or middle (2) tile of a run but not the high one
    // (1), hence 6.
    EXPECT_EQ(hai_chi_mask[11], 6);
    for (int k = 1; k <= 34; ++k) {
        // Going forward and back must return to the start, so no two kinds may share a successor.
        EXPECT_EQ(dora_prev[dora_next[k]], k) << k;
        EXPECT_EQ(hai_suit[dora_next[k]], hai_suit[k]) << k;
        if (k <= 27) {
            int n = hai_num[k];
            EXPECT_EQ(hai_class[k], (n == 1 || n == 9) ? 1 : 0);
            EXPECT_EQ(hai_simple[k], (n >= 2 && n <= 8) ? 1 : 0);
            EXPECT_EQ(hai_chi_mask[k], (n <= 7 ? 4 : 0) | (n >= 2 && n <= 8 ? 2 : 0) | (n >= 3 ? 1 : 0));
        } else {
            EXPECT_EQ(hai_class[k], 2);
            EXPECT_EQ(hai_chi_mask[k], 0);
        }
    }
    int green = 0;
    for (int k = 0; k <= 34; ++k)
        green += hai_green[k];
    EXPECT_EQ(green, 6);
}

TEST_F(TableTest, HistCountsTheFirstFourteenSlots)
{
    seat_rec* s = hand(0, "1112345678999m");
    s->hai[13] = 0;  // 13 tiles
    s->hai[15] = 0x05;  // slot 15 is not counted
    hai_hist_make(s);
    int total = 0;
    for (int k = 0; k <= 34; ++k)
        total += hai_hist[k];
    // Counting slot 15 as well would give 14.
    EXPECT_EQ(total, 13);
    EXPECT_EQ(hai_hist[0], 0);
    EXPECT_EQ(hai_hist[1], 3);
}
