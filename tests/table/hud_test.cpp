// The table's head-up display: counters, remaining tiles, dora stacks and
// the four-seat score order.
#include "table/hud.h"

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "table/table_blk.h"

#include "fake_textures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {


// SetUp allocates the round state but seats nobody: a test calls seat() with its layout before it
// touches g_hud's sprites or the seats.
class HudTest : public ::testing::Test {
protected:
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(4);
    mjgamechr actors[4] = {};

    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        table_statics_reset();
        hud_reset();
        ru3_sys_alloc();
        g_mj_table_live = 1;
    }
    void TearDown() override
    {
        para_draw_end();
        // Takes the shared fake slot out of the table's texture list before the screen is
        // released, so the release does not meet a texture the table never loaded.
        fake_textures_off();
        table_screen_release();
        mjgamechr_list_clear();
        g_mj_table_live = 0;
        // Saved round states are popped first; the current one is freed after the stack is empty.
        while (ru3_sys_stack.depth > 0)
            ru3_sys_pop();
        if (ru3_sys_cur)
            ru3_sys_free();
    }
    // Layout 1 seats two players, any other value four. The order matters: the round state is set
    // up before the actors point into it, and the list is emptied before the actors it held are
    // wiped.
    void seat(int layout)
    {
        ru3_sys_init(layout);
        mjgamechr_list_clear();
        const int n = layout == 1 ? 2 : 4;
        for (int i = 0; i < n; ++i) {
            std::memset(&teams[i], 0, sizeof teams[i]);
            actors[i] = {};
            actors[i].team = &teams[i];
            actors[i].seat = &ru3_sys_cur->seat[i];
            actors[i].seat->seat_id = uint8_t(i);
            mjgamechr_list_add(&actors[i]);
        }
        table_screen_load(layout);
        // Fills just the entries that are still null, so it comes after the load, and before
        // para_draw_init so that the display is built with textures in place.
        fake_textures_on();
        para_draw_init();
    }
    // Turns a sprite's texture offset back into a cell number. Pass one step and leave the other
    // 0: u 72 with du 8 is cell 9, v 48 with dv 16 is cell 3.
    static int cell_of(const spr_entry* s, int du, int dv) { return du ? s->u / du : s->v / dv; }
};

TEST_F(HudTest, CountersShowOneOrTwoDigitsAndStopAt99)
{
    struct tcase {
        int sticks;
        bool tens_shown;
        int tens, units;
    };
    const tcase cases[] = {{0, false, 0, 0}, {9, false, 0, 9}, {10, true, 1, 0}, {99, true, 9, 9}, {100, true, 9, 9},
                           {250, true, 9, 9}};
    seat(1);
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.sticks);
        // Both counters get the same number, so one expectation serves both; the cast holds values
        // up to 255, which covers the largest case, 250.
        ru3_sys_cur->riti_bou = uint8_t(c.sticks);
        ru3_sys_cur->honba = uint8_t(c.sticks);
        para_draw_set();
        // Each counter takes four sprites from its base: units at base + 2, tens at base + 3. The
        // units stay visible at 0, while the tens are hidden below 10.
        for (int base : {0, 4}) {
            EXPECT_TRUE(g_hud.counter[base + 2]->visible);
            EXPECT_EQ(cell_of(g_hud.counter[base + 2], 8, 0), c.units);
            EXPECT_EQ(bool(g_hud.counter[base + 3]->visible), c.tens_shown);
            if (c.tens_shown) {
                EXPECT_EQ(cell_of(g_hud.counter[base + 3], 8, 0), c.tens);
            }
        }
    }
}

TEST_F(HudTest, RemainingTilesShowZeroUntilTheDealShowsThem)
{
    seat(1);
    ru3_sys_cur->tumo_max = 122;
    ru3_sys_cur->tumo_cnt = 5;
    para_draw_set();
    // 117 tiles are left here, yet the units show 0 and the tens are hidden, because nokori_on is
    // not set.
    EXPECT_EQ(cell_of(g_hud.nokori[2], 0, 16), 0);
    EXPECT_FALSE(g_hud.nokori[3]->visible);
    g_hud.nokori_on = 1;
    para_draw_set();  // 117 left: the counter's two digits show 99
    EXPECT_EQ(cell_of(g_hud.nokori[2], 0, 16), 9);
    EXPECT_EQ(cell_of(g_hud.nokori[3], 0, 16), 9);
    // 122 - 90 leaves 32: units 2 in sprite 2, tens 3 in sprite 3.
    ru3_sys_cur->tumo_cnt = 90;
    para_draw_set();
    EXPECT_EQ(cell_of(g_hud.nokori[2], 0, 16), 2);
    EXPECT_EQ(cell_of(g_hud.nokori[3], 0, 16), 3);
}

