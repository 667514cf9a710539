// The actor list: positions become display indexes; a full list or a null
// actor changes nothing.
#include "match/mjgamechr.h"

#include <gtest/gtest.h>

TEST(MjgamechrTest, ListKeepsFourActorsInOrder)
{
    // The list is global, so actors left by an earlier test would take up some of its four places.
    mjgamechr_list_clear();
    mjgamechr chr[5] = {};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(mjgamechr_list_add(&chr[i]));
    EXPECT_FALSE(mjgamechr_list_add(&chr[4]));
    EXPECT_FALSE(mjgamechr_list_add(nullptr));
    ASSERT_EQ(g_mjgamechr_cnt, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_mjgamechr[i], &chr[i]);
        EXPECT_EQ(chr[i].disp_no, i);
    }
    chr[2].plain_req[PLAIN_REQ_MAN] = 1;
    chr[2].skill_draw_mode = 3;
    chr[2].sute_sel = 5;
    mjgamechr_draw_reset(&chr[2]);
    EXPECT_EQ(chr[2].plain_req[PLAIN_REQ_MAN], 0);
    EXPECT_EQ(chr[2].skill_draw_mode, 0);
    // The discard selection resets to -1, not 0 like the two fields above.
    EXPECT_EQ(chr[2].sute_sel, -1);
    mjgamechr_draw_reset(nullptr);
    // The list holds pointers into the local array chr, so it is emptied before that array goes
    // out of scope.
    mjgamechr_list_clear();
    EXPECT_EQ(g_mjgamechr_cnt, 0);
    EXPECT_EQ(g_mjgamechr[0], nullptr);
}
