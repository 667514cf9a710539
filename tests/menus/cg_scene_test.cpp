// The gallery's screen through the scene machine (scenes 55 to 57) on the
// shell rig's archive: what each entry shows by seen state, the viewer's
// pictures and layers, the mode switch, a scene replay through the real
// event runner, the ending's staff roll, and leaving with every element
// given back and no save record touched.
#include "menus/cg_gallery.h"

#include "app/act_mes.h"
#include "app/bgm.h"
#include "app/boot_services.h"
#include "app/end_roll.h"
#include "app/sys_mes.h"
#include "app/waku.h"
#include "flow/evt_run.h"
#include "flow/evt_state.h"
#include "draw_rec.h"
#include "shell_rig.h"

#include <algorithm>

namespace {

class CgSceneTest : public ShellRig {
protected:
    uint32_t flags0[2] = {};
    void SetUp() override
    {
        ShellRig::SetUp();
        waku_init();
        std::memset(&sys_mes, 0, sizeof sys_mes);
        sys_file.mes_speed = 10;
        sys_file.mes_instant = 1;
        act_mes_init();
        evt = evt_state_t{};
        fileok_init();
        std::memset(sys_file.cg_seen, 0, sizeof sys_file.cg_seen);
        flags0[0] = add_flags[0];
        flags0[1] = add_flags[1];
        add_flags[0] = 1;
        add_flags[1] = 0;
        cgmode_list_set();
        bgm_stop();
    }
    void TearDown() override
    {
        cgmode_free();
        evt_stop();
        act_mes_free();
        add_flags[0] = flags0[0];
        add_flags[1] = flags0[1];
        ShellRig::TearDown();
    }
    // One frame of the scene machine; a fade wait goes straight on.
    void frame(uint32_t trigger = 0)
    {
        g_BtnTrigger = trigger;
        g_MouseX = mouse_x;
        g_MouseY = mouse_y;
        if (scene_no == SCENE_FADE_WAIT)
            scene_no = scene_next;
        scene_main();
        hit_ctrl();
        rend_ctrl();
        g_BtnTrigger = 0;
    }
    int state() const { return cgmode_info().state; }
    bool frames_until(int st, int limit = 60, uint32_t trigger = 0)
    {
        for (int i = 0; i < limit && !(scene_no == SCENE_CG && state() == st); ++i)
            frame(trigger);
        return scene_no == SCENE_CG && state() == st;
    }
    void open()
    {
        scene_no = SCENE_CG_START;
        ASSERT_TRUE(frames_until(10));
    }
    // Points at the entry in cell (column, row), then decides.
    void pick(int column, int row)
    {
        point(10 + 180 * column + 86, 20 + 99 * row + 48);
        frame();
        frame();
        frame(BTN_DECIDE);
    }
};

}  // namespace

TEST_F(CgSceneTest, EntriesShowTheirThumbnailOnceSeenAndTheGalleryDropsTheRecord)
{
    ASSERT_NE(save_rec, nullptr);
    fileok_add("CID_CG_C03_0_2");  // one of the row's two pictures shown
    sys_file.cg_seen[16][1] = 1;   // a played row
    open();
    EXPECT_EQ(save_rec, nullptr);
    EXPECT_STREQ(bgm_name, "tav_cgview.ogg");
    const struct {
        int index;
        const char* label;
    } cases[] = {{0, "CID_CGMODE_PAGE_FRONT"}, {1, "CID_CGMODE_PAGE_NEXT"}, {2, "CID_CGMODE_MODE_SEAN"},
                 {3, "CID_CGMODE_EXIT"},       {4, "CID_CGS_C03_0"},        {5, "CID_CGMODE_OFF"},
                 {6, "CID_CGS_C03_9"}};
    for (const auto& c : cases)
        EXPECT_STREQ(cgmode_entry_label(c.index), c.label) << c.index;
    EXPECT_EQ(cgmode_entry_label(7), nullptr);
    EXPECT_NE(sprite_at("CID_CGS_C03_0", 10, 119), nullptr);
    // The next page holds the rest of the pictures; both buttons wrap.
    for (const auto& [column, page] : {std::pair{4, 1}, std::pair{3, 0}, std::pair{3, 1}}) {
        pick(column, 0);
        ASSERT_TRUE(frames_until(10, 5));
        EXPECT_EQ(cg_page, cg_case->first_page[0] + page);
    }
    EXPECT_STREQ(cgmode_entry_label(4), "CID_CGMODE_OFF");
    EXPECT_STREQ(cgmode_entry_label(5), "CID_CGS_C16_1");
    EXPECT_STREQ(cgmode_entry_label(6), "CID_CGMODE_OFF");
    EXPECT_NE(sprite_at("CID_CGS_C16_1", 190, 119), nullptr);
    pick(4, 0);
    ASSERT_TRUE(frames_until(10, 5));
    // An unseen entry refuses without the decide sound.
    const auto decides = [] { return std::count(sounds().begin(), sounds().end(), 0); };
    const auto heard = decides();
    pick(1, 1);
    EXPECT_EQ(state(), 10);
    EXPECT_EQ(decides(), heard);
}

