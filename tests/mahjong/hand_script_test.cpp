// Seeded whole hands played by simple scripted seats through the rules:
// draws, self-drawn wins, closed and added kans (with robbing), riichi,
// discards, ron and pon on discards, exhaustive draws, and the end of each
// hand. After every step each code is in one place; after every settlement
// the points on the table (scores and riichi sticks) are unchanged.
#include "app/rand.h"
#include "mahjong/agari.h"
#include "mahjong/naki.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "mj_fixture.h"
#include "platform/seed.h"
#include "tools/lib/match_check.h"

#include <gtest/gtest.h>

namespace {

// Plays seeded hands from deal to settlement and checks the table along the way. In each step the
// seat on turn draws, may win or declare a kan, then discards; a ron ends the hand, and a pon
// decides who acts next. Wins are settled in win(), an empty wall in the loop itself. The state
// lives in the table behind ru3_sys_cur, so the table must be made and the random stream seeded
// before the first hand. Scores, sticks and dealer carry over between hands.
class HandScript : public TableTest, public ::testing::WithParamInterface<int> {
protected:
    int seats = 4;
    int wins = 0, draws = 0, rons = 0, kans = 0, pons = 0, ritis = 0;

    // A riichi stick counts as 1000, so a declaration that moves 1000 from a score to the table
    // leaves the sum unchanged.
    int table_points() const
    {
        int sum = ru3_sys_cur->riti_bou * 1000;
        for (int r = 0; r < seats; ++r)
            sum += ru3_sys_cur->seat[r].ten;
        return sum;
    }
    // Draws from the seeded stream, so an added or removed call shifts the decisions that follow
    // it.
    bool roll(int percent) { return static_cast<int>(rand_get() % 100) < percent; }

    // The least connected tile: fewest copies and neighbours within two.
    int loose_slot(const seat_rec* s, int last)
    {
        int best = last, best_score = 1000;
        // The scan starts at a random slot and wraps round. As a later slot must score strictly
        // lower to replace the best, this start decides between equal tiles.
        int start = static_cast<int>(rand_get() % static_cast<uint32_t>(last + 1));
        for (int n = 0; n <= last; ++n) {
            int i = (start + n) % (last + 1);
            int k = hai_kind_of(s->hai[i]), score = 0;
            for (int j = 0; j <= last; ++j) {
                int o = hai_kind_of(s->hai[j]);
                if (j == i || hai_suit[o] != hai_suit[k])
                    continue;
                // A 5 beside a 4 and a 7 of its suit scores 2 + 1 = 3, while a lone honor scores 0
                // and goes first. Honors score for copies alone.
                if (o == k)
                    score += 3;
                else if (hai_suit[k] < 3 && (o - k == 1 || k - o == 1))
                    score += 2;
                else if (hai_suit[k] < 3 && (o - k == 2 || k - o == 2))
                    score += 1;
            }
            if (score < best_score) {
                best_score = score;
                best = i;
            }
        }
        return best;
    }

    void win(seat_rec* w, bool by_ron)
    {
        ru3_sys* t = ru3_sys_cur;
        // The winner and the kind of win are set before the valuation, and the payment uses its
        // result. A failed assertion here leaves this function alone; the caller runs on to its
        // own checks.
        t->agari_no = w->seki;
        w->ron = by_ron;
        agari_ten_set();
        ASSERT_GT(w->agari_sel.points, 0);
        agari_ten_pay();
        kyoku_end_agari();
        riti_clear();
        ++wins;
    }

