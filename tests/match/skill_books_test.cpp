// The bookkeeping around a skill use: booking, intervals, the questions the
// hand states ask, the skill-event setters, the call ability and blocks.
#include <gtest/gtest.h>

#include "app/rand.h"
#include "match/team_books.h"
#include "skill_table.h"
#include "skills/kouka.h"
#include "skills/waza_list.h"
#include "tools/lib/skill_fixture.h"

namespace {

// The fixture's first NP skill of team 0's first member, requested.
waza_rec& request_np_skill(skill_fixture& fx)
{
    // The search goes by cost type and never by skill id, so a test may change the record's
    // waza_id and still get the same record on its next call.
    btl_member& m = fx.member(0, 0);
    for (int k = 0; k < member_waza_limit(m); ++k) {
        if (m.waza[k].cost_type == WAZA_COST_NP_ALL) {
            // Clearing the request first drops an argument left by an earlier use; with one set,
            // waza_use_set books nothing.
            fx.game().req = {};
            fx.game().req.active = 1;
            // The request takes a copy while the caller gets the member's own record, so later
            // edits to the returned record do not reach the request.
            fx.game().req.waza = m.waza[k];
            return m.waza[k];
        }
    }
    // ADD_FAILURE marks the test failed but carries on, so a valid record must still be returned.
    ADD_FAILURE() << "no NP skill";
    return m.waza[0];
}

TEST(WazaUseSet, IntervalOfClassWordOne)
{
    // The interval is drawn at random, so several seeds are played and only its bounds are
    // checked.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        skill_fixture fx{seed};
        mjbtlteam& team = fx.team(0);
        team.cpu_level = 1;  // class 0
        waza_rec& w = request_np_skill(fx);
        w.np_lv_max = 2;     // + 1, and no extra draw below 3
        ASSERT_EQ(waza_use_set(), 1);
        // The class draws 7 to 9 and the level maximum of 2 adds 1, so the interval lies between 8
        // and 10.
        const int32_t interval = team.waza_cpu_int[w.waza_id];
        EXPECT_GE(interval, 7 + 1) << seed;
        EXPECT_LE(interval, 9 + 1) << seed;
        EXPECT_GE(team.cpu_rest, 3) << seed;
        EXPECT_LE(team.cpu_rest, 4) << seed;
        EXPECT_EQ(team.waza_use[w.waza_id], 1);
        EXPECT_EQ(w.use_cnt, 1);
    }
}

TEST(WazaReqChk, TheRequestedSkillExists)
{
    skill_fixture fx{3};
    request_np_skill(fx);
    EXPECT_EQ(waza_req_chk(), 1);
    // Only uniq_id changes here; the other fields still match the member's skill, which shows that
    // the lookup depends on this number.
    fx.game().req.waza.uniq_id = 99999;
    EXPECT_EQ(waza_req_chk(), 0);
    fx.game().req = {};
    EXPECT_EQ(waza_req_chk(), 0) << "a cleared request names nothing";
}

TEST(WazaUseSet, SpendingTheChargeAndKeepingIt)
{
    skill_fixture fx{2};
    waza_rec& w = request_np_skill(fx);
    // These values are set after the request was copied, so finding 340 and 3 in the used fields
    // below shows that booking reads the member's record, not the request.
    w.np = 340;
    w.np_lv = 3;
    w.wait_init = 4;
    fx.member(0, 0).c_gauge = -5;
    ASSERT_EQ(waza_use_set(), 1);
    EXPECT_EQ(w.np, 0);
    EXPECT_EQ(w.np_lv, 0);
    EXPECT_EQ(w.np_used, 340);
    EXPECT_EQ(w.np_lv_used, 3);
    EXPECT_EQ(w.wait, 4);
    EXPECT_EQ(fx.member(0, 0).c_gauge, 0) << "the owner's values are raised to 0";

    // The request is still in place after the first booking, so the same skill can be booked again
    // and its count goes from 1 to 2.
    w.np = 250;
    w.np_lv = 2;
    w.no_spend = 1;
    ASSERT_EQ(waza_use_set(), 1);
    EXPECT_EQ(w.np, 250) << "the no-spend flag keeps the charge";
    EXPECT_EQ(w.np_lv, 2);
    EXPECT_EQ(w.use_cnt, 2);

    fx.game().req.arg = 1;
    EXPECT_EQ(waza_use_set(), 1) << "a request with an argument books nothing";
    EXPECT_EQ(w.use_cnt, 2);
    // The argument is still set, yet the answer is now 0: an unknown skill is refused even where a
    // known one would return 1 without booking.
    fx.game().req.waza.uniq_id = 99999;
    EXPECT_EQ(waza_use_set(), 0) << "an unknown skill";
}

