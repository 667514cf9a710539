// A table with one table actor per seat for the computer's decisions: actor
// r sits at record r with the static team record r (the default teams), and
// the actor list holds the first `actors` of them.
#pragma once

#include "app/rand.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/rand_deck.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "mj_fixture.h"
#include "platform/seed.h"

#include <cstring>

class CpuTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        seed_set(7);
        rand_reset();
        rand_stir(60);
        rand_deck_a_make(11);
        mj_default_set();
        g_mj_setting.match_mode = 0;
        use_actors(4);
    }
    void TearDown() override
    {
        mjgamechr_list_clear();
        TableTest::TearDown();
    }
    // Seats the actors on the current table; the list holds n of them.
    void use_actors(int n)
    {
        std::memset(actors, 0, sizeof actors);
        mjgamechr_list_clear();
        for (int r = 0; r < 4; ++r) {
            mjgamechr& a = actors[r];
            a.disp_no = r;
            a.team_no = r;
            a.team = &g_mj_team[r];
            a.team->team_id = TEAM_ID_BASE + static_cast<uint32_t>(r);
            a.seat = &ru3_sys_cur->seat[r];
            cpu_reset(&a);
            if (r < n)
                mjgamechr_list_add(&a);
        }
    }
    // The team of actor r reads the other seats' winning tiles.
    void reads(int r, bool on = true) { g_mj_team[r].member[0].bonus[31] = on ? 1 : 0; }
    // Discards a tile of the kind from record `from` into the log.
    void discard(int from, int kind)
    {
        ru3_sys* t = ru3_sys_cur;
        t->sute_log[t->sute_cnt++] = {pool.take(kind), SUTE_NORMAL, static_cast<uint8_t>(from), 0};
    }
    // A live wall so that calls and riichi see drawable tiles.
    void live_wall(int left = 40)
    {
        ru3_sys_cur->tumo_max = left;
        ru3_sys_cur->tumo_cnt = 0;
    }
    static inline mjgamechr actors[4];
};
