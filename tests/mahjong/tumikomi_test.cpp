// Stacked deals: the sizes by side, luck and forced mode, the shapes the
// builders stack, and the builder tables left holding only what was written.
#include "mahjong/tumikomi.h"

#include "app/rand.h"
#include "deal_fixture.h"
#include "mahjong/hai.h"
#include "mj_fixture.h"
#include "platform/seed.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class TumikomiTest : public TableTest {
protected:
    void SetUp() override
    {
        make_table(MJ_LAYOUT_VS);
        seed_set(31);
        rand_reset();
        crt_srand(31);
    }
    // Stacks into an empty hand from `count`; checks the tables afterwards.
    int stack(mjbtlteam& t, int count = 0)
    {
        pools_clear();
        std::fill(hand, hand + 13, 0xFF);
        const int n = tumikomi(&t, hand, count);
        int placed = 0;
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            placed += yama_cnt[k];
        EXPECT_EQ(placed, n) << "only the written tiles stay placed";
        for (int i = 0; i < 13; ++i)
            if (i >= count && i < count + n) {
                EXPECT_TRUE(hai_valid(hand[i]));
                EXPECT_EQ(yama_used[hand[i]], 1);
            } else {
                EXPECT_EQ(hand[i], 0xFF) << "slot " << i;
            }
        return n;
    }
    std::map<int, int> kinds(int from, int n) const
    {
        std::map<int, int> m;
        for (int i = from; i < from + n; ++i)
            ++m[hand[i] & 63];
        return m;
    }
    uint8_t hand[13];
};

}  // namespace

TEST_F(TumikomiTest, PlayerTeamTakesOffItsShare)
{
    auto t = make_team(0);
    t->deal_pattern = 24;  // 対々和積, min 10 max 10: 4 taken off
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(stack(*t), 6);
        for (auto [k, c] : kinds(0, 6))
            EXPECT_EQ(c, 3) << k;
    }
}

TEST_F(TumikomiTest, ComputerSizeFollowsDealLuck)
{
    auto t = make_team(1, 25);
    t->deal_pattern = 30;  // 三暗刻積, min 8: 75 percent is 6; max 9
    std::map<int, int> sizes;
    for (int i = 0; i < 300; ++i)
        ++sizes[stack(*t)];
    for (auto [n, c] : sizes) {
        EXPECT_GE(n, 6);
        EXPECT_LE(n, 8);
    }
    EXPECT_EQ(sizes.size(), 3u);
}

TEST_F(TumikomiTest, ForcedModesStackWholeHands)
{
    auto t = make_team(1, 0);
    // Forced win with thirteen orphans: one of each terminal and honour.
    t->deal_pattern = 37;
    t->draw_mode = 200;
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(stack(*t), 13);
        const auto m = kinds(0, 13);
        EXPECT_EQ(m.size(), 13u);
        for (auto [k, c] : m)
            EXPECT_NE(hai_class[k], 0) << k;
    }
    // Stack count 13 with a full flush: thirteen of one suit.
    t->deal_pattern = 36;
    t->draw_mode = 102;
    t->stack_cnt = 13;
    for (int i = 0; i < 30; ++i) {
        const int n = stack(*t);
        EXPECT_GE(n, 12);
        for (auto [k, c] : kinds(0, n))
            EXPECT_EQ(hai_suit[k], hai_suit[hand[0] & 63]) << k;
    }
    // Seven pairs keep the table's maximum of 12: six pairs.
    t->deal_pattern = 27;
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(stack(*t), 12);
        for (auto [k, c] : kinds(0, 12))
            EXPECT_EQ(c, 2) << k;
    }
    // From slot 10 on only three tiles fit.
    t->deal_pattern = 37;
    t->draw_mode = 200;
    EXPECT_EQ(stack(*t, 10), 3);
}

TEST_F(TumikomiTest, BuildersStayInsideTheirKinds)
{
    auto t = make_team(1, 40);
    struct {
        int code;
        bool (*ok)(int kind, int first);
    } cases[] = {
        // Simples: a run may start at 7 (only the start kind is checked).
        {22, [](int k, int) { return hai_class[k] == 0 || (k < HAI_TON && hai_num[k] == 9); }},
        {40, [](int k, int f) { return hai_suit[k] == hai_suit[f] && hai_num[k] >= 2 && hai_num[k] <= 8; }},
        {42, [](int k, int) { return k >= HAI_TON; }},                          // honours
        // All green: runs from a green start run on in the bamboos.
        {44, [](int k, int) { return hai_green[k] != 0 || hai_suit[k] == SUIT_SOU; }},
        {29, [](int k, int) { return true; }},
        {45, [](int k, int f) { return hai_suit[k] == hai_suit[f]; }},          // nine gates
        {43, [](int k, int) { return hai_class[k] == 1; }},                     // terminals
    };
    for (const auto& c : cases) {
        t->deal_pattern = c.code;
        t->draw_mode = 100;  // 13 tiles asked
        for (int i = 0; i < 60; ++i) {
            const int n = stack(*t);
            EXPECT_GT(n, 0) << c.code;
            for (int j = 0; j < n; ++j)
                EXPECT_TRUE(c.ok(hand[j] & 63, hand[0] & 63)) << c.code << " " << hai_str(hand[j]);
        }
    }
    // A half flush holds one suit besides the honours.
    t->deal_pattern = 29;
    for (int i = 0; i < 60; ++i) {
        const int n = stack(*t);
        int suit = -1;
        for (int j = 0; j < n; ++j) {
            const int s = hai_suit[hand[j] & 63];
            if (s == SUIT_JI)
                continue;
            EXPECT_TRUE(suit < 0 || suit == s);
            suit = s;
        }
    }
}

TEST_F(TumikomiTest, NoPatternStacksNothing)
{
    for (int code : {0, 19, 46, -3, 1000}) {
        auto t = make_team(1, 50);
        t->deal_pattern = code;
        t->draw_mode = 200;
        EXPECT_EQ(stack(*t), 0) << code;
    }
    EXPECT_EQ(tumikomi(nullptr, hand, 0), 0);
    EXPECT_STREQ(syo_waza_name(37), "国士無双積");
    EXPECT_STREQ(syo_waza_name(71), "九蓮宝燈陣");
    EXPECT_STREQ(syo_waza_name(72), "");
}
