// One reviewed picture of the first staff roll on the OpenGL device: its
// first portrait page (the partner's stand picture, found by the code name
// the game gives the character, over the portrait background) held, drawn
// from the demo data's roll pictures through the page's render target, with
// the name card over the picture's top left. The frame must match
// tests/app/golden/end_roll_page.png; TAV_UPDATE_GOLDEN=1 writes it anew
// (review it before committing).
#include "test_paths.h"
#include "app/bgm.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/end_roll.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "flow/content.h"
#include "d3d9_shim.h"
#include "effect_archive.h"
#include "engine_frame.h"
#include "engine/cprimitive2d.h"
#include "engine/csurfacemgr.h"
#include "engine/ctexturemgr.h"
#include "menus/run_golden.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/input_words.h"
#include "platform/startup.h"
#include "platform/window_proc.h"
#include "temp_dir.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/image_io.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/texfile_writer.h"
#include "../platform/game3d_fixture.h"

#include <gtest/gtest.h>

namespace sd = shim::d3d9;

namespace {

float seconds_at(int tt)
{
    const int ms = (tt / 60) * 1000 + (tt % 60) * 16;
    return float((ms + 0.5) / 1000.0);
}

class EndRollGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        cd_ = std::make_unique<ChangeDir>(dir_.path());
        game_folder_set(dir_.path().c_str());
        std::vector<pic_entry> pictures;
        for (const char* label : {"CID_ED_BG", "CID_ENDING_NAME", "CID_ENDING_NAME2"}) {
            const pic_entry* e = pic_find(label);
            ASSERT_NE(e, nullptr) << label << " is in the demo data";
            pictures.push_back(*e);
        }
        // The first portrait page's character, by its code name as the
        // roll names it.
        const std::string stand = std::string("CID_CHR_STAND_") + chr_code_get(end_roll_script(1, nullptr)[2].chr_a);
        const pic_entry* e = pic_find(stand);
        ASSERT_NE(e, nullptr) << stand << " is in the demo data";
        pictures.push_back(*e);
        std::vector<arc_item> items;
        for (const pic_entry& e : pictures)
            engine_picture_item(items, e.label, pic_make(e));
        engine_archive_open(dir_, std::move(items));
        if (HasFatalFailure())
            return;

        if (!engine_frame_start(sd::Backend::GL))
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        started_ = true;
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        sys_file_defaults_fill(sys_file);
        sys_file.bgm_on = 0;
        g_BtnTrigger = 0;
    }
    void TearDown() override
    {
        if (started_) {
            end_roll_free();
            for (rend_obj& o : rend_pool)
                rend_free(&o);
            spr_free_all();
            tex_free_all();
            engine_frame_stop();
        }
        g_ElapsedSeconds = 0;
        cls_filectrl_init();
    }
    void Frame()
    {
        ASSERT_TRUE(draw_link.begin_frame());
        rend_ctrl();
        spr_draw_all();
        draw_link.end_frame();
        Game3D::Present();
    }

    TempDir dir_;
    std::unique_ptr<ChangeDir> cd_;
    bool started_ = false;
};

}  // namespace

TEST_F(EndRollGl, APortraitPageShowsItsNameCard)
{
    end_roll_start();
    const end_roll_row& row = end_roll_script(1, nullptr)[2];
    ASSERT_GT(row.chr_a, 0);
    // On to the page's hold, past its fade-in.
    for (int tt = 0; tt <= row.start + row.fade_in + 10; ++tt) {
        g_ElapsedSeconds = seconds_at(tt);
        ASSERT_EQ(end_roll_ctrl(), 0);
    }
    ASSERT_EQ(g_end_roll.row, 2);
    ASSERT_EQ(g_end_roll.page_alpha, 255);
    Frame();
    if (HasFatalFailure())
        return;
    const image_rgba got = front_image();
    ASSERT_EQ(got.w, 1280u);
    ASSERT_EQ(got.h, 720u);
    run_golden_check_image(got, "end_roll_page.png", "app");
}
