/*
 * Checks how score_xfer rewrites a win that is already recorded in the seats. The helper pay
 * writes the scores before and after an unmodified win, a test puts modifiers on the losing team,
 * and score_xfer, which takes no arguments, then works on the state the table has set up. The
 * results are read back from the same seat and team records, so pay has to run before score_xfer.
 */
#include "match/score_xfer.h"

#include <gtest/gtest.h>

#include "skill_table.h"

namespace {

// Seat 0 wins P points from seat 1; one stick of 300 moves with the win.
struct win {
    // The braced lists in the cases fill these fields in order and leave the rest at their
    // defaults: {7700} changes the points alone. Reordering the fields would silently change the
    // cases.
    int32_t points = 8000;
    int32_t level = 3;
    int32_t han = 4;
    // 0 makes the winner the dealer, as in the 144000 point case.
    uint8_t oya = 1;
};

void pay(skill_table& t, const win& w)
{
    seat_rec& ws = t.seat(0);
    seat_rec& ls = t.seat(1);
    t.g->sys.agari_no = 0;
    ws.oya = w.oya;
    ws.agari_sel.limit_level = w.level;
    ws.agari_sel.han = w.han;
    ws.ten_old = ws.ten;
    ls.ten_old = ls.ten;
    ws.ten_agari = w.points;
    ws.ten_bonus = 300;
    ls.ten_bonus = -300;
    // Without modifiers the default win gives the winner 8300 and costs the loser 8300, sticks
    // included.
    ws.ten_new = ws.ten_old + ws.ten_bonus + w.points;
    ls.ten_new = ls.ten_old + ls.ten_bonus - w.points;
}

// The points that moved from the loser (its change without the sticks).
int32_t moved(skill_table& t) { return t.seat(1).ten_old - 300 - t.seat(1).ten_new; }

TEST(ScoreXfer, ModifiersOfTheLosingTeam)
{
    struct {
        const char* name;
        win w;
        // A plain function pointer, so the lambdas in the cases cannot capture anything.
        void (*set)(mjbtlteam& loser);
        int32_t moved;
        int32_t hit;
    } const cases[] = {
        {"no modifier: the payment stands", {}, [](mjbtlteam&) {}, 8000, 1},
        {"damage doubled", {}, [](mjbtlteam& l) { l.team_cnt[TEAM_CNT_DAMAGE_X2] = 3; }, 16000, 1},
        {"effects 39 and 40: 5 %", {12000},
         [](mjbtlteam& l) {
             effect_put(l.member[0], 39, 1);
             effect_put(l.member[1], 40, 1);
         },
         600, 1},
        {"cut of 30 % on half: 35 %, rounded down to hundreds", {7700},
         [](mjbtlteam& l) {
             // A count of 2 still halves only once: 7700 becomes 3850, the 30 % cut leaves 2695,
             // and 2600 is paid.
             l.team_cnt[TEAM_CNT_HALF_NORMAL] = 2;
             effect_put(l.member[TEAM_HOLDER_SLOT], 82, 30);
         },
         2600, 1},
        {"non-yakuman guard", {}, [](mjbtlteam& l) { l.team_cnt[TEAM_CNT_GRD_NORMAL] = 1; }, 0, 1},
        {"low guard only below haneman", {2000, 1},
         [](mjbtlteam& l) { l.team_cnt[TEAM_CNT_GRD_LOW] = 1; }, 0, 1},
        {"low guard leaves a haneman", {12000, 3},
         [](mjbtlteam& l) { l.team_cnt[TEAM_CNT_GRD_LOW] = 1; }, 12000, 1},
        {"yakuman half", {32000, 5},
         [](mjbtlteam& l) { l.team_cnt[TEAM_CNT_HALF_YAKUMAN] = 1; }, 16000, 1},
        {"triple yakuman at a fixed amount, winner not dealer", {96000, 7, 39, 1},
         [](mjbtlteam& l) { l.team_cnt[TEAM_CNT_FIXED_PAY] = 1; }, 32000, 1},
        {"triple yakuman at a fixed amount, dealer winner", {144000, 7, 39, 0},
         [](mjbtlteam& l) { l.team_cnt[TEAM_CNT_FIXED_PAY] = 1; }, 48000, 1},
        {"a counted yakuman is never fixed", {32000, 13, 13, 1},
         [](mjbtlteam& l) { l.team_cnt[TEAM_CNT_FIXED_PAY] = 1; }, 32000, 1},
        {"effect 44: nothing moves but the sticks", {}, [](mjbtlteam& l) { effect_put(l.member[1], 44, 1); },
         0, 1},
        {"counted guard below its limit, hit code by level", {64000, 6},
         [](mjbtlteam& l) {
             l.grd_cnt_on = 1;
             l.grd_cnt_max = 2;
         },
         0, 3},
        {"counted guard used up: the win pays, hit code of a counted yakuman", {32000, 13},
         [](mjbtlteam& l) {
             l.grd_cnt_on = 1;
             // The count equals its limit, which is already enough to end the guard.
             l.grd_cnt = 2;
             l.grd_cnt_max = 2;
         },
         32000, 2},
    };
    for (const auto& c : cases) {
        // A new table for each case, set up before its modifiers are applied.
        skill_table t;
        c.set(t.team(1));
        pay(t, c.w);
        score_xfer();
        EXPECT_EQ(moved(t), c.moved) << c.name;
        // whatever the loser pays the winner gets, sticks included
        EXPECT_EQ(t.seat(0).ten_new - t.seat(0).ten_old, 300 + c.moved) << c.name;
        EXPECT_EQ(t.team(1).hit_code, c.hit) << c.name;
        // The win is counted even in the cases where no points move.
        EXPECT_EQ(t.team(0).win_cnt, 1) << c.name;
    }
}

TEST(ScoreXfer, FourSeatsKeepThePayment)
{
    skill_table t(MJ_LAYOUT_P4);
    // With two seats, doubling alone gives 16000 and the guard alone gives 0, so an unchanged 8000
    // shows that neither was applied.
    t.team(1).team_cnt[TEAM_CNT_DAMAGE_X2] = 1;
    t.team(1).team_cnt[TEAM_CNT_GRD_NORMAL] = 1;
    pay(t, {});
    score_xfer();
    EXPECT_EQ(moved(t), 8000);
    EXPECT_EQ(t.team(0).win_cnt, 0);
    EXPECT_EQ(t.team(1).hit_code, 0);
}

}  // namespace
