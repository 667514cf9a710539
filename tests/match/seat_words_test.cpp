// The seats' readers of the words skills write for the other side, on the
// seeded skill table: each word written by the engine's effect-type case,
// then read where the seat discards or answers.
#include <gtest/gtest.h>

#include <cstring>

#include "mahjong/hai.h"
#include "mahjong/tumo.h"
#include "match/seat_words.h"
#include "match/ser_act.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/schk.h"
#include "skills/team_turn.h"
#include "skills/waza_kouka.h"
#include "tools/lib/match_check.h"
#include "tools/lib/skill_fixture.h"

namespace {

struct SeatWords : ::testing::Test {
    skill_fixture fx{6};
    waza_rec* w = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(fx.ok());
        w = &fx.blank_skill(0, 0);
        // seat 1 holds its drawn tile
        ASSERT_TRUE(tumo_set(&fx.seat(1)));
    }
    // Team 0 uses a skill of the effect type (and kind) on team 1.
    void run(int type, int kind = 0)
    {
        w->kouka_type = static_cast<int16_t>(type);
        w->kind = static_cast<int16_t>(kind);
        cc_set_waza(*w, fx.team(0), &fx.team(1), nullptr, 0);
        fx.game().req = fx.team(0).act;
        fx.game().req.tgt_member = fx.member(1, 0).member_id;
        ASSERT_EQ(waza_kouka_on(), 1);
        ASSERT_EQ(tile_places_fault(&fx.game().sys), "");
    }
    int last() { return tumo_slot(&fx.seat(1)); }
    int read() { return skill_word_sute(fx.team(1), fx.seat(1), last(), &fx.team(0)); }
    // A slot of seat 1 before the drawn tile.
    int kept_slot() { return last() > 3 ? 3 : 0; }
};

// Counter trigger (42): the named tile goes if held, the trigger's values
// hit; discard trigger (158): the owner's named kind goes. Once each.
TEST_F(SeatWords, TriggersDiscardTheNamedTileOnce)
{
    const hai_code held = fx.seat(1).hai[kept_slot()];
    const int kind = hai_kind_of(held);
    fx.team(0).xchg.pick = held;
    w->lv_param[17] = 30;  // SP damage on success
    const int32_t sp_before = fx.member(1, 0).sp_val;
    run(42);
    EXPECT_EQ(fx.team(1).trig_flag, 1);
    const int slot = read();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(hai_kind_of(fx.seat(1).hai[slot]), kind);
    EXPECT_LT(fx.member(1, 0).sp_val, sp_before) << "the trigger's damage landed";
    EXPECT_EQ(fx.team(1).trig_flag, 0);
    EXPECT_EQ(read(), -1) << "once";

    fx.team(0).named_kind = kind;
    run(158);
    EXPECT_EQ(fx.team(1).trig_sute, 1);
    const int slot2 = read();
    ASSERT_GE(slot2, 0);
    EXPECT_EQ(hai_kind_of(fx.seat(1).hai[slot2]), kind);
    EXPECT_EQ(read(), -1);

    // A kind the seat does not hold: the trigger is spent, the turn is free.
    int absent = 1;
    for (bool found = true; found && absent <= HAI_KIND_MAX; ++absent) {
        found = false;
        for (hai_code c : fx.seat(1).hai)
            found = found || (c && hai_kind_of(c) == absent);
        if (!found)
            break;
    }
    fx.team(0).xchg.pick = hai_make(absent, 0);
    run(42);
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(fx.team(1).trig_flag, 0);
}

// Forced tsumogiri count (125) and every second draw (73): the drawn tile.
TEST_F(SeatWords, ForcedTsumogiri)
{
    w->lv_param[6] = 3;
    run(125);
    const int n = fx.team(1).tsumogiri_cnt;
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(read(), last()) << i;
    EXPECT_EQ(read(), -1) << "the count is used up";

    run(73);
    EXPECT_GT(fx.team(1).every2_cnt, 0);
    fx.seat(1).turn_cnt = 4;
    EXPECT_EQ(read(), -1) << "a free draw";
    fx.seat(1).turn_cnt = 5;
    EXPECT_EQ(read(), last()) << "every second draw goes";
    fx.seat(1).tumo = 0;
    EXPECT_EQ(read(), -1) << "only a drawn tile";

    // The hand start ends them.
    team_reset_kouka(&fx.team(1), &fx.seat(1));
    EXPECT_EQ(fx.team(1).every2_cnt, 0);
}