TEST(WazaUseSet, ASkillIdOutsideThePerIdTablesWritesNoTable)
{
    skill_fixture fx{4};
    mjbtlteam& team = fx.team(0);
    for (int16_t id : {int16_t{-1}, int16_t{1024}, int16_t{30000}}) {
        waza_rec& w = request_np_skill(fx);
        w.waza_id = id;
        // Record and request both carry the odd id, so the two agree whichever one the booking
        // reads.
        fx.game().req.waza.waza_id = id;
        const auto use = std::make_unique<int32_t[]>(TEAM_WAZA_IDS);
        std::copy(team.waza_use, team.waza_use + TEAM_WAZA_IDS, use.get());
        // The use still succeeds with 1; only the per-id count is left out, and the whole table is
        // compared to show that no other entry was touched.
        EXPECT_EQ(waza_use_set(), 1) << id;
        EXPECT_TRUE(std::equal(team.waza_use, team.waza_use + TEAM_WAZA_IDS, use.get())) << id;
    }
}

TEST(WazaCooldownSet, ClassesAndTheirRanges)
{
    // lo and hi are the bounds before the level additions. For word 0, 7 to 9 plus 2 plus a draw
    // of 0 to 2 gives 9 to 13. Words 8 and 40 share one row of bounds, so large words stay in the
    // last class.
    struct {
        int32_t word;
        int lo, hi, rest_lo, rest_hi;
    } const cases[] = {
        {0, 7, 9, 3, 4}, {3, 6, 8, 2, 3}, {4, 5, 7, 1, 3}, {7, 4, 6, 0, 1}, {8, 3, 5, 0, 0}, {40, 3, 5, 0, 0},
    };
    skill_table t;
    waza_rec w{};
    w.waza_id = 12;
    w.np_lv_max = 4;  // + 2, + 0..2
    for (const auto& c : cases) {
        for (int i = 0; i < 16; ++i) {
            t.team(0).cpu_level = c.word;
            waza_cooldown_set(t.team(0), w);
            const int32_t v = t.team(0).waza_cpu_int[12];
            EXPECT_GE(v, c.lo + 2) << c.word;
            EXPECT_LE(v, c.hi + 4) << c.word;
            EXPECT_GE(t.team(0).cpu_rest, c.rest_lo) << c.word;
            EXPECT_LE(t.team(0).cpu_rest, c.rest_hi) << c.word;
        }
    }
    // 77 and 5 are marker values outside what the call is expected to write, so any write would
    // show.
    t.team(0).cpu_level = -2;
    t.team(0).waza_cpu_int[12] = 77;
    t.team(0).cpu_rest = 5;
    waza_cooldown_set(t.team(0), w);
    EXPECT_EQ(t.team(0).waza_cpu_int[12], 77) << "a class below 0 leaves both";
    EXPECT_EQ(t.team(0).cpu_rest, 5);
}

TEST(SkillQuestions, FourSeatsAnswerNothing)
{
    skill_table t(MJ_LAYOUT_P4);
    // The request, the pending counter and the skill event are filled in so that the zeros below
    // come from the four-seat layout, not from an empty state.
    t.g->req.active = 1;
    t.g->counter_pending = 3;
    t.g->sys.waza_ev.a[1] = static_cast<int32_t>(t.team(0).team_id);
    EXPECT_EQ(cpu_deal_waza(&t.team(0)), 0);
    EXPECT_EQ(cpu_deal_waza2(&t.team(0)), 0);
    EXPECT_EQ(team_cpu_list(&t.team(0), 2), 0);
    EXPECT_EQ(skill_avail(&t.seat(0), 2), 0);
    EXPECT_EQ(grd_chk_team(&t.team(1)), 0);
    EXPECT_EQ(counter_avail(), 0);
    // With four seats the clear does nothing either, and the 3 stays; the two-seat test below sees
    // the same call bring 2 down to 0.
    counter_pending_clear();
    EXPECT_EQ(t.g->counter_pending, 3);
}

TEST(SkillQuestions, TwoSeatListsAndTheCounterQuestion)
{
    skill_fixture fx{6};
    EXPECT_EQ(cpu_deal_waza(&fx.team(0)), 1);
    EXPECT_GT(g_waza_list.count, 0);
    EXPECT_EQ(cpu_pick_state(), waza_list_pending);
    EXPECT_EQ(skill_avail(&fx.seat(1), 16), 1) << "team 0 answers for seat 1";
    // Barring team 0 alone turns seat 1's answer to 0, which confirms whose skills are asked
    // about.
    fx.team(0).no_waza = 1;
    EXPECT_EQ(skill_avail(&fx.seat(1), 16), 0);
    fx.game().req.active = 1;
    fx.game().sys.waza_ev.a[1] = static_cast<int32_t>(fx.team(0).team_id);
    // Both members of team 1 hold the counter (demo skill 11), but play
    // never asks the counter question. Asked, both are listed; a team with
    // an activation of its own pending has no counter.
    EXPECT_EQ(counter_avail(), 0);
    // The list held entries earlier in this test, so a question that is not asked must also leave
    // it empty.
    EXPECT_EQ(g_waza_list.count, 0);
    // This switch is global and outlives the test, so it is turned off again below.
    g_counter_question = true;
    EXPECT_EQ(counter_avail(), 2);
    EXPECT_EQ(g_waza_list.ent[0].waza->waza_id, 11);
    fx.team(1).act.active = 1;
    EXPECT_EQ(counter_avail(), 0);
    fx.team(1).act.active = 0;
    g_counter_question = false;
    fx.game().counter_pending = 2;
    counter_pending_clear();
    EXPECT_EQ(fx.game().counter_pending, 0);
}

