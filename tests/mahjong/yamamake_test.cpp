// Wall building: the pickers, the masked pick's gate, the variants and their
// masks, the attempt side effects on the team record and the repeat guard.
#include "mahjong/yamamake.h"

#include "deal_fixture.h"
#include "mahjong/hai.h"
#include "mahjong/yama.h"
#include "mj_fixture.h"
#include "tools/lib/match_check.h"

#include <gtest/gtest.h>

namespace {

bool masked(int kind) { return yama_mask[hai_make(kind, 0)] == 1; }

}  // namespace

// From every start kind and copy, on an open pool and on one where only a
// few tiles are left, a picker answers a free real tile or 0.
TEST(YamamakeTest, PickersAnswerOnlyFreeTiles)
{
    for (int crowd = 0; crowd < 2; ++crowd)
        for (int kv = 0; kv < 100; ++kv)
            for (int cv = 0; cv < 4; ++cv) {
                pools_clear();
                if (crowd)
                    for (int c = 0; c < 256; ++c)
                        if (hai_valid(static_cast<hai_code>(c)) && c % 17 != 0)
                            yama_used[c] = 1;
                mask_pct = 100;
                for (int k = 1; k <= HAI_KIND_MAX; k += 3)
                    hosei_bar[k] = 1;
                const hai_code picks[3] = {
                    (deck_script({kv, cv, 0}), hai_pick_mask()),
                    (deck_script({kv, cv, 2}), hai_pick_free()),
                    (deck_script({cv}), hai_pick_copy(kv % 35)),
                };
                for (hai_code t : picks) {
                    if (!t)
                        continue;
                    ASSERT_TRUE(hai_valid(t)) << kv << " " << cv << " " << int(t);
                    ASSERT_EQ(yama_used[t], 0) << int(t);
                    ASSERT_LT(yama_cnt[t & 63], 4);
                }
                if (!crowd) {
                    EXPECT_NE(picks[0], 0);
                    EXPECT_EQ(hosei_bar[picks[0] & 63], 0);  // no kind is masked
                    EXPECT_EQ(hosei_bar[picks[1] & 63], 0);
                }
            }
    // A kind outside 1..34 gives nothing.
    pools_clear();
    for (int k : {0, 35, 63, -1, 200}) {
        deck_script({0});
        EXPECT_EQ(hai_pick_copy(k), 0) << k;
    }
}

TEST(YamamakeTest, MaskedPickGateAndBar)
{
    pools_clear();
    mask_pct = 0;
    deck_script({5, 0, 0});
    EXPECT_EQ(hai_pick_mask(), 0);  // a roll below 0 never succeeds
    EXPECT_EQ(deck_taken(), 3);
    // The bar holds for an unmasked kind and not for a masked one.
    mask_pct = 50;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        hosei_bar[k] = 1;
    deck_script({5, 0, 49});
    EXPECT_EQ(hai_pick_mask(), 0);
    yamamake_mask_group(1, 1);  // the bamboos
    deck_script({5, 0, 49});
    const hai_code t = hai_pick_mask();
    EXPECT_GE(t & 63, 10);
    EXPECT_LE(t & 63, 18);
    deck_script({5, 0, 50});
    EXPECT_EQ(hai_pick_mask(), 0);  // gate: 50 is not below 50
    // The free pick's second pass ignores the bar.
    deck_script({5, 0, 1});
    EXPECT_NE(hai_pick_free(), 0);
}

TEST(YamamakeTest, MaskOffByTableAndRange)
{
    pools_clear();
    yamamake_mask_all(1);
    yamamake_mask_off_ptr(hai_class);
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(yama_mask[hai_make(k, c)], hai_class[k] ? 0 : 1) << k;
    yamamake_mask_off_range(12, 10);  // nothing
    EXPECT_TRUE(masked(11));
    yamamake_mask_off_range(10, 12);
    EXPECT_FALSE(masked(10) || masked(11) || masked(12));
    EXPECT_TRUE(masked(13));
}

