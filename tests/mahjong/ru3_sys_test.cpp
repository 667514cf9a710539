// Table state: the stack, seating and the per-hand reset.
#include "app/mem_tag.h"
#include "mahjong/ru3_sys.h"
#include "mj_fixture.h"

#include <gtest/gtest.h>

TEST(Ru3Sys, StackRefusesThe33rdPushAndPopsSafely)
{
    ru3_sys* base = ru3_sys_alloc();
    ASSERT_NE(base, nullptr);
    static ru3_sys others[33];
    // The first push saves base and each later one saves the state before it, so 32 pushes fill
    // the stack while others[31] is current.
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(ru3_sys_push(&others[i])) << i;
    // A refused push must leave both the current state and the depth as they were, or later pops
    // would no longer match their pushes.
    EXPECT_FALSE(ru3_sys_push(&others[32]));
    EXPECT_EQ(ru3_sys_cur, &others[31]);
    EXPECT_EQ(ru3_sys_stack.depth, 32);
    for (int i = 31; i >= 0; --i) {
        EXPECT_EQ(ru3_sys_cur, &others[i]);
        ru3_sys_pop();
    }
    EXPECT_EQ(ru3_sys_cur, base);
    ru3_sys_pop();  // empty stack: nothing changes
    EXPECT_EQ(ru3_sys_cur, base);
    ru3_sys_free();
    EXPECT_EQ(ru3_sys_cur, nullptr);
}

TEST(Ru3Sys, FreeAfterPushFreesTheSavedState)
{
    // Counted before the allocation, so an equal count at the end shows that base was released.
    uint32_t before = mem_tag_count();
    ru3_sys* base = ru3_sys_alloc();
    static ru3_sys scratch;
    ASSERT_TRUE(ru3_sys_push(&scratch));
    ru3_sys_free();  // pops first, then frees base (not the static scratch)
    EXPECT_EQ(ru3_sys_cur, nullptr);
    EXPECT_EQ(mem_tag_count(), before);
    (void)base;
}

TEST_F(TableTest, SeatingAndHandReset)
{
    // Two seats: only records 0 and 1 are reset.
    make_table(MJ_LAYOUT_VS);
    ru3_sys* t = ru3_sys_cur;
    EXPECT_EQ(t->seat_num, 2);
    // Marker values: a reset would set first_turn to 1, so the surviving 0 shows record 2 was
    // passed over.
    t->seat[2].first_turn = 0;
    t->seat[2].hai[0] = 5;
    kyoku_init();
    EXPECT_EQ(t->seat[0].first_turn, 1);
    EXPECT_EQ(t->seat[2].first_turn, 0);
    EXPECT_EQ(t->seat[2].hai[0], 5);

    make_table(MJ_LAYOUT_P4);
    t = ru3_sys_cur;
    // seki_map and seat[].seki are inverses: seat 1 takes place 0, which moves seat 0 to place 1.
    seki_set(1, 0);
    EXPECT_EQ(t->seki_map[0], 1);
    EXPECT_EQ(t->seki_map[1], 0);
    EXPECT_EQ(t->seat[1].seki, 0);
    EXPECT_EQ(t->seat[1].oya, 0);
    EXPECT_EQ(t->seat[1].ba, 0);
    EXPECT_EQ(t->seat[0].seki, 1);
    EXPECT_EQ(t->seat[0].ba, 1);
    EXPECT_EQ(t->seat[0].oya, 1);
    EXPECT_EQ(turn_seat(), &t->seat[1]);

    // The dealer moves: winds follow.
    t->oya_no = 2;
    // Winds count places from the dealer, not record numbers: seat 1 at place 0 gets (0 - 2) mod 4
    // = 2, where its record number would give 3.
    kyoku_init();
    EXPECT_EQ(t->seat[2].ba, 0);
    EXPECT_EQ(t->seat[2].oya, 0);
    EXPECT_EQ(t->seat[3].ba, 1);
    EXPECT_EQ(t->seat[1].ba, 2);
    EXPECT_EQ(t->naki_no, SEAT_NONE);
    EXPECT_EQ(naki_seat(), nullptr);
    EXPECT_EQ(agari_seat(), nullptr);
    EXPECT_EQ(sute_seat(), nullptr);
    EXPECT_EQ(sute_last_hai(), 0);
}
