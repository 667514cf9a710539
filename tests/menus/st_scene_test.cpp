// The start partner selection: candidates by installed sets, the game set
// up around the choice (in the second data area), and a choice played
// through its introduction to the root menu.
#include "menus/st_scene.h"

#include "app/boot_services.h"
#include "flow/gameflag_rec.h"
#include "flow/menu_modes.h"
#include "app/spr.h"
#include "flow/roster.h"
#include "flow/scene.h"
#include "menus/detail_win.h"
#include "menus/waza_info.h"
#include "sel_fixture.h"

namespace {

class StSceneTest : public SelFixture {
protected:
    uint32_t flags0[2] = {};
    void SetUp() override
    {
        SelFixture::SetUp();
        flags0[0] = add_flags[0];
        flags0[1] = add_flags[1];
        add_flags[0] = 1;
        add_flags[1] = 0;
        save_rec->first_choice = 0;
    }
    void TearDown() override
    {
        st_exit();
        add_flags[0] = flags0[0];
        add_flags[1] = flags0[1];
        SelFixture::TearDown();
    }
};

}  // namespace

TEST(StList, CandidatesAndIntroductionsBySet)
{
    const struct {
        int a, b, count, first, last;
    } cases[] = {{1, 0, 6, 38, 28}, {0, 1, 6, 213, 9}, {1, 1, 12, 38, 213}, {0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        int out[12] = {};
        ASSERT_EQ(st_list(c.a, c.b, out), c.count);
        if (c.count) {
            EXPECT_EQ(out[0], c.first);
            EXPECT_EQ(out[c.count - 1], c.last);
            for (int i = 0; i < c.count; ++i)
                EXPECT_GT(st_intro_evt(out[i]), 0) << out[i];
        }
    }
    EXPECT_EQ(st_intro_evt(9), 838);
    EXPECT_EQ(st_intro_evt(38), 669);
    EXPECT_EQ(st_intro_evt(40), 0);
}

TEST_F(StSceneTest, TheChoiceSetsTheGameUpInTheSecondArea)
{
    save_rec->content_b = 1;
    save_rec->first_choice = 3;
    save_rec->difficulty = 2;
    save_rec->party[1].member[2] = 16;
    st_apply();
    const gameflag_rec& r = *save_rec;
    EXPECT_EQ(r.v2_on, 1u);
    EXPECT_EQ(r.started, 1u);
    EXPECT_EQ(r.difficulty, 0);
    EXPECT_EQ(r.cast_list_sel, 2u);
    EXPECT_EQ(r.first_lead, 40u);
    EXPECT_EQ(r.partner, 3);
    EXPECT_EQ(r.item_count[2], 1u);
    EXPECT_EQ(r.applied_a, 1u);
    EXPECT_EQ(r.applied_b, 1u);
    // Six new opponents per set, in the second area (set B registers 188).
    for (int id : {38, 3, 16, 28, 34, 37, 213, 182, 189, 206, 200, 188})
        EXPECT_TRUE(teki_new_chk(40, id)) << id;
    EXPECT_FALSE(teki_new_chk(40, 9));
    EXPECT_EQ(r.v2.nakama_join[3], 1u);
    EXPECT_EQ(r.v2.nakama_added[3], 1u);
    EXPECT_EQ(r.v2.nakama_join[40], 1u) << "the lead is a companion in the second area too";
    EXPECT_EQ(r.chr[3].comp_b, 10);
    EXPECT_EQ(r.chr[3].para[0], 2);
    for (const party_rec& p : r.party) {
        EXPECT_EQ(p.mark, 4u);
        EXPECT_EQ(p.member[0], 3u);
        EXPECT_EQ(p.member[2], 0u);
        EXPECT_EQ(p.hero, 40u);
    }
    EXPECT_EQ(r.chr[5].wars_party[0].member[0], 5u);
    EXPECT_EQ(r.chr[200].wars_party[3].member[0], 200u);
}

TEST_F(StSceneTest, AChoicePlaysItsIntroductionThenOpensTheRoot)
{
    talks({{672, {"INTRO_C03", {"#TYPE_W", "三号「よろしくね。", "#EXIT"}}}});
    menu_last_mode = MENU_VS;
    menu_mode = MENU_ST;
    st_init();
    frame(st_main);
    frame(st_main);
    ASSERT_EQ(st_state, SEL_INPUT);
    ASSERT_EQ(st_work->count, 6);
    // Row 1 is partner 3, at y 40 + 79.
    frame(st_main, 0, 100, 40 + 79 + 20);
    EXPECT_EQ(st_work->hovered, 3);
    frame(st_main, BTN_DECIDE);
    EXPECT_EQ(save_rec->first_choice, 3);
    EXPECT_EQ(st_state, SEL_TALK_START);
    frame(st_main);
    EXPECT_EQ(save_rec->v2_on, 1u);
    for (int i = 0; i < 300 && st_state != 37; ++i)
        frame(st_main, i % 3 == 2 ? BTN_DECIDE : 0);
    ASSERT_EQ(st_state, 37);
    frame(st_main);
    EXPECT_EQ(menu_mode, MENU_ROOT);
    EXPECT_EQ(st_work, nullptr);
}

// The hovered candidate's skills show in the skill info window, from the
// record the choice would make: no candidate has one before the choice, and
// looking must not make one in the save.
TEST_F(StSceneTest, TheHoveredCandidatesSkillsShowBeforeTheChoice)
{
    talks({{669, {"INTRO_C38", {"#TYPE_W", "「よろしく。", "#EXIT"}}}});
    st_init();
    frame(st_main);
    frame(st_main);
    ASSERT_EQ(st_state, SEL_INPUT);
    ASSERT_NE(waza_info_win, nullptr);
    ASSERT_NE(para_view, nullptr) << "the parameter panel is built (and stays hidden)";
    ASSERT_EQ(save_rec->chr[38].exists, 0);
    // Row 0 is 38, whose default row holds skill 37 (a kind-2 skill).
    frame(st_main, 0, 100, 40 + 20);
    ASSERT_EQ(st_work->hovered, 38);
    ASSERT_EQ(waza_info_win->shown, 1);
    const waza_panel& p = waza_info_win->panel[0];
    EXPECT_EQ(p.owner, 38);
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.waza[0], 37);
    EXPECT_EQ(p.dim[0], 0);
    EXPECT_EQ(p.x, 976);
    EXPECT_EQ(p.y, 8);
    ASSERT_NE(waza_info_win->frame_a[0], nullptr);
    EXPECT_EQ(waza_info_win->frame_a[0]->visible, 1);
    EXPECT_EQ(waza_info_win->text_spr[0]->visible, 1);
    EXPECT_EQ(save_rec->chr[38].exists, 0) << "looking made no record";
    // Row 1 is 3: the window follows the pointer to its default row (63, 87).
    frame(st_main, 0, 100, 40 + 79 + 20);
    ASSERT_EQ(st_work->hovered, 3);
    EXPECT_EQ(waza_info_win->shown, 1);
    EXPECT_EQ(waza_info_win->panel[0].owner, 3);
    ASSERT_EQ(waza_info_win->panel[0].count, 2);
    EXPECT_EQ(waza_info_win->panel[0].waza[0], 63);
    EXPECT_EQ(waza_info_win->panel[0].waza[1], 87);
    // Back on 38, then off every row: the window hides.
    frame(st_main, 0, 100, 40 + 20);
    EXPECT_EQ(waza_info_win->frame_a[0]->visible, 1);
    frame(st_main, 0, 700, 700);
    EXPECT_EQ(st_work->hovered, -1);
    EXPECT_EQ(waza_info_win->frame_a[0]->visible, 0);
    // Chosen: the window is hidden for the introduction and released at exit.
    frame(st_main, 0, 100, 40 + 20);
    EXPECT_EQ(waza_info_win->frame_a[0]->visible, 1);
    frame(st_main, BTN_DECIDE, 100, 40 + 20);
    frame(st_main);
    EXPECT_EQ(waza_info_win->frame_a[0]->visible, 0);
    st_exit();
    EXPECT_EQ(waza_info_win, nullptr);
    EXPECT_EQ(para_view, nullptr);
}

