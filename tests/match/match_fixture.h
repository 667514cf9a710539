// A connected match without a table screen: the referee, one endpoint per
// seat and the presentation master, with the default teams given members in
// play and skills so that the id scheme shows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "app/rand.h"
#include "flow/rand_deck_b.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/mjgamepkt.h"
#include "match/ser_main.h"
#include "match/ser_mng.h"
#include "match/ser_pkt.h"
#include "platform/seed.h"

inline void match_teams_default()
{
    mj_default_set();
    for (int t = 0; t < TEAM_MAX; ++t) {
        mjbtlteam& team = g_mj_team[t];
        team.active_count = team.member_count;
        for (int m = 0; m < team.member_count; ++m)
            team.member[m].waza_count = 2 + m;
    }
}

inline void match_release()
{
    mjgamechr_free_all();
    mjgamepkt_free_all();
    ser_mng_free();
    if (g_kari_mas) {
        delete g_kari_mas;
        g_kari_mas = nullptr;
    }
    while (ru3_sys_stack.depth > 0)
        ru3_sys_pop();
    if (ru3_sys_cur)
        ru3_sys_free();
    g_mj_client_sys = nullptr;
}

// Connects a match of the layout (1 two seats, 2 four seats). Every match
// starts from the same generators and match statics, as mj_main_init and
// mjsim leave them, whatever ran before.
inline void match_connect(int layout, bool swap = false)
{
    seed_set(7);
    rand_reset();
    g_rand_deck_b = {};
    mj_match_statics_reset();
    match_teams_default();
    g_mj_team[0].seat_swap = swap ? 1 : 0;
    g_mj_setting.layout = layout;
    mj_main_connect(g_mj_setting);
    g_kari_mas = new kari_mastert{};
}

struct ConnectedMatch : ::testing::Test {
    void TearDown() override { match_release(); }
};
