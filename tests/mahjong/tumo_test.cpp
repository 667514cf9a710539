// Draws, replacement draws, discards, indicators and the hand order.
#include "app/rand.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "mj_fixture.h"
#include "tools/lib/match_check.h"

#include <gtest/gtest.h>


namespace {

// Every seat in turn draws and discards its last tile until the live wall
// is empty; answers how many draws were made (a refused draw or discard
// fails the test and ends the walk).
int draw_out_the_live_wall(int seats)
{
    ru3_sys* t = ru3_sys_cur;
    int draws = 0;
    while (yama_left() > 0) {
        seat_rec* d = turn_seat();
        if (!tumo_set(d) || !sute_set(d, d->hai[hai_last_used(d)], 0)) {
            ADD_FAILURE() << "draw " << draws << " refused";
            break;
        }
        hai_sort(d->hai);
        t->turn = static_cast<uint8_t>((t->turn + 1) % seats);
        ++draws;
    }
    return draws;
}

}  // namespace

TEST(HaiSort, OrdersByKindThenCopy)
{
    uint8_t hand[14] = {0x45, 0x05, 0x1C, 0, 0x01, 0x81, 0x13, 0x41, 0x22, 0x09, 0x0A, 0x0B, 0x0C, 0x0D};
    hai_sort(hand);
    const uint8_t want[14] = {0x01, 0x41, 0x81, 0x05, 0x45, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x13, 0x1C, 0x22, 0};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(hand[i], want[i]) << i;
    // The same tile twice (a hand under test may hold it): both kept.
    uint8_t twice[14] = {0x45, 0, 0x05, 0x45, 0x01};
    hai_sort(twice);
    const uint8_t twice_want[14] = {0x01, 0x05, 0x45, 0x45};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(twice[i], twice_want[i]) << i;
    // A byte naming no kind: packed and ordered by kind alone, never lost.
    uint8_t odd[14] = {0x05, 0, 0x3F, 0x01, 0x40, 0x02};
    hai_sort(odd);
    const uint8_t odd_want[6] = {0x01, 0x02, 0x05, 0x40, 0x3F, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(odd[i], odd_want[i]) << i;
}

TEST_F(TableTest, DrawAndDiscardBookkeeping)
{
    rand_reset();
    yama_reset();
    haipai_kubari();
    ru3_sys* t = ru3_sys_cur;
    seat_rec* s = turn_seat();
    hai_code next = yama_next_hai();
    ASSERT_TRUE(tumo_set(s));
    EXPECT_EQ(s->hai[13], next);  // not sorted in
    EXPECT_EQ(t->tumo_cnt, 1);
    EXPECT_EQ(s->tumo, 1);

    // Riichi on the first discard with no call keeps the double-riichi chance.
    ASSERT_TRUE(sute_set(s, s->hai[0], 1));
    EXPECT_EQ(s->w_riti_ok, 1);
    EXPECT_EQ(s->riti, 1);
    EXPECT_EQ(t->riti_bou, 1);
    EXPECT_EQ(s->ten, -1000);
    EXPECT_EQ(t->sute_log[0].kind, SUTE_RITI);

    // A tile the seat does not hold cannot be discarded.
    seat_rec* o = &t->seat[1];
    EXPECT_FALSE(sute_set(o, s->hai[1], 0));
    EXPECT_EQ(t->sute_cnt, 1);

    // Any call on the table ends the double-riichi chance of a later riichi.
    ASSERT_TRUE(tumo_set(o));
    o->naki_cnt = 0;
    t->seat[3].naki_cnt = 1;
    t->seat[3].naki[0] = {NAKI_PON, 0, 3, 0, {0, 0, 0, 0}};
    hai_sort(o->hai);
    ASSERT_TRUE(sute_set(o, o->hai[0], 1));
    EXPECT_EQ(o->w_riti_ok, 0);
    t->seat[3].naki_cnt = 0;

    // Counting the river: a taken discard and a removed one.
    t->sute_log[0].kind = SUTE_RITI_PON;
    hai_code removed = t->sute_log[1].hai;
    sute_remove(removed);
    EXPECT_EQ(sute_count(s), 0);
    EXPECT_EQ(sute_count(o), 0);
    EXPECT_EQ(sute_suit_count(o, hai_suit[hai_kind_of(removed)]), 1);
    EXPECT_EQ(sute_suit_count(s, hai_suit[hai_kind_of(t->sute_log[0].hai)]), 0);
    EXPECT_TRUE(jogai_chk(removed));
}

TEST_F(TableTest, IndicatorsStopAtFive)
{
    yama_reset();
    for (int i = 0; i < 7; ++i)
        dora_open();
    EXPECT_EQ(ru3_sys_cur->dora_cnt, 5);
    EXPECT_EQ(ru3_sys_cur->yama[134].state, YAMA_TAKEN);
    EXPECT_EQ(ru3_sys_cur->yama[135].state, YAMA_HIDDEN);
}

TEST_F(TableTest, ReplacementDrawsNeverReuseAPosition)
{
    ru3_sys* t = ru3_sys_cur;
    seat_rec* s = deal_and_open_dora();
    const int first = (t->dead_pos + 132) % 136;
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(rinshan_pos(), (first + k) % 136);
        hai_code want = t->yama[(first + k) % 136].hai;
        ASSERT_TRUE(kan_tumo(s)) << k;
        EXPECT_TRUE(std::find(std::begin(s->hai), std::end(s->hai), want) != std::end(s->hai));
        EXPECT_EQ(t->dora_cnt, 2 + k);
        // Keep the hand at 14 tiles: the test discards the replacement.
        ASSERT_TRUE(sute_set(s, want, 0));
        hai_sort(s->hai);
    }
    // Four seats: the live wall reaches every place the replacement search
    // could fall back to, so a fifth kan has nowhere to draw from.
    EXPECT_EQ(rinshan_pos(), -1);
    ru3_sys before = *t;
    EXPECT_FALSE(kan_tumo(s));
    EXPECT_EQ(std::memcmp(&before, t, sizeof before), 0);
    // The live wall is still whole and every code is in one place.
    EXPECT_EQ(draw_out_the_live_wall(4), 70);
    EXPECT_EQ(tile_places_fault(t), "");
}

