// The hand cursor with the mouse on a built table: the tile under the mouse
// is lifted when it may go, moving off the hand lowers it and decide then
// chooses nothing; a barred tile and, in riichi, any tile but the drawn one
// are never lifted.
#include "table/haisel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "fake_textures.h"
#include "mahjong/hai.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/machi_hint.h"
#include "table/table_blk.h"

namespace {

class HaiselMouse : public ::testing::Test {
protected:
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(2);
    mjgamechr actors[2] = {};

    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        table_statics_reset();
        ru3_sys_alloc();
        ru3_sys_init(1);
        mjgamechr_list_clear();
        for (int i = 0; i < 2; ++i) {
            mjbtlteam& t = teams[i];
            std::memset(&t, 0, sizeof t);
            t.in_use = 1;
            t.team_id = 3840 + i;
            mjgamechr& a = actors[i];
            a.team = &t;
            a.seat = &ru3_sys_cur->seat[i];
            a.seat->seat_id = uint8_t(i);
            a.sute_sel = -1;
            ASSERT_TRUE(mjgamechr_list_add(&a));
        }
        table_screen_load(1);
        fake_textures_on();
        for (int k = 0; k < 14; ++k)
            actors[0].seat->hai[k] = hai_make(1 + 2 * k, 0);
        g_KeyInputMode = 0;
        g_mj_table_live = 1;  // the pointer moves the cursor only over a shown table
        g_MouseX = g_MouseY = 0;
    }
    void TearDown() override
    {
        g_BtnTrigger = g_BtnRepeat = 0;
        g_mj_table_live = 0;
        g_MouseX = g_MouseY = 0;
        fake_textures_off();
        table_screen_release();
        mjgamechr_list_clear();
        while (ru3_sys_stack.depth > 0)
            ru3_sys_pop();
        if (ru3_sys_cur)
            ru3_sys_free();
    }
    // Puts the mouse on the middle of the slot's tile.
    void point(int slot)
    {
        const spr_entry* s = table_blk_of(&actors[0])->hand[slot][0];
        ASSERT_NE(s, nullptr);
        g_MouseX = s->x + s->w / 2;
        g_MouseY = s->y + s->h / 2;
    }
    int frame(uint32_t trigger = 0)
    {
        g_BtnTrigger = trigger;
        const int r = haisel_ctrl(&actors[0]);
        g_BtnTrigger = 0;
        return r;
    }
};

TEST_F(HaiselMouse, TheTileUnderTheMouseIsChosen)
{
    mjgamechr* a = &actors[0];
    ASSERT_TRUE(haisel_open(a));
    EXPECT_EQ(a->sute_sel, -1) << "with the mouse nothing is chosen until a tile is pointed at";
    EXPECT_EQ(frame(BTN_DECIDE), -1) << "a click off the hand throws nothing";
    EXPECT_EQ(a->sute_sel, -1);
    point(5);
    EXPECT_EQ(haisel_slot_at(a, g_MouseX, g_MouseY), 5);
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(a->sute_sel, 5);
    point(7);
    EXPECT_EQ(frame(BTN_DECIDE), 7);

    // off the hand: nothing lifted, decide chooses nothing
    g_MouseX = 2;
    g_MouseY = 2;
    EXPECT_EQ(frame(BTN_DECIDE), -1);
    EXPECT_EQ(a->sute_sel, -1);
    // the keys take over again
    g_BtnRepeat = HAISEL_BTN_LEFT;
    EXPECT_EQ(frame(), -1);
    g_BtnRepeat = 0;
    EXPECT_EQ(a->sute_sel, 13);
}

TEST_F(HaiselMouse, BarredTilesAndRiichiLiftNothing)
{
    mjgamechr* a = &actors[0];
    seat_rec* s = a->seat;
    s->ban_cnt = 1;
    s->ban_hai[0] = s->hai[4];
    ASSERT_TRUE(haisel_open(a));
    point(4);
    EXPECT_EQ(frame(BTN_DECIDE), -1);
    EXPECT_EQ(a->sute_sel, -1);

    s->ban_cnt = 0;
    s->riti = 1;
    ASSERT_TRUE(haisel_open(a));
    point(2);
    EXPECT_EQ(frame(BTN_DECIDE), -1) << "in riichi only the drawn tile";
    point(13);
    EXPECT_EQ(frame(BTN_DECIDE), 13);
}

// 234m 345m 456p 678s 55p with a white dragon drawn: ready after the white
// dragon goes; the hint shows for that slot only.
TEST_F(HaiselMouse, TheWaitHintFollowsTheCursor)
{
    mjgamechr* a = &actors[0];
    const int kinds[14] = {2, 3, 4, 3, 4, 5, 22, 23, 24, 15, 16, 17, 23, 32};
    for (int k = 0; k < 14; ++k)
        a->seat->hai[k] = hai_make(kinds[k], k % 2);
    ASSERT_TRUE(haisel_open(a));
    ASSERT_GT(g_machi[13].count, 0) << "discarding the white dragon keeps the hand ready";
    EXPECT_EQ(g_machi[0].count, 0) << "discarding 2m does not";
    EXPECT_EQ(machi_hint_shown(), -1) << "with the mouse the cursor starts on no tile";
    point(13);
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(machi_hint_shown(), 13);
    for (int n = 0; n < g_machi[13].count; ++n) {
        EXPECT_GE(g_machi[13].left[n], 0);
        EXPECT_LE(g_machi[13].left[n], 4);
    }
    point(0);
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(machi_hint_shown(), -1) << "no hint for a discard that breaks the hand";
    point(13);
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(machi_hint_shown(), 13);
    machi_hint_hide();
    EXPECT_EQ(machi_hint_shown(), -1);
}

TEST_F(HaiselMouse, WaitMarksPickTheBestPayingWaits)
{
    // the nine gates with a fifth tile: several discards, several waits each
    mjgamechr* a = &actors[0];
    const int kinds[14] = {1, 1, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 9, 9};
    for (int k = 0; k < 14; ++k)
        a->seat->hai[k] = hai_make(kinds[k], k % 4);
    a->seat->ten = 25000;
    machi_hint_make(a);
    int32_t best_all = 0;
    for (const machi_rec& r : g_machi)
        for (int n = 0; n < r.count; ++n)
            best_all = std::max(best_all, r.points[n]);
    ASSERT_GT(best_all, 0);
    for (int slot = 0; slot < MACHI_SLOTS; ++slot) {
        const machi_rec& r = g_machi[slot];
        if (r.count == 0)
            continue;
        int32_t lo = r.points[0], hi = r.points[0];
        for (int n = 0; n < r.count; ++n) {
            lo = std::min(lo, r.points[n]);
            hi = std::max(hi, r.points[n]);
        }
        for (int n = 0; n < r.count; ++n) {
            if (r.points[n] == best_all)
                EXPECT_EQ(r.mark[n], 2) << slot;
            else if (lo != hi && r.points[n] == hi)
                EXPECT_EQ(r.mark[n], 1) << slot;
            else
                EXPECT_EQ(r.mark[n], 0) << slot << " all waits of a slot that pay the same are unmarked";
        }
    }
}

}  // namespace