// The rows stand in one column: played with the keys, Down and Up step
// through them and Left and Right do nothing.
TEST_F(StSceneTest, UpAndDownStepThroughTheColumnOfRows)
{
    st_init();
    frame(st_main);
    frame(st_main);
    ASSERT_EQ(st_state, SEL_INPUT);
    g_KeyInputMode = 1;
    const struct {
        const char* key;
        uint32_t dir;
        int hovered;
    } steps[] = {{"Down", 0x2, 38}, {"Down", 0x2, 3},  {"Down", 0x2, 16}, {"Up", 0x1, 3},
                 {"Right", 0x8, 3}, {"Left", 0x4, 3}, {"Up", 0x1, 38}};
    for (const auto& s : steps) {
        g_BtnRepeat = s.dir;
        frame(st_main, s.dir);
        g_BtnRepeat = 0;
        frame(st_main);
        EXPECT_EQ(st_work->hovered, s.hovered) << s.key;
    }
    g_KeyInputMode = 0;
}

TEST_F(StSceneTest, NoContentListsNothing)
{
    add_flags[0] = 0;
    st_init();
    frame(st_main);
    frame(st_main);
    EXPECT_EQ(st_work->count, 0);
    // The scene says why and lets the player go back to the title.
    ASSERT_NE(st_work->note_spr, nullptr);
    EXPECT_TRUE(st_work->note_spr->visible);
    EXPECT_FALSE(st_work->caption && st_work->caption->visible);
    scene_no = SCENE_MENU;
    frame(st_main, BTN_DECIDE, 100, 100);
    EXPECT_EQ(st_state, SEL_INPUT);
    EXPECT_EQ(save_rec->first_choice, 0);
    EXPECT_EQ(scene_no, SCENE_TITLE_BACK);
    scene_no = SCENE_MENU;
    frame(st_main, BTN_CANCEL);
    EXPECT_EQ(scene_no, SCENE_TITLE_BACK);
    scene_no = SCENE_MENU;
}
