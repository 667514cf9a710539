// The wars progress clear: the five words it owns go to 0, the rest of the
// wars block (rank, opponents, beaten marks, the set-up's own word) stays.
#include "menus/wars_state.h"

#include "flow/save.h"

#include <gtest/gtest.h>

#include <memory>

TEST(WarsState, ClearsProgressAndKeepsTheDrawnOpponents)
{
    auto rec = std::make_unique<gameflag_rec>();
    gameflag_rec* const saved = save_rec;
    save_rec = rec.get();
    rec->wars_head = 1;
    rec->wars_cleared = 2;  // the news writes 2 just before the clear
    rec->wars_w90640 = 5;
    rec->wars_w90644 = 6;
    rec->wars_chr = 40;
    rec->wars_open = 1;
    rec->wars_diff = 3;
    rec->wars_teki[6] = 28;
    rec->wars_beaten[6] = 1;
    wars_state_clear();
    EXPECT_EQ(rec->wars_head, 0u);
    EXPECT_EQ(rec->wars_cleared, 0u);
    EXPECT_EQ(rec->wars_w90640, 0u);
    EXPECT_EQ(rec->wars_chr, 0);
    EXPECT_EQ(rec->wars_open, 0u);
    EXPECT_EQ(rec->wars_w90644, 6u);
    EXPECT_EQ(rec->wars_diff, 3u);
    EXPECT_EQ(rec->wars_teki[6], 28);
    EXPECT_EQ(rec->wars_beaten[6], 1u);

    save_rec = nullptr;
    wars_state_clear();  // no record: nothing to clear, nothing touched
    save_rec = saved;
}
