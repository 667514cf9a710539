/*
 * Checks the searches that lead from a seat, team, member key or skill key to the matching actor,
 * team, member or skill on a connected match. The server's g_ser_game and the client's actors hold
 * separate team records, so the searches must match by id. The last test covers the two syncs that
 * carry values between these copies.
 */
#include "match/chr_find.h"

#include <gtest/gtest.h>

#include "match_fixture.h"

namespace {

using ChrFind = ConnectedMatch;

TEST_F(ChrFind, ActorsTeamsMembersAndSkillsAreFoundByTheirIds)
{
    match_connect(1);
    mjgamechr* a = g_mjgamechr[0];
    mjgamechr* b = g_mjgamechr[1];
    mjbtlteam* ta = a->team;
    mjbtlteam* tb = b->team;
    EXPECT_EQ(mjgamechr_by_seat(a->seat), a);
    EXPECT_EQ(mjgamechr_by_team(&g_ser_game->team[1]), b);  // by team id, not by address
    EXPECT_EQ(seat_by_team(&g_ser_game->team[1]), b->seat);
    EXPECT_EQ(team_other_get(ta), tb);
    EXPECT_EQ(mjgamechr_other_get(tb), a);
    EXPECT_EQ(mjgamechr_rand_other(ta), b);

    const btl_member& m1 = tb->member[1];
    const btl_member& holder = tb->member[TEAM_HOLDER_SLOT];
    const member_key k1{m1.member_id, m1.team_id};
    const member_key kh{holder.member_id, holder.team_id};
    // Pairs a member of one team with the other team's id; both parts of the key must match, so
    // nothing is found.
    const member_key stranger{m1.member_id, static_cast<int32_t>(ta->team_id)};
    struct {
        const member_key* key;
        mjbtlteam* team;
        mjgamechr* actor;
        int no;
    } const cases[] = {
        {&k1, tb, b, 1},
        {&kh, tb, nullptr, TEAM_HOLDER_SLOT},  // the holder has a team but no actor search
        {&stranger, nullptr, nullptr, -1},
        {nullptr, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(team_by_member(c.key), c.team);
        EXPECT_EQ(mjgamechr_by_member(c.key), c.actor);
        EXPECT_EQ(member_no_get(c.key), c.no);
    }
    EXPECT_EQ(member_by_id(m1.team_id, m1.member_id), &tb->member[1]);
    EXPECT_EQ(member_find(holder.member_id), &tb->member[TEAM_HOLDER_SLOT]);

    const waza_rec& w = tb->member[1].waza[2];
    // The key takes the member id before the team id, while the event words below take the team id
    // first.
    waza_key wk{1, w.member_id, w.team_id, w.uniq_id};
    EXPECT_EQ(member_by_waza(&wk), &tb->member[1]);
    g_mj_client_sys->waza_ev.a[0] = 1;
    g_mj_client_sys->waza_ev.a[1] = w.team_id;
    g_mj_client_sys->waza_ev.a[2] = w.member_id;
    g_mj_client_sys->waza_ev.a[3] = w.uniq_id;
    EXPECT_EQ(waza_cur_get(), &tb->member[1].waza[2]);
    // The first word switches the event on: with 0 there, the ids still standing in the other
    // words are ignored.
    g_mj_client_sys->waza_ev.a[0] = 0;
    EXPECT_EQ(waza_cur_get(), nullptr);
    EXPECT_EQ(waza_done_get(), nullptr);
    g_mj_client_sys->waza_ev.d[0] = 1;
    g_mj_client_sys->waza_ev.d[1] = static_cast<int32_t>(ta->team_id);
    EXPECT_EQ(kaihi_team_get(), ta);
}

TEST_F(ChrFind, NoOtherTeamAtAFourSeatTable)
{
    match_connect(2);
    // With more than one other team there is no single answer, so the search gives null; the
    // random pick still has to avoid the asking team's own actor.
    EXPECT_EQ(team_other_get(g_mjgamechr[0]->team), nullptr);
    EXPECT_EQ(mjgamechr_other_get(g_mjgamechr[0]->team), nullptr);
    EXPECT_NE(mjgamechr_rand_other(g_mjgamechr[0]->team), g_mjgamechr[0]);
}

TEST_F(ChrFind, SyncsCopyTheTableAndEveryTeamBothWays)
{
    match_connect(2);
    g_ser_game->sys.honba = 3;
    g_ser_game->team[2].gauge = 17;
    ser_to_chr_sync();
    EXPECT_EQ(g_mj_client_sys->honba, 3);
    EXPECT_EQ(mjgamechr_by_team(&g_ser_game->team[2])->team->gauge, 17);
    // These changes are made on the client side after the first sync, which would otherwise
    // overwrite them.
    g_mj_client_sys->riti_bou = 2;
    g_mjgamechr[3]->team->points = 123;
    chr_to_ser_sync();
    EXPECT_EQ(g_ser_game->sys.riti_bou, 2);
    EXPECT_EQ(g_ser_game->team[3].points, 123);
}

}  // namespace
