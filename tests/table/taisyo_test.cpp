// The target and rule lists of the player's skills: which team is listed,
// what a choice writes, what cancel clears, and the rules never offered.
#include "table/taisyo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/hit.h"
#include "app/waku.h"
#include "mahjong/ru3_sys.h"
#include "match/match_fixture.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "skills/member_rec.h"

namespace {

// Drives the target and rule lists one frame at a time against a connected match and checks what
// each choice leaves behind. A test calls open() for a seat layout, sets up a list with
// taisyo_sel_set or sub_sel_set, then steps it through frame(). The result is 0 while the list
// waits, -1 once a target is chosen, and 1 when it is cancelled, a rule is decided or there is
// nothing to do. Choices are read back from the shared g_sub_sel_pick.
struct Lists : ConnectedMatch {
    mjgamechr* a = nullptr;
    mjgamechr* other = nullptr;
    waza_rec w{};
    void open(int layout)
    {
        match_connect(layout);
        // A pool that already exists is kept; only a null one is initialised.
        if (!hit_pool)
            hit_init();
        waku_init();
        for (int i = 0; i < g_mjgamechr_cnt; ++i) {
            mjgamechr* c = g_mjgamechr[i];
            // A character whose team has cpu_flag 0 becomes a, the last such one winning; other
            // keeps the first character that fails that test.
            if (c && c->team && c->team->cpu_flag == 0)
                a = c;
            else if (c && !other)
                other = c;
        }
        ASSERT_NE(a, nullptr);
        ASSERT_NE(other, nullptr);
        a->team->act.active = 1;  // the skill the list is for
    }
    void TearDown() override
    {
        g_BtnTrigger = 0;
        // The list is closed while the match it was opened on still stands, before the base
        // fixture's teardown.
        taisyo_win_free();
        ConnectedMatch::TearDown();
    }
    int frame(uint32_t trigger = 0)
    {
        // The press lasts for one call: it is cleared after the step, so a later frame() without
        // an argument sees no button.
        g_BtnTrigger = trigger;
        const int r = sub_sel_ctrl();
        g_BtnTrigger = 0;
        return r;
    }
};

TEST_F(Lists, ATargetOfTheOwnTeamIsChosenFromItsMembers)
{
    open(MJ_LAYOUT_TWO);
    taisyo_sel_set(a, 0, &w, 0);
    EXPECT_EQ(frame(), 0);
    ASSERT_EQ(taisyo_rows(), a->team->member_count);
    EXPECT_EQ(frame(BTN_DECIDE), 0) << "decide with no row hovered";
    taisyo_hover_set(1);
    EXPECT_EQ(frame(BTN_DECIDE), -1);
    EXPECT_EQ(g_sub_sel_pick.member, &a->team->member[1]);
    EXPECT_EQ(g_sub_sel_pick.team, nullptr);
    EXPECT_EQ(taisyo_rows(), 0) << "the list is closed";
    EXPECT_EQ(a->team->act.active, 1);
}

TEST_F(Lists, AnOpponentsTargetListsTheOtherTeam)
{
    open(MJ_LAYOUT_TWO);
    // Only the last argument differs from the own-team case: 0 lists a's members, 8 lists those of
    // other.
    taisyo_sel_set(a, 0, &w, 8);
    EXPECT_EQ(frame(), 0);
    ASSERT_EQ(taisyo_rows(), other->team->member_count);
    taisyo_hover_set(0);
    EXPECT_EQ(frame(BTN_DECIDE), -1);
    EXPECT_EQ(g_sub_sel_pick.member, &other->team->member[0]);
}

TEST_F(Lists, AMemberOutOfActionCannotBeChosen)
{
    open(MJ_LAYOUT_TWO);
    a->team->member[0].out_of_action = 1;
    taisyo_sel_set(a, 0, &w, 0);
    EXPECT_EQ(frame(), 0);
    taisyo_hover_set(0);
    EXPECT_EQ(frame(BTN_DECIDE), 0);
    // The member still takes up a row; only deciding on it is refused.
    EXPECT_EQ(taisyo_rows(), a->team->member_count) << "the list stays";
    a->team->member[0].out_of_action = 0;
}

TEST_F(Lists, CancelLeavesNoSkill)
{
    open(MJ_LAYOUT_TWO);
    taisyo_sel_set(a, 0, &w, 0);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(frame(BTN_CANCEL), 1);
    EXPECT_EQ(a->team->act.active, 0);
    EXPECT_EQ(g_sub_sel_pick.member, nullptr);
}

TEST_F(Lists, AtFourSeatsAnOpponentsTargetCountsAsCancelled)
{
    open(MJ_LAYOUT_FOUR);
    taisyo_sel_set(a, 0, &w, 8);
    int r = 0;
    // The cancel may come on any of the first three frames; the loop stops at the first non-zero
    // result.
    for (int n = 0; n < 3 && r == 0; ++n)
        r = frame();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(a->team->act.active, 0);
}

TEST_F(Lists, TheRuleListWritesTheRuleOrLeavesItAlone)
{
    open(MJ_LAYOUT_TWO);
    for (int rule : rule_list) {
        EXPECT_NE(rule, RULE_NO_TUMIKOMI);
        EXPECT_NE(rule, RULE_NO_HAIPAI_BREAK);
    }
    g_mj_client_sys->rule_mode = RULE_NONE;
    const int32_t count = g_mj_client_sys->rule_cnt;
    sub_sel_set(a, SUB_SEL_RULE);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(frame(BTN_CANCEL), 1);
    // Cancel and decide both return 1 here, so the pick tells them apart: 0 after a cancel, the
    // hovered rule after a decide.
    EXPECT_EQ(g_sub_sel_pick.rule, 0);
    EXPECT_EQ(g_mj_client_sys->rule_mode, RULE_NONE);
    EXPECT_EQ(g_mj_client_sys->rule_cnt, count);

    sub_sel_set(a, SUB_SEL_RULE);
    EXPECT_EQ(frame(), 0);
    taisyo_hover_set(2);
    EXPECT_EQ(frame(BTN_DECIDE), 1);
    EXPECT_EQ(g_sub_sel_pick.rule, rule_list[2]);
    EXPECT_EQ(g_mj_client_sys->rule_mode, rule_list[2]);
    // Only the decide counts: from 4, say, the cancel leaves 4 and the decide makes it 5.
    EXPECT_EQ(g_mj_client_sys->rule_cnt, count + 1);
}

TEST_F(Lists, CommandsWithNoEffectFinishAtOnce)
{
    open(MJ_LAYOUT_TWO);
    for (int kind : {11, 12, 14, 18, 20}) {
        sub_sel_set(a, kind);
        EXPECT_EQ(frame(), 1) << kind;
    }
}

}  // namespace

namespace {

TEST_F(Lists, TheMatchsEndClosesAnOpenList)
{
    open(MJ_LAYOUT_TWO);
    taisyo_sel_set(a, 0, &w, 0);
    EXPECT_EQ(frame(), 0);
    // Without an open list here, the final check for 0 rows would prove nothing.
    ASSERT_GT(taisyo_rows(), 0);
    // the fixture's referee stand-in is not the driver's: free it here
    delete g_kari_mas;
    g_kari_mas = nullptr;
    g_mj.active = 1;
    mj_main_exit();
    EXPECT_EQ(taisyo_rows(), 0) << "no list (and no waku) outlives the match";
}

}  // namespace
