/*
 * Checks how skills used around the deal are matched to a timing and put in order. dealskill_find
 * answers the id of a team that can act, or 0, while haipai_team answers how many teams act and
 * lists their numbers in deal_team. A team gets there through a pending skill, set up here by
 * pend, or at timing 4 through its computer list. A pending skill of type 126, the skip, goes
 * ahead of the order roll and can cancel the other team's skill.
 */
#include "match/deal_skill.h"

#include <gtest/gtest.h>

#include "app/rand.h"
#include "match/team_books.h"
#include "skills/kouka.h"
#include "skills/schk.h"
#include "skills/waza_list.h"
#include "tools/lib/skill_fixture.h"

namespace {

TEST(HaipaiTimeOk, AcceptedTimings)
{
    struct {
        int asked;
        int accepted[7];
    } const cases[] = {
        {2, {1, 3, 4, 5, 12, 17}}, {3, {1, 2, 3, 12}}, {4, {17}}, {5, {}},
        {6, {1, 7, 12, 13, 14}},   {8, {1}},           {18, {18}}, {1, {}}, {0, {}},
    };
    for (const auto& c : cases) {
        for (int u = -1; u <= 25; ++u) {
            bool want = false;
            // The unused places of accepted hold 0, so 0 is left out here; otherwise skill timing
            // 0 would be expected to pass.
            for (int a : c.accepted)
                want = want || (a != 0 && a == u);
            EXPECT_EQ(haipai_time_ok(c.asked, u), want ? 1 : 0) << "asked " << c.asked << ", skill " << u;
        }
    }
}

// A free skill of the team's first member that the team may use now.
waza_rec* usable_skill(mjbtlteam& team)
{
    btl_member& m = team.member[0];
    for (int k = 0; k < member_waza_limit(m); ++k)
        if (m.waza[k].cost_type == WAZA_COST_FREE && schk(m.waza[k], team) == SCHK_OK)
            return &m.waza[k];
    return nullptr;
}

// The team's seat has chosen a usable skill, with its timing and type as given.
void pend(skill_fixture& fx, int t, int timing, int type = 3)
{
    mjbtlteam& team = fx.team(t);
    waza_rec* w = usable_skill(team);
    // ASSERT_NE leaves only this helper when it fails; the calling test runs on with no skill
    // pending.
    ASSERT_NE(w, nullptr);
    cc_set_waza(*w, team, &fx.team(1 - t), nullptr, 0);
    // Written after cc_set_waza, so the test's timing and type stand whatever the chosen skill
    // brings.
    team.act.waza.timing = timing;
    team.act.waza.kouka_type = static_cast<int16_t>(type);
}

struct DealSkillTest : ::testing::Test {
    skill_fixture fx{5};
    // The member hides the free function of the same name, so the call needs the leading ::.
    void pend(int t, int timing, int type = 3) { ::pend(fx, t, timing, type); }
    // No usable skill at any timing.
    void no_skills(int t) { fx.team(t).no_waza = 1; }
};

TEST_F(DealSkillTest, FindsTheFirstTeamThatCanAct)
{
    no_skills(0);
    no_skills(1);
    EXPECT_EQ(dealskill_find(4), 0);
    fx.team(1).no_waza = 0;
    pend(1, 17);
    EXPECT_EQ(dealskill_find(4), static_cast<int>(fx.team(1).team_id)) << "asked 4 takes a skill of 17";
    EXPECT_EQ(dealskill_find(5), 0) << "asked 5 takes only 5";
    // haipai_time_ok accepts nothing for 5, not even 5 itself, so this match comes from the equal
    // timing.
    fx.team(1).act.waza.timing = 5;
    EXPECT_EQ(dealskill_find(5), static_cast<int>(fx.team(1).team_id));
}

TEST_F(DealSkillTest, AComputerTeamWithoutAPendingSkillActsAtTimingFourThroughItsList)
{
    // A precondition: with an empty list at timing 16, team 0 could not be counted below.
    ASSERT_NE(team_cpu_list(&fx.team(0), 16), 0) << "the demo skills list at timing 16";
    no_skills(1);
    EXPECT_EQ(haipai_team(4), 1);
    EXPECT_EQ(fx.game().deal_team[0], 0);
    EXPECT_EQ(haipai_team(3), 0) << "only timing 4 asks the lists";
    no_skills(0);
    EXPECT_EQ(haipai_team(4), 0) << "an empty timing-16 list";
}

TEST(DealSkillOrder, OrderRollAndTheDealSkip)
{
    struct {
        const char* name;
        int32_t luck0, luck1;
        int skip_team;  // pending type 126 (-1 none)
        int count;
        int first, second;
    } const cases[] = {
        {"both deal-target words 0 keep the team order", 0, 0, -1, 2, 0, 1},
        {"a much higher roll goes first", 0, 4000, -1, 2, 1, 0},
        {"the skip team goes first despite a lower roll", 4000, 0, 1, 2, 1, 0},
        {"the skip team 0 keeps its place", 0, 4000, 0, 2, 0, 1},
    };
    for (const auto& c : cases) {
        skill_fixture fx{9};
        fx.team(0).luck[0] = c.luck0;
        fx.team(1).luck[0] = c.luck1;
        // The skip cases ask timing 4 because only there does the other team, which has nothing
        // pending, come in through its list and make the count 2.
        if (c.skip_team >= 0) {
            // the skip at timing 4; the other team lists through its computer list
            pend(fx, c.skip_team, 4, 126);
            EXPECT_EQ(haipai_team(4), c.count) << c.name;
        } else {
            pend(fx, 0, 3);
            pend(fx, 1, 3);
            EXPECT_EQ(haipai_team(3), c.count) << c.name;
        }
        EXPECT_EQ(fx.game().deal_team[0], c.first) << c.name;
        EXPECT_EQ(fx.game().deal_team[1], c.second) << c.name;
        EXPECT_EQ(fx.game().deal_cur, 0) << c.name;
    }
}

TEST_F(DealSkillTest, TheSkipCancelsTheOtherTeamsDealSkill)
{
    pend(0, 3);
    pend(1, 3, 126);
    // Both flags are raised by hand so that their clearing can be seen.
    fx.team(0).log.shown = 1;
    fx.team(0).act_saved_flag = 1;
    // Team 0 would win the order roll with this luck, as in the cases above, but the skip removes
    // it from the list altogether and the count is 1.
    fx.team(0).luck[0] = 4000;
    EXPECT_EQ(haipai_team(3), 1);
    EXPECT_EQ(fx.game().deal_team[0], 1);
    EXPECT_EQ(fx.team(0).act.active, 0);
    EXPECT_EQ(fx.team(0).log.shown, 0u);
    EXPECT_EQ(fx.team(0).act_saved_flag, 0);
    EXPECT_EQ(fx.team(0).no_waza, 1) << "no skill until the next countdown";
    EXPECT_EQ(fx.team(1).act.active, 1);
}

}  // namespace
