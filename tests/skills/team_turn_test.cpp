// Per-turn steps, hand-start cleanup and the guard queries on the headless
// skill table.
#include "skills/team_turn.h"

#include <gtest/gtest.h>

#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "table/kouka_draw.h"
#include "tools/lib/match_check.h"
#include "tools/lib/skill_fixture.h"

namespace {

// Runs the per-turn and hand-start steps on a small two-member table and follows their traces in
// the score, the seat's seal bytes and the damage popups. Tests place effects on members and
// counters on the team, call team_turn or a single step, then read the seat. Popups are kept in a
// global list, so it is emptied before each test and again before each turn whose popups are
// compared.
struct TeamTurnTest : ::testing::Test {
    skill_fixture fx{1};
    mjbtlteam& team = fx.team(0);
    seat_rec& seat = fx.seat(0);
    void SetUp() override
    {
        ASSERT_TRUE(fx.ok());
        dam_clear_all();
    }
    // Returns the numbers of the active popups for one effect, in list order, so a test sees both
    // how many were raised and what they show.
    std::vector<int> popups(int param)
    {
        std::vector<int> out;
        for (const dam_popup& p : g_dam_popup)
            if (p.active && p.param == param)
                out.push_back(p.number);
        return out;
    }
};

TEST_F(TeamTurnTest, TheFixturePlaysTurnsWithEveryTileInItsPlace)
{
    EXPECT_EQ(tile_places_fault(&fx.game().sys), "");
    // The fixture has already played when a test begins, so tests set the score and counters they
    // depend on themselves.
    EXPECT_EQ(fx.seat(0).turn_cnt, 2);
    EXPECT_EQ(fx.seat(1).turn_cnt, 2);
}

TEST_F(TeamTurnTest, ThreeTurnsOfPoisonBurnRegenerationAndASeal)
{
    btl_member& a = team.member[0];
    btl_member& b = team.member[1];
    kouka_add(a, {}, 6, KT_DOKU_FUYO, 2, 300, 0);
    kouka_add(b, {}, 6, KT_DOKU_FUYO, 3, 200, 0);
    kouka_add(b, {}, 6, KT_YAKEDO_FUYO, 1, 900, 0);  // refused: b carries poison
    kouka_add(a, {}, 6, KT_NOROI_FUYO, 1, 1000, 0);
    // The 50 percent rise reaches the curse, 1000 to 1500, but not the poison, which still shows
    // 300 + 200.
    kouka_add(a, {}, 6, KT_JUYAKU, 1, 50, 0);
    a.bonus[34] = 100;
    team.team_cnt[TEAM_CNT_BAN_NAKI] = 2;  // calls sealed for two turns
    seat.ten = 25000;

    struct expect_row {
        int ten;
        int poison;
        int curse;
        int regen;
        int ban_calls;
    };
    // Turn 1: poison 300 + 200, curse 1000 raised by half, 100 regained
    // below the starting score; the curse runs out at the members'
    // countdown. Turn 2: both poisons. Turn 3: the 200 alone.
    const expect_row rows[] = {
        {25000 - 2000 + 100, 500, 1500, 100, 1},
        {23100 - 500 + 100, 500, 0, 100, 0},
        {22700 - 200 + 100, 200, 0, 100, 0},
    };
    for (const expect_row& r : rows) {
        // Without this, the popups of the turn before would be matched too.
        dam_clear_all();
        team_turn(team, &seat);
        EXPECT_EQ(seat.ten, r.ten);
        // The team gets a single popup with the summed poison, not one for each member.
        EXPECT_EQ(popups(KT_DOKU_FUYO), std::vector<int>{r.poison});
        if (r.curse)
            EXPECT_EQ(popups(KT_NOROI_FUYO), std::vector<int>{r.curse});
        else
            EXPECT_TRUE(popups(KT_NOROI_FUYO).empty());
        EXPECT_EQ(popups(KT_TEN_SAISEI), std::vector<int>{r.regen});
        EXPECT_EQ(seat.fuin[10], r.ban_calls);
    }
}

TEST_F(TeamTurnTest, BanWordsAndHolderSealsSurviveTheTurn)
{
    team.team_cnt[TEAM_CNT_BAN_RITI] = 200;
    team.team_cnt[TEAM_CNT_SEAL_KAN] = 2;
    kouka_add(team_holder(team), {}, 4, KT_SEAL_RON, 150, 1, 0);
    team_turn(team, &seat);
    EXPECT_EQ(seat.fuin[11], 200);  // fixed counters do not count down
    // One counter fills two seal bytes, and it has dropped from 2 to 1 by the time they are
    // written.
    EXPECT_EQ(seat.fuin[2], 1);
    EXPECT_EQ(seat.fuin[3], 1);
    EXPECT_EQ(seat.fuin[4], 1);      // the holder's ron seal
    team.team_cnt[25] = 5;
    // Called directly, so nothing counts down and the 5 arrives unchanged.
    seat_seal_set(&team, &seat);
    EXPECT_EQ(seat.fuin[0], 5);
    EXPECT_EQ(seat.fuin[4], 1);  // kind 25 fills only bytes still 0
    EXPECT_EQ(seat.fuin[6], 5);
}

TEST_F(TeamTurnTest, SealedSkillsKeepTheirWaitButDisableCountersFall)
{
    btl_member& a = team.member[0];
    a.waza[0].wait = 3;
    a.waza[0].dis_turn = 2;
    a.waza[1].dis_turn = 100;
    kouka_add(a, {}, 0, KT_SKILL_SEAL, 5, 1, 0);
    team_turn(team, &seat);
    // The seal freezes the wait at 3, while the disable counter falls from 2 to 1 regardless. A
    // disable value of 100 is fixed and stays.
    EXPECT_EQ(a.waza[0].wait, 3);
    EXPECT_EQ(a.waza[0].dis_turn, 1);
    EXPECT_EQ(a.waza[1].dis_turn, 100);
}

TEST_F(TeamTurnTest, TypesNothingStoresStillAct)
{
    // Injected entries: the score loss of 51 and darkness of 50.
    for (int i = 0; i < 2; ++i) {
        // Appends straight to the list, bypassing kouka_add. The value field stays 0, so the loss
        // below comes from the type and not from a stored amount.
        kouka_rec& k = team.member[i].kouka[team.member[i].kouka_count++];
        k = {};
        k.on = 1;
        k.type = KT_DOKU;
        k.turn = 200;
    }
    seat.ten = 25000;
    team_turn(team, &seat);
    EXPECT_EQ(seat.ten, 23500);

    kouka_rec& d = team.member[0].kouka[team.member[0].kouka_count++];
    d = {};
    d.on = 1;
    d.type = KT_KURAYAMI;
    d.turn = 200;
    seat.naki_cnt = 3;  // four closed slots
    kurayami_set(&team, &seat);
    int hidden = 0;
    for (int i = 0; i < 16; ++i) {
        hidden += seat.kurayami[i];
        if (i >= 4) {
            EXPECT_EQ(seat.kurayami[i], 0) << i;
        }
    }
    // Four hidden with none at index 4 or above means that all the closed slots are covered.
    EXPECT_EQ(hidden, 4);
}

TEST_F(TeamTurnTest, PendingDrawEffects)
{
    btl_member& h = team_holder(team);
    kouka_add(h, {}, 0, KT_TUMO_SOU_RAN, 5, 1, 0);
    tumo_kouka_set(team);
    EXPECT_EQ(team.draw_req[DRAW_REQ_SOU], 1);
    EXPECT_EQ(kouka_find(h, KT_TUMO_SOU_RAN), nullptr);  // consumed
    // Added again because the first call used it up.
    kouka_add(h, {}, 0, KT_TUMO_SOU_RAN, 5, 1, 0);
    kouka_add(h, {}, 0, KT_TUMO_SUKI, 5, 1, 0);
    tumo_kouka_set(team);
    EXPECT_EQ(team.tumo_sel[TUMO_SEL_PENDING], 1);
    EXPECT_EQ(team.tumo_sel[TUMO_SEL_KINDS], 35);
    // When a choice is pending, its effect stays on the holder, unlike the plain draw effect
    // above.
    EXPECT_NE(kouka_find(h, KT_TUMO_SUKI), nullptr);
}

TEST_F(TeamTurnTest, HandStartCleanup)
{
    btl_member& a = team.member[0];
    // A skill seal of 150 outlasts the hand start and one of 250 does not. The team counters below
    // follow rules of their own: 50 is cleared in slot 17 but kept in slot 18.
    team.waza_seal[5] = 150;
    team.waza_seal[6] = 250;
    team.team_cnt[17] = 50;
    team.team_cnt[18] = 50;
    team.team_cnt[19] = 150;
    team.team_cnt[20] = 250;
    team.gauge = 95;
    a.bonus[37] = 10;
    kouka_add(a, {}, 0, KT_TEN_GUARD, 150, 10, 0);
    kouka_add(a, {}, 0, KT_HAN_GUARD, 200, 4, 0);
    kouka_add(a, {}, 0, 16, 200, 1, 0);  // a draw choice, whatever its turn
    team.team_cnt[TEAM_CNT_BAN_NAKI] = 3;
    team_reset_kouka(&team, &seat);
    EXPECT_EQ(team.waza_seal[5], 150);
    EXPECT_EQ(team.waza_seal[6], 0);
    EXPECT_EQ(team.team_cnt[17], 0);
    EXPECT_EQ(team.team_cnt[18], 50);
    EXPECT_EQ(team.team_cnt[19], 150);
    EXPECT_EQ(team.team_cnt[20], 0);
    // 95 + 10 would be 105, so the gauge stops at 99.
    EXPECT_EQ(team.gauge, 99);
    EXPECT_EQ(kouka_find(a, KT_TEN_GUARD), nullptr);
    EXPECT_NE(kouka_find(a, KT_HAN_GUARD), nullptr);
    EXPECT_EQ(kouka_find(a, 16), nullptr);
    // The seat's seals are rebuilt without a countdown: the 3 arrives as 3, where team_turn would
    // have made it 2.
    EXPECT_EQ(seat.fuin[10], 3);
}

TEST_F(TeamTurnTest, GuardQueries)
{
    EXPECT_EQ(grd_normal_chk(team), 0);
    team.team_cnt[TEAM_CNT_GRD_NORMAL] = 1;
    EXPECT_EQ(grd_normal_chk(team), 1);
    EXPECT_EQ(grd_han_limit(team), 0);
    kouka_add(team_holder(team), {}, 0, KT_HAN_GUARD, 200, 0, 0);
    kouka_add(team.member[0], {}, 0, KT_HAN_GUARD, 200, 2, 0);
    EXPECT_EQ(grd_han_limit(team), 6);
    team.grd_cnt_on = 1;
    team.grd_cnt = 2;
    team.grd_cnt_max = 2;
    // The count has reached its maximum, so this guard is spent although it is switched on.
    EXPECT_EQ(grd_all_chk(team), 0);
    team.allstop_word = 1;
    EXPECT_EQ(allstop_chk(team), 1);
    kouka_add(team.member[1], {}, 0, KT_TUMOGIRI_MUKOU, 200, 1, 0);
    // One member's effect lifts the stop for the whole team. The query also clears the word, so a
    // later call would find no stop even without that effect.
    EXPECT_EQ(allstop_chk(team), 0);
    EXPECT_EQ(team.allstop_word, 0);
    EXPECT_EQ(naki_waza_chk(&seat, &team), 0u);
    const struct {
        // The minus sign takes a place, so -45 needs 3, and zero still needs 1.
        int n, digits;
    } rows[] = {{0, 1}, {-45, 3}, {1000, 4}};
    for (const auto& r : rows)
        EXPECT_EQ(digit_count(r.n), r.digits);
}

TEST_F(TeamTurnTest, MatchStartEffects)
{
    team.member[0].bonus[22] = 2;
    kouka_start_set(team);
    int n = 0;
    for (int i = 0; i < team.member[0].kouka_count; ++i)
        if (team.member[0].kouka[i].type == KT_HAN_GUARD) {
            ++n;
            EXPECT_EQ(team.member[0].kouka[i].val, 4);
            EXPECT_EQ(team.member[0].kouka[i].turn, 200);
        }
    // A bonus of 2 gives two separate entries worth 4 each, not one entry worth 8.
    EXPECT_EQ(n, 2);
}

}  // namespace
