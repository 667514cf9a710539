/*
 * Checks the two bookkeeping passes over a team record: team_count_down, which steps timers and
 * seals, and team_reset, which clears the passing state and restores percentages. Each test starts
 * from a zeroed record, sets the fields it cares about, runs one pass and compares the result.
 */
#include "match/team_books.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// make_unique value-initialises the record, and the tests rely on untouched fields being 0.
std::unique_ptr<mjbtlteam> blank_team()
{
    return std::make_unique<mjbtlteam>();
}

TEST(TeamCountDown, CountersSealsAndTurnsFall)
{
    auto team = blank_team();
    team->no_waza = 5;
    team->member[0].stop_turn = 3;
    // member_count is still 0 here, yet slots 0 and 7 are expected to count down, so the pass must
    // not stop at the member count.
    team->member[7].drain_turn = 1;
    team->member[2].stop_turn_b = 0;
    struct {
        int32_t before, after;
    } const seals[] = {{0, 0}, {1, 0}, {50, 49}, {99, 98}, {100, 100}, {150, 150}, {-1, -1}};
    for (size_t i = 0; i < std::size(seals); ++i) {
        team->waza_seal[i] = seals[i].before;
        team->team_cnt[i] = seals[i].before;
    }
    EXPECT_EQ(team_count_down(team.get()), 1);
    EXPECT_EQ(team->no_waza, 0);
    EXPECT_EQ(team->member[0].stop_turn, 2);
    EXPECT_EQ(team->member[7].drain_turn, 0);
    EXPECT_EQ(team->member[2].stop_turn_b, 0);
    for (size_t i = 0; i < std::size(seals); ++i) {
        EXPECT_EQ(team->waza_seal[i], seals[i].after) << "seal " << seals[i].before;
        EXPECT_EQ(team->team_cnt[i], seals[i].after) << "counter " << seals[i].before;
    }
}

// This one counter breaks the countdown rule: below 99 it stands still, so 50 stays 50, and from
// 99 on it rises by one per call.
TEST(TeamCountDown, StopCounterCountsUpFrom99)
{
    struct {
        int32_t before, after;
    } const cases[] = {{0, 0}, {1, 1}, {50, 50}, {98, 98}, {99, 100}, {200, 201}, {201, 202}};
    for (const auto& c : cases) {
        auto team = blank_team();
        team->team_cnt[TEAM_CNT_STOP_COUNT] = c.before;
        team_count_down(team.get());
        EXPECT_EQ(team->team_cnt[TEAM_CNT_STOP_COUNT], c.after) << c.before;
    }
}

TEST(TeamReset, SetsPercentagesAndClearsTheHandWords)
{
    auto team = blank_team();
    team->reset_cnt = 2;
    team->act.active = 1;
    team->act_saved_flag = 1;
    team->log.shown = 1;
    team->no_waza = 3;
    team->cpu_rest = 4;
    team->ron_seal = 1;
    team->deal_waza_uid = 77;
    team->tumo_sel[TUMO_SEL_NATURAL] = 1;
    team->points = 25000;
    team->gauge = 40;
    team->gauge_clear = 1;
    team->waza_use[5] = 2;
    // The points and the reset count survive, the latter going from 2 to 3, while the gauge is
    // emptied with gauge_clear set.
    team_reset(team.get(), nullptr);
    EXPECT_EQ(team->reset_cnt, 3);
    EXPECT_EQ(team->act.active, 0);
    EXPECT_EQ(team->act_saved_flag, 0);
    EXPECT_EQ(team->log.shown, 0u);
    EXPECT_EQ(team->no_waza, 0);
    EXPECT_EQ(team->cpu_rest, 0);
    EXPECT_EQ(team->ron_seal, 0);
    EXPECT_EQ(team->deal_waza_uid, 0u);
    EXPECT_EQ(team->tumo_sel[TUMO_SEL_NATURAL], 0);
    EXPECT_EQ(team->points, 25000);
    EXPECT_EQ(team->share[1], 34);
    EXPECT_EQ(team->share[2], 66);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(team->eff_pct[i], 100);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(team->luck_pct[i], 100);
    EXPECT_EQ(team->eff_pct_hand, 100);
    EXPECT_EQ(team->rsv_255928, 1);
    // the effect part of the reset
    EXPECT_EQ(team->gauge, 0);
    EXPECT_EQ(team->waza_use[5], 0);
}

}  // namespace