    // One hand; false when the match should stop (a score went negative).
    void play_hand()
    {
        ru3_sys* t = ru3_sys_cur;
        // Taken before the hand is set up, so sticks left from earlier hands are part of the sum.
        const int total = table_points();
        kyoku_init();
        yama_reset();
        haipai_kubari();
        dora_open();
        hai_sort_all();
        ASSERT_EQ(tile_places_fault(t), "");
        bool need_draw = true;
        hai_code drawn = 0;
        for (int step = 0; step < 400; ++step) {
            seat_rec* s = turn_seat();
            if (need_draw) {
                if (yama_left() <= 0) {
                    ryu_ten_set();
                    kyoku_end_ryu();
                    // Result 2 passes the deal on; with four seats, dealer 3 wraps to 0.
                    if (t->ryu_kekka == 2)
                        t->oya_no = static_cast<uint8_t>((t->oya_no + 1) % seats);
                    ++draws;
                    EXPECT_EQ(table_points(), total);
                    return;
                }
                ASSERT_TRUE(tumo_set(s));
                // Kept as a code, not a slot, because the sort before the discard can move the
                // tile.
                drawn = s->hai[hai_last_used(s)];
                ASSERT_EQ(tile_places_fault(t), "") << "draw";
                if (tumochk(s)) {
                    win(s, false);
                    ASSERT_EQ(tile_places_fault(t), "") << "tsumo";
                    EXPECT_EQ(table_points(), total);
                    return;
                }
                // Kans: always when offered (riichi seats only when the waits stay).
                if (kanchk(s) && roll(70)) {
                    // A copy, so that the type can still be read after naki_set has worked on the
                    // seat holding the candidates.
                    naki_rec k = s->kouho[0];
                    ASSERT_EQ(naki_set(s, &k), 1);
                    ++kans;
                    if (k.type == NAKI_KAKAN) {
                        // An added kan can be robbed, so the other seats are asked before the
                        // replacement tile is drawn. A robbery ends the hand and counts in wins
                        // but not in rons.
                        tyankan_list_make();
                        if (t->naki_list.count > 0) {
                            seat_rec* robber = seat_at_rec(t->naki_list.rec[0]);
                            win(robber, true);
                            EXPECT_EQ(table_points(), total);
                            return;
                        }
                        tyankan_clear();
                    }
                    ASSERT_TRUE(kan_tumo(s));
                    // The replacement becomes the drawn tile, which a riichi seat must then
                    // discard. No second kan is offered in this step.
                    drawn = s->hai[hai_last_used(s)];
                    ASSERT_EQ(tile_places_fault(t), "") << "kan";
                    if (tumochk(s)) {
                        win(s, false);
                        EXPECT_EQ(table_points(), total);
                        return;
                    }
                }
            }
            // Discard: riichi when possible, else the least connected tile.
            hai_sort(s->hai);
            int last = hai_last_used(s);
            ASSERT_GE(last, 0);
            int riti = 0, slot = loose_slot(s, last);
            if (s->riti) {
                // A riichi seat discards the tile it drew.
                for (int j = 0; j <= last; ++j)
                    if (s->hai[j] == drawn)
                        slot = j;
            } else if (need_draw && ritichk(s) && roll(80) && tenpai_sute_flags(s) > 0) {
                // Takes the first slot flagged by the tenpai_sute_flags call in the condition
                // above. After a pon need_draw is false, so that branch is not entered.
                for (int j = 0; j <= last; ++j)
                    if (s->sute_ok[j]) {
                        slot = j;
                        break;
                    }
                riti = 1;
                ++ritis;
            }
            ASSERT_TRUE(sute_set(s, s->hai[slot], riti));
            hai_sort(s->hai);
            ASSERT_EQ(tile_places_fault(t), "") << "discard";
            naki_list_make();
            // Ron is looked at before pon, and the first seat in the list alone is paid even if
            // several could win.
            if (t->ron_list.count > 0) {
                win(seat_at_rec(t->ron_list.rec[0]), true);
                ++rons;
                ASSERT_EQ(tile_places_fault(t), "") << "ron";
                EXPECT_EQ(table_points(), total);
                return;
            }
            need_draw = true;
            for (int i = 0; i < t->naki_list.count; ++i) {
                seat_rec* c = seat_at_rec(t->naki_list.rec[i]);
                // ponchk comes last because the candidate it accepts is read from kouho[0] on the
                // next line.
                if ((t->naki_list.mask[i] & MASK_PON) && yakuhai_chk(c, sute_last_hai()) && ponchk(c)) {
                    naki_rec p = c->kouho[0];
                    ASSERT_EQ(naki_set(c, &p), 1);
                    ASSERT_EQ(tile_places_fault(t), "") << "pon";
                    ++pons;
                    // The turn is not advanced below in this case, so naki_set must already have
                    // given it to the caller.
                    need_draw = false;  // the caller discards next
                    break;
                }
            }
            if (need_draw)
                t->turn = static_cast<uint8_t>((t->turn + 1) % seats);
        }
        // Reached when 400 steps pass without a win or an empty wall, which keeps a stuck hand
        // from looping forever.
        FAIL() << "the hand did not end";
    }
};

}  // namespace

TEST_P(HandScript, TilesAndPointsAreKept)
{
    make_table(GetParam());
    seats = GetParam() == MJ_LAYOUT_P4 ? 4 : 2;
    seed_set(99);
    rand_reset();
    rand_stir(60);
    for (int r = 0; r < seats; ++r)
        ru3_sys_cur->seat[r].ten = 25000;
    // A fatal assertion in play_hand returns from that function only, so the loop has to test for
    // it before the next hand.
    for (int hand = 0; hand < 40 && !HasFatalFailure(); ++hand) {
        play_hand();
        bool bust = false;
        for (int r = 0; r < seats; ++r)
            bust = bust || ru3_sys_cur->seat[r].ten <= 0;
        // A score of exactly 0 also ends the match. The reset may change the points on the table
        // because play_hand takes a new total for each hand.
        if (bust || ru3_sys_cur->bakaze >= 2) {
            // A new match.
            for (int r = 0; r < seats; ++r)
                ru3_sys_cur->seat[r].ten = 25000;
            ru3_sys_cur->riti_bou = 0;
            ru3_sys_cur->bakaze = 0;
            ru3_sys_cur->oya_no = 0;
            ru3_sys_cur->honba = 0;
        }
    }
    // The scripts reach every kind of ending.
    EXPECT_GT(wins, 0);
    EXPECT_GT(draws, 0);
    EXPECT_GT(rons, 0);
    // One kan, pon or riichi is enough for this sum; the line printed below gives the separate
    // counts.
    EXPECT_GT(kans + pons + ritis, 0);
    std::printf("wins %d (ron %d), draws %d, kans %d, pons %d, riichi %d\n", wins, rons, draws, kans, pons, ritis);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HandScript, ::testing::Values(MJ_LAYOUT_P4, MJ_LAYOUT_VS));