TEST_F(CgSceneTest, TheViewerShowsTheRowInOrderOnTheBlackLayerWhereItShould)
{
    sys_file.cg_seen[3][0] = 1;
    sys_file.cg_seen[3][1] = 1;
    open();
    const struct {
        int column;
        std::vector<const char*> pictures;
        std::vector<bool> kuro;
        int back_while_viewing;
    } cases[] = {
        {0, {"CID_CG_C03_0_1", "CID_CG_C03_0_2"}, {true, true}, 0},  // slot 0: black layer throughout
        {2, {"CID_CG_C03_9_1"}, {true}, 0},                          // slot 9 shows its own row
        {1, {"CID_CG_C03_1_1"}, {false}, 255},                       // slot 1: plain, the back stays whole
    };
    for (const auto& c : cases) {
        pick(c.column, 1);
        EXPECT_EQ(last_sound(), 0);
        ASSERT_TRUE(frames_until(101, 5)) << c.column;
        EXPECT_FALSE(cgmode_info().page_shown);
        EXPECT_EQ(cgmode_info().back_level, c.back_while_viewing) << c.column;
        for (size_t k = 0; k < c.pictures.size(); ++k) {
            EXPECT_STREQ(cgmode_info().pic_label, c.pictures[k]) << c.column << " " << k;
            EXPECT_EQ(cgmode_info().kuro, c.kuro[k]) << c.column << " " << k;
            frame(BTN_DECIDE);
            frame();
        }
        ASSERT_TRUE(frames_until(10, 10)) << c.column;
        EXPECT_EQ(cgmode_info().pic_label, nullptr);
        EXPECT_TRUE(cgmode_info().page_shown);
        EXPECT_EQ(cgmode_info().back_level, 255);  // the ground whole again after each view
        EXPECT_EQ(cgmode_info().hovered, -1);
    }
}

