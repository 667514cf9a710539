// Dealing toward target shapes: the block plan and its clamps, the chosen
// stack tiles (a list longer than a hand never writes past slot 12), and the
// pattern choice that only the two-seat table runs.
#include "mahjong/haipai.h"

#include "app/rand.h"
#include "deal_fixture.h"
#include "mahjong/hai.h"
#include "mj_fixture.h"
#include "platform/seed.h"
#include "table/haipai_hint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(HaipaiTest, PlanFromLuckAndTendencies)
{
    seed_set(4);
    rand_reset();
    struct {
        int team_no;
        int32_t luck, pair, trip, run;
        std::vector<int> rolls;
        int nb, P, T, R;  // -1: any
        int thr_lo, thr_hi;
    } cases[] = {
        // Every luck from 1 takes a first number for the single block.
    // Luck 0: nothing planned; threshold 5, up to 7 for the player's team.
        {0, 0, 0, 50, 50, {}, 0, 0, 0, 0, 5, 7},
        {1, 0, 0, 50, 50, {}, 0, 0, 0, 0, 5, 5},
        // Luck 9 for a computer team: one block by a roll.
        {1, 9, 0, 50, 50, {8, 99, 99}, 1, 0, 0, 0, 5, 5},
        {1, 9, 0, 50, 50, {9}, 0, 0, 0, 0, 5, 5},
        // Luck 50 for the player's team: six blocks and the helping threshold.
        {0, 50, 0, 60, 50, {0, 10, 10, 70, 10, 70, 10, 70, 10, 70, 10}, 6, 0, 2, 2, 20, 20},
        // Nothing rolled: half the blocks as runs and one pair.
        {0, 50, 0, 60, 50, {0, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99}, 6, 1, 0, 3, 20, 20},
        // Pair tendency 200 for a computer team at 120: nine blocks, seven pairs.
        {1, 120, 200, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 9, 7, 0, 0, 11, 13},
        // Triplet tendency below the run tendency: runs first, then a fresh roll.
        {1, 30, 0, 40, 60, {0, 70, 30, 70, 50, 10}, 3, 0, 1, 1, 9, 9},
    };
    for (const auto& c : cases) {
        auto t = make_team(c.team_no, c.luck);
        t->tend[0] = c.pair;
        t->tend[1] = c.trip;
        t->tend[2] = c.run;
        deck_script(std::initializer_list<int>(), 99);
        for (size_t i = 0; i < c.rolls.size(); ++i)
            g_rand_deck_a.value[1 + i] = c.rolls[i];
        const haipai_plan_t p = haipai_plan(t.get());
        EXPECT_EQ(p.nb, c.nb) << c.luck;
        EXPECT_EQ(p.P, c.P) << c.luck;
        EXPECT_EQ(p.T, c.T) << c.luck;
        EXPECT_EQ(p.R, c.R) << c.luck;
        EXPECT_GE(p.thr, c.thr_lo) << c.luck;
        EXPECT_LE(p.thr, c.thr_hi) << c.luck;
    }
}

class HaipaiBuild : public TableTest {};

TEST_F(HaipaiBuild, ChosenStackTilesStayInsideTheHand)
{
    seed_set(11);
    rand_reset();
    for (int run = 0; run < 30; ++run) {
        pools_clear();
        auto t = make_team(run % 2, 30);
        t->tend[1] = t->tend[2] = 50;
        // The count byte allows 255: the list holds kind 1 copies, kind 2
        // copies and bytes that are no tile kind.
        t->stack_cnt_list = 255;
        for (int i = 0; i < TEAM_STACK_KINDS; ++i)
            t->stack_kind[i] = static_cast<uint8_t>(i % 5 == 4 ? 0 : i % 5 == 3 ? 40 : 1 + (i & 1));
        auto hand = std::make_unique<uint8_t[]>(13);
        std::fill(hand.get(), hand.get() + 13, 0xFF);
        haipai(t.get(), hand.get(), run % 3 == 0 ? 10 : 0);
        int ones = 0, twos = 0;
        for (int i = 0; i < 13; ++i) {
            ASSERT_TRUE(hai_valid(hand[i])) << run << " slot " << i;
            ones += (hand[i] & 63) == 1;
            twos += (hand[i] & 63) == 2;
        }
        EXPECT_EQ(ones, 4);  // every copy, then corrected random tiles
        EXPECT_EQ(twos, 4);
    }
}

TEST_F(HaipaiBuild, TwoChosenTilesOfAKindAreTwoCopies)
{
    seed_set(12);
    rand_reset();
    pools_clear();
    auto t = make_team(1, 0);
    t->stack_cnt_list = 2;
    t->stack_kind[0] = t->stack_kind[1] = 33;
    uint8_t hand[13];
    std::fill(hand, hand + 13, 0xFF);
    haipai(t.get(), hand, 0);
    EXPECT_EQ(hand[0] & 63, 33);
    EXPECT_EQ(hand[1] & 63, 33);
    EXPECT_NE(hand[0], hand[1]);
}

TEST_F(HaipaiBuild, PatternChoiceOnlyAtTwoSeats)
{
    for (int layout : {MJ_LAYOUT_P4, MJ_LAYOUT_VS}) {
        make_table(layout);
        seed_set(13);
        rand_reset();
        pools_clear();
        auto t = make_team(0, 0);
        t->member_count = 1;
        waza_rec& w = t->member[0].waza[0];
        w.uniq_id = 5;
        w.kouka_type = 12;
        w.sub_num = 1;
        w.sub[0] = {87, 0, 10, 0, 0};  // level 41
        t->deal_waza_uid = 5;
        t->deal_pattern = 24;
        t->draw_mode = 102;
        haipai_hint = 0;
        uint8_t hand[13];
        std::fill(hand, hand + 13, 0xFF);
        haipai(t.get(), hand, 0);
        if (layout == MJ_LAYOUT_P4) {
            EXPECT_EQ(t->deal_pattern, 0);
            EXPECT_EQ(t->draw_mode, 0);
        } else {
            EXPECT_TRUE(t->deal_pattern == 37 || t->deal_pattern == 38);
            EXPECT_EQ(t->draw_mode, 200);
        }
        EXPECT_EQ(haipai_hint, 1);  // the player's team has an initial-hand skill
        for (int i = 0; i < 13; ++i)
            EXPECT_TRUE(hai_valid(hand[i]));
    }
}

// The kind order of the deal: kind 0 first, then every other kind once. Its
// dependence on the random stream is pinned by a fingerprint of 3,000 orders
// drawn one after another from the start state: each position of each order
// steers which tiles a hand is built from.
TEST(HaipaiTest, KindOrderIsAPermutationDrawnAsItAlwaysWas)
{
    rand_reset();
    uint64_t every_order = 1469598103934665603ull;
    for (int n = 0; n < 3000; ++n) {
        hai_order_make();
        bool seen[HAI_TABLE] = {};
        ASSERT_EQ(hai_order[0], 0);
        for (int32_t k : hai_order) {
            ASSERT_GE(k, 0);
            ASSERT_LT(k, HAI_TABLE);
            ASSERT_FALSE(seen[k]) << "order " << n << " repeats kind " << k;
            seen[k] = true;
            every_order = (every_order ^ static_cast<uint64_t>(k)) * 1099511628211ull;
        }
    }
    EXPECT_EQ(every_order, 0x55d1b6d2206a9b99ull);
}