// With two tiles or fewer left in the wall a drawn hand's plate may come
// any moment: its pictures are asked for ahead (the plate's frame loads
// nothing in its own frame); not before, nor while the count is hidden.
TEST_F(HudTest, TheWallsLastTilesAskForTheDrawnHandsPlateAhead)
{
    struct tcase {
        int left;
        bool shown;
        int asked;
    };
    // The limit is two tiles, inclusive, and the last row shows that a hidden count asks for
    // nothing even with one tile left.
    const tcase cases[] = {{3, true, 0}, {2, true, 2}, {0, true, 2}, {1, false, 0}};
    seat(2);
    ru3_sys_cur->tumo_max = 70;
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.left);
        // Drops the requests of the case before, which would otherwise be counted in this one.
        tex_ahead_release();
        ru3_sys_cur->tumo_cnt = 70 - c.left;
        g_hud.nokori_on = c.shown;
        para_draw_set();
        EXPECT_EQ(tex_ahead_waiting(), c.asked);
    }
    tex_ahead_release();
}

TEST_F(HudTest, DoraStacksByStateAndTheNoDoraRule)
{
    seat(1);
    ru3_sys& t = *ru3_sys_cur;
    t.dead_pos = 10;
    // The kinds repeat after 34 entries, so the kind expected at a wall position can be worked
    // out: entry 10 holds 1 + 10 % 34 = 11.
    for (int i = 0; i < 136; ++i)
        t.yama[i].hai = hai_make(1 + i % 34, 0);
    t.dora_cnt = 2;
    t.ura_open[1] = 1;
    g_hud.dora_on = 1;
    para_draw_set();
    // Stack 0 face up: the indicator of entry 10 (kind 11, bamboos 2), then strips.
    EXPECT_EQ(g_hud.dora[0][0]->y, 504);
    // Kind 11 lies 11 steps of 30 across: u 330.
    EXPECT_EQ(g_hud.dora[0][0]->u, 330);
    EXPECT_EQ(g_hud.dora[0][0]->v, 600);
    EXPECT_EQ(g_hud.dora[0][1]->v, 680);  // cell 35
    // Stack 1 revealed: 10 higher, the tile under it face up.
    EXPECT_EQ(g_hud.dora[1][0]->y, 494);
    EXPECT_EQ(g_hud.dora[1][0]->x, 12 + 30);
    EXPECT_EQ(g_hud.dora[1][1]->y, 494 + 40);
    EXPECT_EQ(g_hud.dora[1][1]->h, 40);
    // Stack 2 face down.
    EXPECT_EQ(g_hud.dora[2][0]->u, 510);
    EXPECT_EQ(g_hud.dora[2][0]->v, 680);
    // dora_on is still 1 here, so this checks that dora_hide wins over it and hides the sprites of
    // all stacks.
    t.dora_hide = 1;
    para_draw_set();
    for (auto& st : g_hud.dora)
        for (spr_entry* s : st)
            EXPECT_FALSE(s->visible);
}

TEST_F(HudTest, ScorePanelsRankDenselyAndKeepSeatOrderOnTies)
{
    // points goes by seat, but order and rank go by place: order[r] is the seat at place r and
    // rank[r] that place's rank. In the first row seats 1 and 2 tie at 30000 and share rank 0, and
    // seat 0 at place 2 gets rank 1, not 2, since ranks skip no number.
    struct tcase {
        int points[4];
        int order[4];
        int rank[4];
    };
    const tcase cases[] = {
        {{25000, 30000, 30000, 15000}, {1, 2, 0, 3}, {0, 0, 1, 2}},
        {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 0, 0, 0}},
        {{-500, 40000, 1000, 40000}, {1, 3, 2, 0}, {0, 0, 1, 2}},
    };
    seat(2);
    for (const tcase& c : cases) {
        for (int i = 0; i < 4; ++i)
            ru3_sys_cur->seat[i].ten = c.points[i];
        // Fills g_hud.order from the seats' points, so it runs again after each change of points,
        // before the ranks are read or the panels drawn.
        v4_ten_sort();
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(g_hud.order[r], c.order[r]) << r;
            // The places run from 0 to 3; a place beyond them, such as the 7 asked for at the end,
            // is answered with 3.
            EXPECT_EQ(v4_ten_rank(r), c.rank[r]) << r;
        }
        // Nothing is checked after this call; it runs the drawing over ties, zeros and a negative
        // score.
        v4_ten_draw();
    }
    // 0 points show one digit "0"; the last case's seat at -500 shows a minus.
    EXPECT_EQ(v4_ten_rank(7), 3);
}

}  // namespace