TEST(YamamakeTest, VariantChoiceByLuckAndSide)
{
    auto player = make_team(0);
    auto cpu = make_team(1);
    int32_t v[4];
    // The choice roll is the first number; 0 passes any luck above 0.
    struct {
        const mjbtlteam* team;
        int32_t luck;
        int attempt;
        int expect;
    } cases[] = {
        {player.get(), 19, 0, YAMA_VARIANT_NONE}, {player.get(), 20, 0, YAMA_VARIANT_A},
        {cpu.get(), 19, 0, YAMA_VARIANT_NONE},    {cpu.get(), 20, 2, YAMA_VARIANT_A},
        {player.get(), 20, 10, YAMA_VARIANT_NONE},
    };
    for (const auto& c : cases) {
        pools_clear();
        deck_script({0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(yamamake_variant(*c.team, c.luck, c.attempt, v), c.expect) << c.luck << " " << c.attempt;
    }
    // Variant A's roll fails (99), then variant B's roll: the player's team
    // needs 50, a computer team 40.
    pools_clear();
    deck_script({99, 0, 0, 0, 0, 0});
    EXPECT_EQ(yamamake_variant(*player, 45, 0, v), YAMA_VARIANT_NONE);
    deck_script({99, 0, 0, 0, 0, 0});
    EXPECT_EQ(yamamake_variant(*cpu, 45, 0, v), YAMA_VARIANT_B);
    deck_script({99, 0, 0, 0, 0, 0});
    EXPECT_EQ(yamamake_variant(*player, 50, 0, v), YAMA_VARIANT_B);
}

TEST(YamamakeTest, VariantMasksAndValues)
{
    auto player = make_team(0);
    auto cpu = make_team(1);
    int32_t v[4];
    // A with v = 2: only the simples open, bonus 30 for the player's team
    // only; the pair tendency 200 from a number of 80 or more.
    deck_script({0, 85, 3, 2});
    ASSERT_EQ(yamamake_variant(*player, 60, 0, v), YAMA_VARIANT_A);
    EXPECT_EQ(v[0], 100);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 200);
    EXPECT_EQ(v[3], 30);
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        EXPECT_EQ(masked(k), hai_simple[k] == 0) << k;
    deck_script({0, 10, 3, 2});
    ASSERT_EQ(yamamake_variant(*cpu, 60, 0, v), YAMA_VARIANT_A);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 0);
    // A with v = 7: nothing masked whatever the group.
    deck_script({0, 10, 4, 7});
    yamamake_variant(*player, 60, 0, v);
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        EXPECT_FALSE(masked(k)) << k;
    // A with v = 10 (bit 1 set) and the dragons as the group: one more
    // random group (1, the bamboos).
    deck_script({0, 10, 4, 10, 1});
    yamamake_variant(*player, 60, 0, v);
    EXPECT_TRUE(masked(32) && masked(10) && masked(18));
    EXPECT_FALSE(masked(1) || masked(28));
    EXPECT_EQ(deck_taken(), 5);
    // B with c = 5: terminals and honours open; 90/30/0 and mask_pct luck + 100.
    deck_script({99, 0, 5});
    ASSERT_EQ(yamamake_variant(*cpu, 45, 0, v), YAMA_VARIANT_B);
    EXPECT_EQ(v[0], 90);
    EXPECT_EQ(v[1], 30);
    EXPECT_EQ(v[3], 100);
    EXPECT_EQ(mask_pct, 145);
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        EXPECT_EQ(masked(k), hai_class[k] == 0) << k;
    // B with c = 1: the all-green kinds and one suit (2, the circles) open.
    deck_script({99, 0, 1, 2});
    yamamake_variant(*cpu, 45, 0, v);
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        EXPECT_EQ(masked(k), !(hai_green[k] || (k >= 19 && k <= 27))) << k;
    // B with c = 0: a suit masked and the triplet tendency 200.
    deck_script({99, 0, 16, 0});
    yamamake_variant(*cpu, 45, 0, v);
    EXPECT_EQ(v[1], 200);
    EXPECT_TRUE(masked(1) && masked(9));
    EXPECT_FALSE(masked(10));
}

