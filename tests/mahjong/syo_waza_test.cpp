// Initial-hand pattern choice by level and side.
#include "mahjong/syo_waza.h"

#include "app/rand.h"
#include "deal_fixture.h"
#include "platform/seed.h"

#include <gtest/gtest.h>

#include <set>

namespace {

void give_level(mjbtlteam& t, int v)
{
    t.member_count = 1;
    waza_rec& w = t.member[0].waza[0];
    w.uniq_id = 5;
    w.kouka_type = 12;
    w.sub_num = v ? 1 : 0;
    w.sub[0] = {87, 0, v, 0, 0};
    t.deal_waza_uid = 5;
}

}  // namespace

TEST(SyoWazaTest, LevelsChooseTheirListsAndModes)
{
    seed_set(21);
    rand_reset();
    const std::set<int> L2 = {39, 41, 42}, L3 = {37, 38, 39, 40, 41, 42, 43, 44, 45}, L4 = {26, 34, 29, 27, 36},
                        L7 = {20, 23, 21, 22, 25, 26, 35};
    struct {
        int team_no, v;  // v: the level line (10 gives 41, 0 gives 42, 4 gives 46)
        std::set<int> codes;
        int mode, c_lo, c_hi;
    } cases[] = {
        {0, 10, {37, 38}, 200, 0, 0},
        {1, 10, {37, 38}, 200, 0, 0},
        {1, 0, L7, 102, 6, 6},
        {0, 0, L7, 102, 6, 7},
        {1, 7, {41, 42, 37}, 100, 0, 0},  // level 40
    };
    for (const auto& c : cases) {
        auto t = make_team(c.team_no);
        give_level(*t, c.v);
        for (int i = 0; i < 200; ++i) {
            syo_waza_set(t.get());
            ASSERT_TRUE(c.codes.count(t->deal_pattern)) << c.v << " " << t->deal_pattern;
            EXPECT_EQ(t->draw_mode, c.mode);
            EXPECT_GE(t->stack_cnt, c.c_lo);
            EXPECT_LE(t->stack_cnt, c.c_hi);
        }
    }
    // Level 46 for a computer team: L2, L3 or L4 with a count of 8..11; the
    // rare L2-only codes do come up.
    std::set<int> seen;
    auto cpu = make_team(1);
    give_level(*cpu, 4);
    for (int i = 0; i < 2000; ++i) {
        mjbtlteam* t = cpu.get();
        syo_waza_set(t);
        ASSERT_TRUE(L2.count(t->deal_pattern) || L3.count(t->deal_pattern) || L4.count(t->deal_pattern));
        EXPECT_EQ(t->draw_mode, 102);
        EXPECT_GE(t->stack_cnt, 8);
        EXPECT_LE(t->stack_cnt, 11);
        seen.insert(t->deal_pattern);
    }
    EXPECT_TRUE(seen.count(26));  // L4 is the usual list
    // No deal skill: everything cleared; ext_set clears and chooses nothing.
    auto t = make_team(0);
    t->deal_pattern = 30;
    t->draw_mode = 102;
    t->stack_cnt = 9;
    syo_waza_set(t.get());
    EXPECT_EQ(t->deal_pattern + t->draw_mode + t->stack_cnt, 0);
    t->deal_pattern = 30;
    ext_set(t.get());
    EXPECT_EQ(t->deal_pattern, 0);
    syo_waza_set(nullptr);
    ext_set(nullptr);
}
