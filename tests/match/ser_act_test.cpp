#include "match/ser_act.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/rand.h"
#include "hand_harness.h"
#include "platform/seed.h"

namespace {

using SerAct = ConnectedMatch;

TEST(SerActNoRecord, EveryActionAnswersAtOnce)
{
    ASSERT_EQ(g_ser_game, nullptr);
    kyoku_prep();
    haipai_do();
    turn_next();
    EXPECT_EQ(sute_apply(), 0);
    EXPECT_EQ(yama_left_ser(), 0);
    EXPECT_FALSE(bust_chk());
    EXPECT_EQ(naki_list_ser(), 0);
    EXPECT_EQ(g_ser_naki_mirror, -1);
    EXPECT_TRUE(naki_done());
    EXPECT_FALSE(ron_first_find());
    EXPECT_EQ(ser_team_at(0), nullptr);
    EXPECT_EQ(ru3_sys_stack.depth, 0);
}

TEST_F(SerAct, TurnNextCyclesTheSeats)
{
    struct row {
        int layout, from, to;
    } rows[] = {{1, 0, 1}, {1, 1, 0}, {2, 0, 1}, {2, 2, 3}, {2, 3, 0}, {2, 255, 0}};
    for (const row& r : rows) {
        match_connect(r.layout);
        g_ser_game->sys.turn = static_cast<uint8_t>(r.from);
        turn_next();
        EXPECT_EQ(g_ser_game->sys.turn, r.to) << r.layout << " " << r.from;
        match_release();
    }
}

TEST_F(SerAct, KyokuEndRyuMovesTheDealOnlyAfterANotenDealer)
{
    // ryu_kekka 1: dealer tenpai; 2: dealer noten (the deal passes, the
    // sticks stay); a dealer passing on from the last seat starts the next
    // round wind.
    struct row {
        int layout, kekka, oya, bakaze;
        int oya_after, bakaze_after, honba_after;
    } rows[] = {
        {1, 1, 0, 0, 0, 0, 4},
        {1, 2, 0, 0, 1, 0, 3},
        {1, 2, 1, 0, 0, 1, 3},
        {2, 2, 2, 1, 3, 1, 3},
        {2, 2, 3, 1, 0, 2, 3},
        {2, 1, 3, 1, 3, 1, 4},
    };
    for (const row& r : rows) {
        match_connect(r.layout);
        ru3_sys& t = g_ser_game->sys;
        t.oya_no = static_cast<uint8_t>(r.oya);
        t.bakaze = static_cast<uint8_t>(r.bakaze);
        t.honba = 3;
        t.ryu_kekka = r.kekka;
        for (seat_rec& s : t.seat)
            s.ten_new = s.ten = 25000;
        kyoku_end_ryu_ser();
        EXPECT_EQ(t.oya_no, r.oya_after) << r.layout << " " << r.kekka << " " << r.oya;
        EXPECT_EQ(t.bakaze, r.bakaze_after) << r.layout << " " << r.kekka << " " << r.oya;
        EXPECT_EQ(t.honba, r.honba_after) << r.layout << " " << r.kekka << " " << r.oya;
        EXPECT_EQ(round_end_chk(), r.bakaze_after == 2);
        match_release();
    }
}

// The dealt four-seat table of a scripted match, stopped at the first
// discard choice.
void dealt_four_seats()
{
    match_connect(2);
    hand_harness h;
    ASSERT_TRUE(h.run_to(145)) << h.fault;
}

void redraw_once()
{
    g_ser_game->redraw = 1;
    tumo_redraw_swap();
}

TEST_F(SerAct, UraBoostRollsAgainstAHalvingChance)
{
    for (uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
        dealt_four_seats();
        ru3_sys& t = g_ser_game->sys;
        t.dora_cnt = 4;
        const int pos = t.turn;
        seat_rec& w = t.seat[t.seki_map[pos] & 3];
        mjbtlteam& team = g_ser_game->team[w.seat_id];
        for (int m = 0; m < TEAM_MEMBER_SLOTS; ++m)
            team.member[m].chr_value[CHR_VALUE_URA_BONUS] = 0;
        team.luck[4] = 100;
        uint8_t before[4];
        for (int k = 0; k < 4; ++k)
            before[k] = t.yama[(t.dead_pos + 2 * k + 1) % 136].hai;
        for (uint32_t i = 0; i < seed; ++i)
            rand_get();
        const rand_state saved = g_rand;
        int roll[4];
        for (int& r : roll)
            r = static_cast<int>(rand_get() % 100);
        g_rand = saved;
        ru3_sys_push(&t);
        ura_boost(pos);
        ru3_sys_pop();
        const int chance[4] = {100, 50, 25, 12};
        for (int k = 0; k < 4; ++k) {
            const uint8_t after = t.yama[(t.dead_pos + 2 * k + 1) % 136].hai;
            if (roll[k] >= chance[k]) {
                // unrolled: it keeps its tile, unless another indicator's
                // swap took that tile as its copy (then it holds that one's)
                bool kept = after == before[k];
                for (int j = 0; j < 4; ++j)
                    kept = kept || after == before[j];
                EXPECT_TRUE(kept) << seed << " indicator " << k;
            }
            if (after != before[k]) {
                // now an indicator of a kind the winner holds
                bool held = false;
                for (uint8_t c : w.hai)
                    held = held || (c && dora_prev[hai_kind_of(c)] == hai_kind_of(after));
                EXPECT_TRUE(held) << seed << " indicator " << k;
            }
            EXPECT_EQ(t.ura_open[k], 1);
        }
        // the first roll is always below 100: a copy held by the wall moves
        EXPECT_NE(t.yama[(t.dead_pos + 1) % 136].hai, before[0]) << seed;
        EXPECT_EQ(tile_places_fault(&t), "");
        match_release();
    }
}

TEST_F(SerAct, SeatListsNeverReadOutsideTheirEntries)
{
    match_connect(2);
    ru3_sys& t = g_ser_game->sys;
    // an empty list asks nobody
    t.naki_list = seat_list{};
    t.naki_list.rec[0] = 5;
    naki_ask_next(267);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(g_ser_game->team[k].pks, PKS_NONE);
    ron_ask_next();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(g_ser_game->team[k].pks, PKS_NONE);
    EXPECT_TRUE(naki_done());
    EXPECT_TRUE(naki_cur_next());
    // a seat passing the ron with removal leaves the call list
    t.ron_list = seat_list{0, 2, {2, 3}, {2, 3}, {MASK_RON, MASK_RON}};
    t.naki_list = seat_list{0, 3, {1, 2, 3}, {1, 2, 3}, {MASK_CHI, MASK_PON, MASK_PON}};
    t.seat[2].riti = 1;
    ron_ask_next();
    EXPECT_EQ(g_ser_game->team[2].pks, 260);
    EXPECT_EQ(t.naki_no, 2);
    EXPECT_FALSE(ron_cur_next(true));
    EXPECT_EQ(t.seat[2].ron_grd, 1);  // in riichi, it let a ron pass
    EXPECT_EQ(t.naki_list.count, 2);
    EXPECT_EQ(t.naki_list.rec[0], 1);
    EXPECT_EQ(t.naki_list.rec[1], 3);
    EXPECT_TRUE(ron_cur_next(false));
    // past the end, the last entry is asked
    t.naki_list.cursor = 7;
    naki_ask_next(267);
    EXPECT_EQ(g_ser_game->team[3].pks, 267);
    EXPECT_EQ(g_ser_naki_mirror, 3);
}

TEST_F(SerAct, TheRedrawReplacesTheNextTileWithAnotherKindUnlessNoneIsLeft)
{
    dealt_four_seats();
    ru3_sys& t = g_ser_game->sys;
    const int pos = t.tumo_pos % 136;
    const hai_code own = t.yama[pos].hai;
    redraw_once();
    EXPECT_NE(hai_kind_of(t.yama[pos].hai), hai_kind_of(own));
    EXPECT_EQ(t.yama[pos].state, YAMA_HIDDEN);
    EXPECT_EQ(tile_places_fault(&t), "");
    match_release();

    // every copy of every other kind is out of the wall: the tile stays
    dealt_four_seats();
    ru3_sys& u = g_ser_game->sys;
    const int p2 = u.tumo_pos % 136;
    const hai_code own2 = u.yama[p2].hai;
    for (yama_ent& e : u.yama)
        if (hai_kind_of(e.hai) != hai_kind_of(own2)) {
            e.state = YAMA_TAKEN;
            e.owner = 0;
        }
    redraw_once();
    EXPECT_EQ(u.yama[p2].hai, own2);
    match_release();
}

}  // namespace