TEST(YamamakeTest, RepeatGuardAtTwoSeats)
{
    ru3_sys_alloc();
    ru3_sys_init(MJ_LAYOUT_VS);
    for (int same : {4, 5}) {
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 13; ++i) {
                haipai_prev[s][i] = static_cast<uint8_t>(hai_make(1 + i, 0));
                haipai_buf[s][i] = static_cast<uint8_t>(hai_make(20 + i % 10, 1));
            }
        for (int n = 0; n < same; ++n)
            haipai_buf[n % 2][n] = static_cast<uint8_t>(hai_make(1 + n, 2));  // same kind, other copy
        EXPECT_EQ(yamamake_repeat_refused(2), same == 5) << same;
    }
    ru3_sys_free();
}

// The attempt side effects on the team record: every attempt leaves the pair
// tendency at 0; from attempt 4 on the tendencies 50/50/0 and deal luck 0
// stay; from attempt 10 on the deal luck is 0.
TEST(YamamakeTest, AttemptSideEffectsStay)
{
    ru3_sys_alloc();
    ru3_sys_init(MJ_LAYOUT_VS);
    for (int r = 0; r < 4; ++r)
        ru3_sys_cur->seat[r].seat_id = static_cast<uint8_t>(r);
    seki_set(0, 1);
    struct {
        int attempt;
        int32_t luck, pair, trip, run;
    } cases[] = {
        {0, 30, 0, 20, 60}, {3, 30, 0, 20, 60}, {4, 0, 0, 50, 50}, {10, 0, 0, 50, 50},
    };
    for (const auto& c : cases) {
        auto a = make_team(0, 30);
        auto b = make_team(1, 30);
        for (auto* t : {a.get(), b.get()}) {
            t->tend[0] = 70;
            t->tend[1] = 20;
            t->tend[2] = 60;
        }
        mjbtlteam* teams[2] = {a.get(), b.get()};
        kyoku_init();
        yama_reset();
        yamamake(teams, 2, c.attempt);
        for (auto* t : teams) {
            EXPECT_EQ(t->luck[0], c.luck) << c.attempt;
            EXPECT_EQ(t->tend[0], c.pair) << c.attempt;
            EXPECT_EQ(t->tend[1], c.trip) << c.attempt;
            EXPECT_EQ(t->tend[2], c.run) << c.attempt;
        }
    }
    ru3_sys_free();
}

// A missing team builds no hand: every attempt fails, the wall stays as
// shuffled and the other team's stacking list is still cleared.
TEST(YamamakeTest, MissingTeamsLeaveTheShuffle)
{
    ru3_sys_alloc();
    ru3_sys_init(MJ_LAYOUT_VS);
    for (int r = 0; r < 4; ++r)
        ru3_sys_cur->seat[r].seat_id = static_cast<uint8_t>(r);
    seki_set(0, 1);
    kyoku_init();
    yama_reset();
    yama_ent before[136];
    std::memcpy(before, ru3_sys_cur->yama, sizeof before);
    auto a = make_team(0, 0);
    a->stack_cnt_list = 1;
    a->stack_kind[0] = 5;
    mjbtlteam* teams[2] = {a.get(), nullptr};
    EXPECT_EQ(yamamake_try(teams, 2), -1);
    EXPECT_EQ(std::memcmp(before, ru3_sys_cur->yama, sizeof before), 0);
    EXPECT_EQ(a->stack_cnt_list, 0);
    EXPECT_EQ(yamamake_try(nullptr, 2), -1);
    EXPECT_EQ(yama_perm_fault(ru3_sys_cur), "");
    ru3_sys_free();
}