// The viewer draws each picture, not the canvas it sits in (the demo's
// 1280 x 720 pictures lie in 2048 x 1024 textures): alone it is stretched
// over the whole screen, over the black layer at its own size. The whole
// canvas drawn at 1280 x 720 once put a set's picture in the top-left
// corner at 800 x 506.
TEST_F(CgSceneTest, TheViewerDrawsThePictureAtItsOwnSizeNotItsCanvas)
{
    sys_file.cg_seen[3][0] = 1;
    sys_file.cg_seen[3][1] = 1;
    open();
    draw_rec_install();
    const struct {
        int column;
        const char* picture;
        bool kuro;
    } cases[] = {{1, "CID_CG_C03_1_1", false}, {0, "CID_CG_C03_0_1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        drawn().clear();
        pick(c.column, 1);
        ASSERT_TRUE(frames_until(101, 5));
        ASSERT_STREQ(cgmode_info().pic_label, c.picture);
        const auto quads = drawn_of(c.picture);
        ASSERT_EQ(quads.size(), 1u);
        const drawn_quad& q = quads[0];
        ASSERT_NE(q.tex, nullptr);
        ASSERT_EQ(q.tex->pic_w, 1280);
        ASSERT_EQ(q.tex->pic_h, 720);
        EXPECT_EQ(q.x, 0);
        EXPECT_EQ(q.y, 0);
        EXPECT_EQ(q.u, 0);
        EXPECT_EQ(q.v, 0);
        EXPECT_EQ(q.uw, 1280);
        EXPECT_EQ(q.vh, 720);
        EXPECT_EQ(q.w, 1280);
        EXPECT_EQ(q.h, 720);
        EXPECT_EQ(cgmode_info().kuro, c.kuro);
        ASSERT_TRUE(frames_until(10, 40, BTN_DECIDE));
    }
}

TEST_F(CgSceneTest, AReplayedSceneRunsItsEventToTheEndAndLeavesTheMusicOff)
{
    sys_file.cg_seen[3][2] = 1;
    open();
    pick(5, 0);  // to the scene page
    ASSERT_TRUE(frames_until(10, 5));
    EXPECT_EQ(cg_mode, 1);
    EXPECT_STREQ(cgmode_entry_label(0), "CID_CGMODE_MODE_CG");
    EXPECT_STREQ(cgmode_entry_label(2), "CID_CGS_C03_2");
    pick(0, 1);
    EXPECT_EQ(state(), 300);
    bool ran = false;
    for (int i = 0; i < 200 && state() != 10; ++i) {
        ran = ran || state() == 301 || state() == 302;
        frame(i % 4 == 0 ? BTN_DECIDE : 0);
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(state(), 10);
    EXPECT_STREQ(bgm_name, "");
    EXPECT_TRUE(cgmode_info().page_shown);
    // The picture page is the one left when switching back.
    pick(5, 0);
    ASSERT_TRUE(frames_until(10, 5));
    EXPECT_EQ(cg_mode, 0);
    EXPECT_EQ(cg_page, cg_case->first_page[0]);
}

TEST_F(CgSceneTest, AnEndingPlaysItsRollOnlyOnceSeen)
{
    open();
    pick(5, 0);
    ASSERT_TRUE(frames_until(10, 5));
    EXPECT_STREQ(cgmode_entry_label(3), "CID_CGMODE_OFF");
    pick(3, 6);
    EXPECT_EQ(last_sound(), 0);
    frame();
    EXPECT_EQ(state(), 10);
    EXPECT_EQ(g_end_roll.roll, 0);

    cgmode_free();
    sys_file.cg_seen[38][2] = 1;
    cgmode_list_set();
    open();
    pick(5, 0);
    ASSERT_TRUE(frames_until(10, 5));
    EXPECT_STREQ(cgmode_entry_label(3), "CID_CGMODE_ENDING_A");
    pick(3, 6);
    EXPECT_EQ(state(), 520);
    ASSERT_TRUE(frames_until(522, 5));
    EXPECT_EQ(g_end_roll.roll, 1);
    frame(BTN_DECIDE);  // decide cuts the roll short
    ASSERT_TRUE(frames_until(10, 10));
    EXPECT_EQ(g_end_roll.roll, 0);
    EXPECT_STREQ(bgm_name, "tav_cgview.ogg");
    EXPECT_TRUE(cgmode_info().page_shown);
}

TEST_F(CgSceneTest, ExitGoesThroughScene57TowardsTheTitleAndGivesEverythingBack)
{
    for (int i = 0; i < 3; ++i)
        rend_ctrl();
    const rig_counts before = counts();
    open();
    EXPECT_GT(counts().spr, before.spr);
    pick(6, 0);
    EXPECT_EQ(last_sound(), 0);
    EXPECT_EQ(state(), 200);
    for (int i = 0; i < 5 && scene_no != SCENE_TITLE_PREP; ++i)
        frame();
    EXPECT_EQ(scene_no, SCENE_TITLE_PREP);
    for (int i = 0; i < 3; ++i)
        rend_ctrl();
    EXPECT_EQ(counts(), before);
    cgmode_exit();  // a second release (the release list) does nothing
    EXPECT_EQ(counts(), before);
}
