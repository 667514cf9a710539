/*
 * Sets up whole matches through match_connect and checks the state left in the globals: the
 * referee's game record, the ids derived from each slot id, one actor and one packet endpoint per
 * seat, and the seating. The parameterised test repeats these checks for three pairs of layout and
 * swap. A separate exit test shows the set-up giving up when one seat's receive slot stays
 * occupied.
 */
#include "match/mj_main.h"

#include <gtest/gtest.h>

#include "match_fixture.h"

namespace {

struct Handshake : ConnectedMatch, ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(Handshake, ReachesHandStartWithEveryIdByTheScheme)
{
    const auto [layout, swap] = GetParam();
    const int seats = layout == MJ_LAYOUT_P4 ? 4 : 2;
    match_connect(layout, swap);

    ser_game* g = g_ser_game;
    EXPECT_EQ(g->mst, MST_HAND_START);
    EXPECT_EQ(g->layout, layout == MJ_LAYOUT_P4 ? 2 : 1);
    EXPECT_EQ(g->team_cnt, seats);
    EXPECT_EQ(g->reg_cnt, seats);
    EXPECT_EQ(g_mjgamechr_cnt, seats);
    EXPECT_EQ(g_mjgamepkt_cnt, seats);
    EXPECT_EQ(g_mj_seat_swap, swap && seats == 2 ? 1 : 0);

    for (int t = 0; t < seats; ++t) {
        ser_slot* slot = ser_reg_slot(t);
        ASSERT_NE(slot, nullptr) << t;
        EXPECT_EQ(slot->phase, 33) << t;
        const uint32_t s = slot->slot_id;
        const mjbtlteam& team = g->team[t];
        EXPECT_EQ(team.slot_id, s);
        // Ids are fixed offsets from the slot id s. The team adds 3840 (0xF00) and member m adds
        // 256 * (m + 1), so member 0 is s + 0x100 and its third skill (k = 2) is s + 0x30100.
        EXPECT_EQ(team.team_id, s + 3840);
        EXPECT_EQ(team.team_no, t);
        EXPECT_EQ(team.reset_cnt, 1);
        for (int m = 0; m < team.member_count; ++m) {
            const btl_member& mb = team.member[m];
            EXPECT_EQ(mb.member_id, static_cast<int32_t>(s + 256 * (m + 1)));
            EXPECT_EQ(mb.team_id, static_cast<int32_t>(s + 3840));
            for (int k = 0; k < mb.waza_count; ++k) {
                EXPECT_EQ(mb.waza[k].uniq_id, mb.member_id + 0x10000 * (k + 1));
                EXPECT_EQ(mb.waza[k].index, k);
            }
            EXPECT_EQ(mb.waza[20].uniq_id, mb.member_id + 0x10000 * 21);  // entries 12..35 always
            EXPECT_EQ(mb.waza[11].uniq_id, 0);  // beyond the skill count, below 12: untouched
            EXPECT_EQ(mb.waza_ex[2].uniq_id, mb.member_id + 0x790000);
            EXPECT_EQ(mb.waza_ex[0].index, 100);
        }
        // The loop above stops at member_count, so this checks that the last id is given out even
        // when the team has fewer members.
        EXPECT_EQ(team.member[7].member_id, static_cast<int32_t>(s + 256 * 8));

        // one actor per seat, holding a copy of its team and its seat record
        mjgamechr* chr = g_mjgamechr[t];
        ASSERT_NE(chr, nullptr);
        EXPECT_EQ(chr->team_no, t);
        EXPECT_EQ(chr->local, t == 0 ? 1 : 0);
        EXPECT_EQ(chr->ident.slot_id, s);
        EXPECT_EQ(chr->team->team_id, team.team_id);
        ASSERT_NE(chr->seat, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(chr->seat->slot_id), s);
        EXPECT_EQ(g_mjgamepkt[t]->chr, chr);
    }

    // seating: records in team order, team A at seat 1 when swapped
    const ru3_sys& sys = g->sys;
    EXPECT_EQ(sys.seat_num, seats);
    EXPECT_EQ(sys.seat[0].seki, swap && seats == 2 ? 1 : 0);
    EXPECT_EQ(sys.seat[1].seki, swap && seats == 2 ? 0 : 1);
    EXPECT_EQ(sys.seat[0].ten, g_mj_team[0].points);
    EXPECT_EQ(std::memcmp(g_mj_client_sys, &g->sys, sizeof(ru3_sys)), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Handshake,
                         ::testing::Values(std::make_tuple(1, false), std::make_tuple(2, false),
                                           std::make_tuple(1, true)));

// EXPECT_EXIT runs its block in a child process, so neither the changed globals nor the exit reach
// the other tests. It passes only if the child exits with code 1 and its stderr matches the text.
TEST(HandshakeBudget, ASeatThatNeverConnectsEndsTheSetUpNamingSeatAndPhase)
{
    // An endpoint already holding seat 0's address keeps its receive slot
    // busy, so the join reply never reaches the new seat 0.
    EXPECT_EXIT(
        {
            match_teams_default();
            g_mj_setting.layout = 1;
            mjgamepkt* squatter = mjgamepkt_new(0, &g_mj_team[0]);
            squatter->ch->recv[PKT_CHAN_SER_DATA].in_use = 1;
            mj_main_connect(g_mj_setting);
        },
        ::testing::ExitedWithCode(1), "seat 0 did not reach the connection");
}

}  // namespace