TEST_F(TableTest, TwoSeatReplacementsUseUndrawnPlaces)
{
    make_table(MJ_LAYOUT_VS);
    ru3_sys* t = ru3_sys_cur;
    seat_rec* s = deal_and_open_dora();
    int kans = 0;
    while (rinshan_pos() >= 0) {
        int p = rinshan_pos();
        ASSERT_GE((p - t->tumo_pos + 136) % 136, yama_left());
        hai_code got = t->yama[p].hai;
        ASSERT_TRUE(kan_tumo(s));
        ASSERT_TRUE(sute_set(s, got, 0));
        hai_sort(s->hai);
        ++kans;
    }
    EXPECT_EQ(kans, 19);
    draw_out_the_live_wall(2);
    EXPECT_EQ(tile_places_fault(t), "");
}

// A replacement draw comes from the dead wall's own places and leaves the
// live wall's count alone: after k kans a hand still has every live draw
// (70 at four seats, 36 at two), so the last draw (the one that scores
// haitei) comes k draws after the point a dead wall kept at fourteen tiles
// would have ended the hand.
TEST_F(TableTest, KansLeaveTheLiveWallsCount)
{
    const struct {
        int layout, seats, live, kans;
    } cases[] = {
        {MJ_LAYOUT_P4, 4, 70, 0}, {MJ_LAYOUT_P4, 4, 70, 1}, {MJ_LAYOUT_P4, 4, 70, 4},
        {MJ_LAYOUT_VS, 2, 36, 1}, {MJ_LAYOUT_VS, 2, 36, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seats) + " seats, " + std::to_string(c.kans) + " kans");
        make_table(c.layout);
        ru3_sys* t = ru3_sys_cur;
        seat_rec* s = deal_and_open_dora();
        for (int k = 0; k < c.kans; ++k) {
            const hai_code got = t->yama[rinshan_pos()].hai;
            ASSERT_TRUE(kan_tumo(s));
            EXPECT_EQ(yama_left(), c.live);
            EXPECT_EQ(t->tumo_cnt, 0);
            EXPECT_EQ(t->tumo_max, c.live);
            ASSERT_TRUE(sute_set(s, got, 0));
            hai_sort(s->hai);
        }
        const int draws = draw_out_the_live_wall(c.seats);
        // Not live - kans: the hand goes on past a fourteen-tile dead wall's end.
        EXPECT_EQ(draws, c.live);
        EXPECT_EQ(tile_places_fault(t), "");
    }
}

TEST_F(TableTest, FlipAndBans)
{
    seat_rec* s = hand(0, "123456789m123p4s");
    s->mark_hai[0] = s->hai[0];
    s->mark_hai[1] = s->hai[5];
    s->mark_cnt = 2;
    hai_list_flip(s);
    EXPECT_EQ(s->mark_cnt, 11);  // 13 tiles, 2 were marked
    EXPECT_EQ(s->mark_hai[0], s->hai[1]);
    EXPECT_EQ(s->mark_hai[4], s->hai[6]);
    s->ban_hai[0] = s->hai[3];
    s->ban_cnt = 1;
    EXPECT_TRUE(sute_ban_chk(s, s->hai[3]));
    EXPECT_FALSE(sute_ban_chk(s, s->hai[4]));
    EXPECT_EQ(hai_suit_count(s, SUIT_MAN), 9);
    EXPECT_EQ(hai_suit_count(s, SUIT_PIN), 3);
    EXPECT_EQ(hai_suit_count(s, SUIT_SOU), 1);
}
