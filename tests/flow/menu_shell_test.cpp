// The menu-mode shell on a record in a slot folder: the mode chosen when the
// menus are entered, the black hold of a pending story event, the mark and
// the autosave of every mode change, and the shared plates.
#include "flow/menu_shell.h"

#include "app/act_mes.h"
#include "app/fade.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "flow/evt_state.h"
#include "flow/keka_scr.h"
#include "flow/menu_links.h"
#include "flow/menu_modes.h"
#include "menus/st_scene.h"
#include "save_fixture.h"

#include <cstdio>

namespace {

class MenuShellTest : public SaveFolder {
protected:
    void SetUp() override
    {
        SaveFolder::SetUp();
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hit_init();
        fade_init();
        entryfree_init();
        file_save_flush = 0;  // each mode change writes the 19 MB slot
        save_slot_no = 1;
        save_ptr_set();
        save_new_game(1, "テスト");
        menu_last_mode = -1;
        p4_result_pending = 0;
        menu_enter_st = 0;
        scene_no = SCENE_MENU;
        menu_mode = MENU_ENTER;
    }
    void TearDown() override
    {
        entryfree_run();
        EXPECT_EQ(menu_shell, nullptr);
        file_save_flush = 1;
        fade_free();
        spr_free_all();
        tex_free_all();
        SaveFolder::TearDown();
    }
    // Frames of scene 29 with the fade skipped, until the mode settles.
    void enter()
    {
        for (int i = 0; i < 4 && menu_mode == MENU_ENTER; ++i) {
            menu_mode_main();
            if (scene_no == SCENE_FADE_WAIT)
                scene_no = scene_next;
        }
    }
};

}  // namespace

TEST_F(MenuShellTest, AFreshGameEntersTheFirstSelectionWhateverWasLast)
{
    menu_last_mode = MENU_VS;
    save_rec->mode_new[MENU_ST] = 1;
    std::remove(slot_name(1).c_str());
    menu_mode_main();
    EXPECT_EQ(scene_no, SCENE_FADE_WAIT);  // the first selection comes after a fade
    EXPECT_EQ(scene_next, SCENE_MENU);
    scene_no = SCENE_MENU;
    menu_mode_main();
    EXPECT_EQ(menu_mode, MENU_ST);
    EXPECT_EQ(menu_last_mode, MENU_ST);
    EXPECT_EQ(save_rec->mode_new[MENU_ST], 0);
    EXPECT_EQ(read(slot_name(1)).size(), GAMEFLAG_REC_SIZE);  // the change autosaved
    EXPECT_NE(st_work, nullptr);  // the start partner screen
    ASSERT_NE(menu_shell, nullptr);
    EXPECT_EQ(menu_shell->cur_mode, MENU_ST);
    EXPECT_TRUE(menu_shell->bg && menu_shell->bg->visible);
}

TEST_F(MenuShellTest, AFourPlayerResultIsShownTheSameFrame)
{
    save_rec->first_choice = 5;
    p4_result_pending = 1;
    menu_last_mode = MENU_P4;
    menu_mode_main();
    EXPECT_EQ(menu_mode, MENU_KEKA);
    EXPECT_EQ(scene_no, SCENE_MENU);  // no fade
    EXPECT_EQ(menu_last_mode, MENU_P4);
    EXPECT_NE(keka_ctx, nullptr);  // the result screen itself
}

TEST_F(MenuShellTest, APendingStoryEventHoldsTheScreenBlack)
{
    save_rec->first_choice = 5;
    save_rec->evt_pending[0] = 1;
    save_rec->evt_pending[1] = 3;
    menu_mode_main();
    EXPECT_EQ(menu_mode, MENU_HCG);
    EXPECT_EQ(scene_no, SCENE_MENU);
    EXPECT_EQ(fade_state.mode, FADE_HOLD_BLACK);
    EXPECT_EQ(fade_state.duration, 1000000);
    EXPECT_EQ(fade_state.done, 0);
    EXPECT_EQ(menu_last_mode, MENU_ROOT);
}

TEST_F(MenuShellTest, EnteringAppliesTheLastResultOnce)
{
    save_rec->first_choice = 5;
    save_rec->lead = 40;
    save_rec->last_teki = 3;
    save_rec->match_lost = 1;
    enter();
    EXPECT_EQ(menu_mode, MENU_ROOT);
    EXPECT_EQ(save_rec->match_lost, 0u);
    EXPECT_EQ(save_rec->lose_total, 1u);
    EXPECT_EQ(save_rec->result_applied, 1u);
}