// Every second draw (73), the owner's half: the owner is not made to give
// its drawn tile; on the same turns its discard is out of calls and ron.
TEST_F(SeatWords, EverySecondDrawGuardsTheOwnersDiscards)
{
    run(73);
    EXPECT_EQ(fx.team(0).every2_own, 1);
    EXPECT_EQ(fx.team(1).every2_own, 0);
    ASSERT_GT(fx.team(0).every2_cnt, 0);
    fx.seat(1).turn_cnt = 5;
    EXPECT_EQ(read(), last()) << "the target gives its drawn tile";
    seat_rec& owner = fx.seat(0);
    owner.turn_cnt = 5;
    owner.tumo = 1;
    EXPECT_EQ(skill_word_sute(fx.team(0), owner, tumo_slot(&owner), &fx.team(1)), -1) << "the owner discards freely";

    // Seat 1 holds a pair of the owner's discard: a pon, unless guarded.
    constexpr int kind = 5;
    fx.seat(1).hai[0] = hai_make(kind, 0);
    fx.seat(1).hai[1] = hai_make(kind, 1);
    ru3_sys& t = fx.game().sys;
    auto offered = [&](int turns_after) {
        t.sute_log[t.sute_cnt++] = {hai_make(kind, 2), SUTE_NORMAL, static_cast<uint8_t>(fx.team(0).seat_no), 0};
        owner.turn_cnt = static_cast<uint8_t>(turns_after);
        const int n = naki_list_ser();
        --t.sute_cnt;
        return n;
    };
    EXPECT_EQ(offered(6), 0) << "the discard of its sixth turn (five before it) is out of calls";
    EXPECT_EQ(t.ron_list.count, 0);
    EXPECT_GT(offered(5), 0) << "a free turn";
    fx.team(0).every2_own = 0;
    EXPECT_GT(offered(6), 0) << "the target's discards stay open";
    fx.team(0).every2_own = 1;

    team_reset_kouka(&fx.team(0), &fx.seat(0));
    EXPECT_EQ(fx.team(0).every2_own, 0) << "the hand start ends it";
    EXPECT_GT(offered(6), 0);
}

// The wrong discard (86): once, another tile than the chosen one.
TEST_F(SeatWords, WrongDiscardOnce)
{
    run(86);
    ASSERT_GT(fx.team(1).wrong_discard, 0);
    const int chosen = kept_slot();
    const int slot = wrong_sute_slot(fx.team(1), fx.seat(1), chosen, last());
    EXPECT_NE(slot, chosen);
    EXPECT_NE(fx.seat(1).hai[slot], 0);
    EXPECT_EQ(wrong_sute_slot(fx.team(1), fx.seat(1), chosen, last()), chosen);
}

// The blocked answer that a cancelling skill sets is read once.
TEST_F(SeatWords, BlockedAnswerOnce)
{
    run(16, 17);  // kind 17: cancels the opponent's answer
    EXPECT_TRUE(answer_blocked(&fx.team(1)));
    EXPECT_FALSE(answer_blocked(&fx.team(1)));
}

// The protection kind (27) guards against tile destruction for its turns;
// the guard counts down with the team's turns.
TEST_F(SeatWords, DestructionGuardCountsDown)
{
    w->lv_param[6] = 2;
    run(81, 27);
    ASSERT_EQ(fx.team(0).destroy_grd, 2);
    auto destroy = [&] {
        waza_rec* d = nullptr;
        btl_member& m = fx.member(1, 0);
        for (int k = 0; k < member_waza_limit(m); ++k)
            if (m.waza[k].waza_id == 12)
                d = &m.waza[k];
        EXPECT_NE(d, nullptr);
        cc_set_waza(*d, fx.team(1), &fx.team(0), nullptr, 0);
        fx.game().req = fx.team(1).act;
        EXPECT_EQ(waza_kouka_on(), 1);
        EXPECT_EQ(tile_places_fault(&fx.game().sys), "");
        return fx.team(1).log.result;
    };
    EXPECT_EQ(destroy(), static_cast<uint32_t>(WAZA_LOG_GUARDED));
    team_turn(fx.team(0), &fx.seat(0));
    EXPECT_EQ(fx.team(0).destroy_grd, 1);
    team_turn(fx.team(0), &fx.seat(0));
    EXPECT_EQ(fx.team(0).destroy_grd, 0);
    EXPECT_NE(destroy(), static_cast<uint32_t>(WAZA_LOG_GUARDED));
}

}  // namespace
