// The status-effect store: stacking, exclusion, immunity, instant stop,
// removal, countdown, categories and the icon list.
#include "skills/kouka.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "table/kouka_draw.h"

namespace {

// Drives the effect store of a single zeroed member and checks what each add, removal and
// countdown leaves behind. The draw queue and the team-side store live outside the member, so they
// are cleared before each test as well. The tests add effects through one helper with a fixed
// source, then look at the returned entry, the live entries and the raw list count. Those last two
// can differ, because a removed entry may keep its slot until the list is compacted.
struct StoreTest : ::testing::Test {
    std::unique_ptr<btl_member> m = std::make_unique<btl_member>();
    member_key src{5, 3840};
    void SetUp() override
    {
        std::memset(m.get(), 0, sizeof(btl_member));
        m->member_id = 1;
        m->team_id = 3840;
        kouka_draw_clear();
        kouka_team_clear();
    }
    // Returns the stored entry, or null when the store refuses the effect. Tests use the pointer
    // for both purposes.
    kouka_rec* add(int type, int turn, int amount, int grade = 0)
    {
        return kouka_add(*m, src, 7, type, turn, amount, grade);
    }
    int live_of(int type)
    {
        int n = 0;
        // Goes over the raw count and filters, since entries already removed can still lie inside
        // it.
        for (int i = 0; i < m->kouka_count; ++i)
            n += kouka_live(m->kouka[i]) && m->kouka[i].type == type;
        return n;
    }
};

TEST_F(StoreTest, StackingAndOverwriting)
{
    add(KT_TENPAI_UP_SUM, 5, 50);
    add(KT_TENPAI_UP_SUM, 5, 40);
    kouka_rec* k = add(KT_TENPAI_UP_SUM, 5, 30);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(live_of(KT_TENPAI_UP_SUM), 1);
    // 50 + 40 + 30 would be 120, so the sum stops at 100.
    EXPECT_EQ(k->val, 100);
    EXPECT_EQ(k->turn, KOUKA_TURN_HAND);  // forced
    add(KT_TENPAI_UP_SUM, 5, 10, 1);       // another grade: a second entry
    EXPECT_EQ(live_of(KT_TENPAI_UP_SUM), 2);

    add(KT_URA_HUNTER, 3, 1);
    k = add(KT_URA_HUNTER, 4, 9);
    EXPECT_EQ(live_of(KT_URA_HUNTER), 1);
    // This type overwrites: the second add leaves 9, not 1 + 9.
    EXPECT_EQ(k->val, 9);

    k = add(KT_MIRYOU_FUYO_M, 3, 1);
    // The entry is filed under the plain type, so a later search has to use KT_MIRYOU_FUYO and not
    // the type that was passed in.
    EXPECT_EQ(k->type, KT_MIRYOU_FUYO);
}

TEST_F(StoreTest, ExclusionAndImmunityRefuseButStillQueueTheDisplay)
{
    ASSERT_NE(add(KT_DOKU_FUYO, 3, 100), nullptr);
    // Sampled after the poison has landed, so the one extra item below can come only from the
    // refused burn.
    const int queued = kouka_draw_count();
    EXPECT_EQ(add(KT_YAKEDO_FUYO, 3, 100), nullptr);
    EXPECT_EQ(kouka_draw_count(), queued + 1);
    EXPECT_EQ(live_of(KT_YAKEDO_FUYO), 0);

    add(KT_KYOUKA_MUKOU, 3, 1);
    EXPECT_EQ(add(KT_TEN_GUARD, 3, 10), nullptr);  // beneficial
    EXPECT_NE(add(KT_STUN_FUYO, 3, 1), nullptr);   // harmful still lands
}

TEST_F(StoreTest, InstantStopWipesEffectsAndResetsSkills)
{
    // Ten entries with the fixed turn value 200, to show that being fixed does not protect an
    // effect from the wipe.
    for (int i = 0; i < 10; ++i)
        add(KT_TEN_GUARD, 200, i);
    m->waza_count = 2;
    m->waza[0].cost_type = WAZA_COST_FREE;
    m->waza[0].wait_init = 4;
    m->waza[1].cost_type = WAZA_COST_NP_ALL;
    m->waza[1].np = 700;
    m->waza[1].np_lv = 7;
    add(KT_SOKUSI, 3, 1);
    // The wipe comes before the store: the new effect ends up as the sole entry, in slot 0.
    EXPECT_EQ(m->kouka_count, 1);
    EXPECT_EQ(m->kouka[0].type, KT_SOKUSI);
    // A free skill goes back to its full starting wait, while the NP skill below loses both its
    // points and its level.
    EXPECT_EQ(m->waza[0].wait, 4);
    EXPECT_EQ(m->waza[1].np, 0);
    EXPECT_EQ(m->waza[1].np_lv, 0);
}

TEST_F(StoreTest, RemovalTakesFixedEntriesFirstAndCountsDownEvasion)
{
    // The amounts 1, 2 and 3 tell the entries apart in the sum. After one removal 1 + 2 = 3 is
    // left, so the entry worth 3 was taken, and the timed one added first was passed over.
    add(KT_TEN_GUARD, 5, 1);
    add(KT_TEN_GUARD, 200, 2);
    add(KT_TEN_GUARD, 200, 3);
    kouka_del(*m, KT_TEN_GUARD);
    EXPECT_EQ(kouka_sum(*m, KT_TEN_GUARD), 3);  // the later fixed one went
    kouka_del(*m, KT_TEN_GUARD);
    kouka_del(*m, KT_TEN_GUARD);
    EXPECT_EQ(live_of(KT_TEN_GUARD), 0);

    for (int i = 0; i < 3; ++i)
        add(KT_KAIHI, 200, 1);
    // One call ends all three evasion entries, where each KT_TEN_GUARD call above took one.
    kouka_del(*m, KT_KAIHI);
    EXPECT_EQ(live_of(KT_KAIHI), 0);
    // Spent evasion entries wait for compaction: the category count, which
    // looks at `on` alone, still sees them.
    EXPECT_EQ(kouka_cat_count(*m, 225), 3);
}

TEST_F(StoreTest, CountdownAndHandClear)
{
    // Four lifetimes side by side: 1 runs out this turn, 150 lasts until the hand is cleared, 200
    // outlives the hand, and 0 has nothing left to count.
    add(KT_DOKU_FUYO, 1, 100);
    add(KT_TEN_GUARD, 150, 10);
    add(KT_HAN_GUARD, 200, 4);
    add(KT_STUN_FUYO, 0, 1);  // a timed add with turn 0
    kouka_turn(*m);
    EXPECT_EQ(live_of(KT_DOKU_FUYO), 0);
    EXPECT_EQ(live_of(KT_STUN_FUYO), 0);  // expired, not wrapped to 255
    // Entries that run out are also listed in kouka_end, in the order they were stored: poison
    // first, then the stun.
    ASSERT_EQ(m->kouka_end_count, 2);
    EXPECT_EQ(m->kouka_end[0].type, KT_DOKU_FUYO);
    EXPECT_EQ(live_of(KT_TEN_GUARD), 1);
    kouka_hand_clear(*m);
    EXPECT_EQ(live_of(KT_TEN_GUARD), 0);
    EXPECT_EQ(live_of(KT_HAN_GUARD), 1);
    // The raw count is 1 as well, so the dead entries have been dropped from the list and not just
    // marked.
    EXPECT_EQ(m->kouka_count, 1);
}

TEST_F(StoreTest, FullListCompactsThenRefuses)
{
    for (int i = 0; i < MEMBER_KOUKA_MAX; ++i)
        ASSERT_NE(add(KT_TEN_GUARD, 200, 1), nullptr);
    // Every slot is live, so compaction frees nothing and the add fails.
    EXPECT_EQ(add(KT_HAN_GUARD, 200, 1), nullptr);
    m->kouka[10].del = 1;  // one dead entry: room after compaction
    EXPECT_NE(add(KT_HAN_GUARD, 200, 1), nullptr);
    // The dead entry gave up its slot to the new one, which leaves the list exactly full again.
    EXPECT_EQ(m->kouka_count, MEMBER_KOUKA_MAX);
    m->kouka_count = 1000;  // a hostile count from a packet
    // A count larger than the array must lead to a refusal and never serve as an index.
    EXPECT_EQ(add(KT_HAN_GUARD, 200, 1), nullptr);
}

TEST_F(StoreTest, CategoriesAndTheirGuards)
{
    add(KT_DOKU_FUYO, 5, 1);
    add(KT_STUN_FUYO, 5, 1);
    add(KT_SEAL_NAKI, 5, 1);
    EXPECT_EQ(kouka_cat_del(*m, 239), 1);
    EXPECT_EQ(kouka_cat_del(*m, 240), 2);
    // Category removal compacts at once: 1 + 2 entries removed leave a raw count of 0.
    EXPECT_EQ(m->kouka_count, 0);

    add(KT_HAIPAI_GUARD, 200, 4);
    add(KT_GUARD_A, 200, 1);
    // With guard A present, category 243 reports nothing and removes nothing, although both
    // entries are still stored, as the 2 removed through 214 shows.
    EXPECT_EQ(kouka_cat_count(*m, 243), 0);
    EXPECT_EQ(kouka_cat_del(*m, 243), 0);
    EXPECT_EQ(kouka_cat_del(*m, 214), 2);  // removing guard A itself works
    EXPECT_EQ(kouka_cat_del(*m, 999), 0);
}

TEST(KoukaIcon, PositionsInTheIconList)
{
    // Cell 0 is a real position, held by type 3, so a missing icon has to be -1 and callers cannot
    // test for zero.
    const struct {
        int type, cell;
    } rows[] = {{40, 32}, {35, 70}, {2, -1}, {3, 0}, {207, 31}, {0, -1}, {300, -1}};
    for (const auto& r : rows)
        EXPECT_EQ(kouka_icon_no(r.type), r.cell) << r.type;
    EXPECT_STREQ(kouka_type_name(35), "点数回復");
    EXPECT_STREQ(kouka_type_name(246), "");
}

}  // namespace
