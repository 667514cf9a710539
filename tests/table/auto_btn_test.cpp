// The auto (card) button of the two-seat table: when it lights, when it
// shows black, when it hides, and that the four-seat table never shows it.
#include <gtest/gtest.h>

#include <memory>

#include "app/spr.h"
#include "app/tex.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/bafu.h"
#include "table/table_services.h"

namespace {

// Each test places mjgamechr seats in the list, sets the g_bafu flags and the mouse by hand, calls
// auto_btn_draw once and reads back the sprite g_bafu.auto_btn. The four seats share one team, so
// a single charge count serves whichever seats are listed. SetUp clears the sprites before
// bafu_init takes the button's sprite, and TearDown puts the shared globals back for the next
// test.
struct AutoBtn : ::testing::Test {
    tex_slot tex{};
    std::unique_ptr<mjbtlteam> team = std::make_unique<mjbtlteam>();
    mjgamechr seat[4]{};
    void SetUp() override
    {
        spr_clear_all();
        g_mj.table_live = 0;
        bafu_init();
        tex.pic_w = tex.pic_h = 100;
        g_bafu.auto_tex = &tex;
        mjgamechr_list_clear();
        for (mjgamechr& s : seat) {
            s.team = team.get();
            s.sute_sel = -1;
        }
    }
    void TearDown() override
    {
        // The texture is a member of this fixture, so the global pointer to it must be gone before
        // the fixture is destroyed.
        g_bafu.auto_tex = nullptr;
        bafu_end();
        mjgamechr_list_clear();
        g_MouseX = g_MouseY = 0;
    }
};

TEST_F(AutoBtn, LightsOnlyWhenArmedChargedAndTheCursorIsUp)
{
    const struct {
        const char* what;
        int seats, armed, charged, cursor, hovered, win_open;
        bool visible, black;
    } cases[] = {
        {"armed, charged, cursor up, hovered", 2, 1, 1, 1, 1, 0, true, false},
        {"the same, not hovered: hidden", 2, 1, 1, 1, 0, 0, false, false},
        {"not armed: black", 2, 0, 1, 1, 1, 0, true, true},
        {"no charge card: black", 2, 1, 0, 1, 0, 0, true, true},
        {"no cursor: black", 2, 1, 1, 0, 1, 0, true, true},
        {"four seats: never", 4, 1, 1, 1, 1, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mjgamechr_list_clear();
        for (int i = 0; i < c.seats; ++i)
            mjgamechr_list_add(&seat[i]);
        team->tnp_log_cnt = c.charged;
        g_bafu.auto_armed = c.armed;
        g_bafu.hai_sel_on = c.cursor;
        // The point (1200, 650) lies 36 right of and 38 below the button's corner at (1164, 612);
        // (10, 10) is far outside it.
        g_MouseX = c.hovered ? 1200 : 10;
        g_MouseY = c.hovered ? 650 : 10;
        auto_btn_draw();
        spr_entry* s = g_bafu.auto_btn;
        EXPECT_EQ(s->visible != 0, c.visible);
        if (c.visible) {
            EXPECT_EQ(s->x, 1164);
            EXPECT_EQ(s->y, 612);
            EXPECT_EQ(s->colour.r == 0 && s->colour.g == 0 && s->colour.b == 0, c.black);
        }
        // The draw uses up the arming in each row, also where the button is black or hidden, so
        // the loop arms again every time.
        EXPECT_EQ(g_bafu.auto_armed, 0) << "armed for one frame";
        EXPECT_EQ(g_bafu.auto_hover, c.seats == 2 && c.hovered);
    }
}

TEST_F(AutoBtn, AnOpenWindowLeavesItAlone)
{
    mjgamechr_list_add(&seat[0]);
    mjgamechr_list_add(&seat[1]);
    // With two seats and no charge card the button would turn visible and black, so one that stays
    // hidden shows that the draw stopped at the open window.
    g_bafu.auto_btn->visible = 0;
    g_bafu.win_open = 1;
    g_bafu.auto_armed = 1;
    auto_btn_draw();
    EXPECT_EQ(g_bafu.auto_btn->visible, 0);
}

}  // namespace