TEST(WazaEv, SettersFromTheListAndOnAnEmptyList)
{
    skill_table t;
    waza_rec w{};
    w.in_use = 1;
    w.team_id = static_cast<int32_t>(t.team(1).team_id);
    w.member_id = t.member(1, 0).member_id;
    w.uniq_id = 42;
    t.g->sys.waza_ev.a[0] = 9;
    t.g->sys.waza_ev.b[0] = 9;
    g_waza_list.count = 0;
    g_waza_list.ent[0].waza = &w;  // a stale entry that must not be read
    waza_ev_cpu_set();
    waza_ev_rev_set();
    waza_ev_counter_set();
    EXPECT_EQ(t.g->sys.waza_ev.a[0], 9);
    EXPECT_EQ(t.g->sys.waza_ev.b[0], 9);
    EXPECT_EQ(t.team(1).act.active, 0);

    g_waza_list.count = 1;
    waza_ev_cpu_set();
    EXPECT_EQ(t.g->sys.waza_ev.a[0], 1);
    EXPECT_EQ(t.g->sys.waza_ev.a[1], w.team_id);
    EXPECT_EQ(t.g->sys.waza_ev.a[3], 42);
    waza_ev_rev_set();
    EXPECT_EQ(t.g->sys.waza_ev.b[0], 1);
    // An activation is made pending first, so that the counter has something to save before it
    // overwrites act.
    t.team(1).act.active = 1;
    t.team(1).act.arg = 77;
    waza_ev_counter_set();
    EXPECT_EQ(t.team(1).act_saved_flag, 1);
    EXPECT_EQ(t.team(1).act_saved.arg, 77) << "the pending activation is saved";
    EXPECT_EQ(t.team(1).act.arg, 1);
    EXPECT_EQ(t.team(1).act.waza.uniq_id, 42);
    EXPECT_EQ(t.team(1).act.tgt_team, w.team_id) << "the counter targets its own team";
    // The reverse setter left 1 in this same word, so 2 tells a counter apart from it.
    EXPECT_EQ(t.g->sys.waza_ev.b[0], 2);
    EXPECT_EQ(t.g->sys.waza_ev.b[2], w.member_id);
    waza_ev_user_set(&t.team(0));
    EXPECT_EQ(t.g->sys.waza_ev.a[1], static_cast<int32_t>(t.team(0).team_id));
    // The user setter is given a team but no skill, so the 42 left by the list setter must be
    // gone.
    EXPECT_EQ(t.g->sys.waza_ev.a[3], 0);
    // The global list still points at the local w, so the count is zeroed to keep later tests from
    // reading it after it is gone.
    g_waza_list.count = 0;
}

TEST(NakiBlock, TheOtherTeamsEvasionSealsTheCall)
{
    struct {
        int (*block)(seat_rec*);
        int fuin;
    } const cases[] = {
        {naki_block_tii, FUIN_CHI}, {naki_block_pon, FUIN_PON}, {naki_block_kan, FUIN_KAN},
        {naki_block_ron, FUIN_RON},
    };
    for (const auto& c : cases) {
        // Each call kind gets a fresh table, so seals and effects from the previous one cannot
        // satisfy the checks.
        skill_table t;
        EXPECT_EQ(c.block(&t.seat(0)), 0);
        EXPECT_EQ(t.seat(0).fuin[c.fuin], 0);
        effect_put(t.member(1, 1), 110, 1);
        effect_put(t.member(0, 0), 110, 1);
        t.member(0, 0).kouka[0].turn = 150;  // a counted evasion for the hand
        EXPECT_EQ(c.block(&t.seat(0)), 1);
        EXPECT_EQ(t.seat(0).fuin[c.fuin], 1);
        EXPECT_EQ(t.g->sys.waza_ev.d[0], 1);
        // The event names the team whose call was sealed, not the team holding the evasion.
        EXPECT_EQ(t.g->sys.waza_ev.d[1], static_cast<int32_t>(t.team(0).team_id));
        EXPECT_EQ(kouka_find(t.member(0, 0), 110), nullptr) << "the own team's evasion gives up its count";
    }
}

TEST(NakiWazaUse, TheCallAbilityIsUsedUp)
{
    skill_table t;
    t.team(1).team_cnt[TEAM_CNT_CALL_ABILITY] = 1;
    btl_member& holder = t.member(1, TEAM_HOLDER_SLOT);
    effect_put(holder, 74, 3);
    // A nonzero source makes the clearing of the effect visible below.
    holder.kouka[0].src_team = 5;
    naki_waza_use(&t.seat(1));
    EXPECT_EQ(t.team(1).team_cnt[TEAM_CNT_CALL_ABILITY], 0);
    EXPECT_EQ(holder.kouka[0].src_team, 0);
    EXPECT_EQ(holder.kouka[0].val, 0);
    // A null seat must be accepted; the test passes if the call simply returns.
    naki_waza_use(nullptr);
}

}  // namespace