TEST_F(MenuShellTest, EachChangeClearsTheMarkAndRewritesTheSlot)
{
    save_rec->first_choice = 5;
    enter();
    ASSERT_EQ(menu_mode, MENU_ROOT);
    const struct {
        int mode;
        int bg_visible;  // -1: left as it was
    } cases[] = {{MENU_WAZ, 0},
                 {MENU_VS, 1},
                 {MENU_INFO, 0},  // the opponent screen's exit hid the background
                 {MENU_ROOT, 0},  // the root's own screen (no background picture here)
                 {MENU_KEKA, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        save_rec->mode_new[c.mode] = 1;
        std::remove(slot_name(1).c_str());
        const int before = menu_shell->bg->visible;
        menu_shell->cur_mode = menu_mode;
        menu_mode_change(c.mode);
        menu_mode = c.mode;
        menu_mode_main();
        EXPECT_EQ(save_rec->mode_new[c.mode], 0);
        EXPECT_EQ(read(slot_name(1)).size(), GAMEFLAG_REC_SIZE);
        EXPECT_EQ(menu_shell->bg->visible, c.bg_visible < 0 ? before : c.bg_visible);
    }
    EXPECT_EQ(menu_sel_memory, MENU_VS);
    // A mode without an entry runs nothing and stays.
    menu_mode = 7;
    menu_mode_main();
    EXPECT_EQ(menu_mode, 7);
}

TEST_F(MenuShellTest, MoneyPlateShowsAtMostThirtyDigits)
{
    int digits[MENU_MONEY_DIGITS];
    EXPECT_EQ(menu_money_digits(0, digits), 1);
    EXPECT_EQ(digits[0], 0);
    EXPECT_EQ(menu_money_digits(999999, digits), 6);
    EXPECT_EQ(menu_money_digits(4294967295u, digits), 10);
    EXPECT_EQ(digits[9], 4);

    save_rec->first_choice = 5;
    enter();
    save_rec->qp = 0;
    save_rec->ember = 1234;
    menu_money_on();
    ASSERT_NE(menu_shell->money_digit[0][0], nullptr);
    // The ones digit stands inside the window, clear of its right frame.
    EXPECT_EQ(menu_shell->money_digit[0][0]->x, 1198);
    EXPECT_LE(menu_shell->money_digit[0][0]->x + 16, menu_shell->money_win->x + 88 - 8);
    EXPECT_EQ(menu_shell->money_digit[0][0]->visible, 1);
    EXPECT_EQ(menu_shell->money_digit[0][1], nullptr);
    EXPECT_EQ(menu_shell->money_digit[1][3]->x, 1198 - 36);
    EXPECT_EQ(menu_shell->money_digit[1][3]->u, 16);
    menu_money_off();
    EXPECT_EQ(menu_shell->money_digit[1][3]->visible, 0);
}

TEST_F(MenuShellTest, TheScrollBarComesFromThePoolAndIsGivenBack)
{
    save_rec->first_choice = 5;
    enter();
    menu_list = {1077, 88, 464, 22, 5, 9, 15};
    menu_scroll_bar_set();
    ASSERT_NE(menu_bar_cur, nullptr);
    EXPECT_EQ(menu_bar_cur->in_use, 1u);
    EXPECT_EQ(menu_list.pos, 4);  // below the count
    EXPECT_EQ(menu_bar_cur->pos, 4);
    tate_bar* first = menu_bar_cur;
    menu_scroll_bar_set();  // the old bar goes back first
    EXPECT_EQ(menu_bar_cur, first);
    menu_list.total = -1;
    menu_scroll_bar_set();
    EXPECT_EQ(menu_bar_cur, nullptr);
    EXPECT_EQ(first->in_use, 0u);
}

TEST_F(MenuShellTest, LeavingTheShellHidesTheMessageWindowAndStopsARunningEnding)
{
    enter();
    ASSERT_NE(menu_shell, nullptr);
    act_mes_init();
    ASSERT_NE(act_mes_cur, nullptr);
    const struct {
        int hcg;
        int depth_after;
    } cases[] = {{0, 2}, {300, 0}};  // only the ending's event is stopped
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hcg);
        if (!menu_shell)
            menu_shell_init();
        act_mes_draw_on();
        ASSERT_EQ(act_mes_cur->shown, 1);
        evt.call_depth = 2;
        hcg_st = c.hcg;
        entryfree_run();
        EXPECT_EQ(menu_shell, nullptr);
        EXPECT_EQ(act_mes_cur->shown, 0);
        EXPECT_EQ(evt.call_depth, c.depth_after);
        hcg_st = 0;
        evt.call_depth = 0;
    }
    act_mes_free();
}
