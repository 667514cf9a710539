// One reviewed picture of the first staff roll on the OpenGL device: its
// first portrait page (cast 1 over the portrait background) held, drawn from
// the demo data's roll pictures through the page's render target, with the
// name card at the bottom left. The frame must match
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
#include "d3d9_shim.h"
#include "effect_archive.h"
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
        std::vector<arc_item> items;
        arc_item fx;
        fx.label = "DID_BIC_FX";
        const std::string text = our_effect_text();
        fx.data.assign(text.begin(), text.end());
        items.push_back(fx);
        std::string error;
        std::vector<pic_entry> pictures;
        for (const char* label : {"CID_ED_BG", "CID_ENDING_NAME", "CID_ENDING_NAME2"}) {
            const pic_entry* e = pic_find(label);
            ASSERT_NE(e, nullptr) << label << " is in the demo data";
            pictures.push_back(*e);
        }
        pictures.push_back(pic_plate("CID_CHR_STAND_AKA", 512, 576));
        for (const pic_entry& e : pictures) {
            arc_item pic;
            pic.label = e.label;
            ASSERT_TRUE(texfile_write(pic_make(e), 0, 0, true, pic.data, error)) << error;
            items.push_back(pic);
        }
        bytes_t archive;
        std::string list;
        ASSERT_TRUE(arc_write(items, archive, error)) << error;
        ASSERT_TRUE(list_write({"TAV_BASE.DAT"}, list, error)) << error;
        dir_.write("TAV_BASE.DAT", archive);
        dir_.write("TAV_BOOT.DAT", list);
        cls_filectrl_init();
        ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
        fileok_init();

        sd::SetBackend(sd::Backend::GL);
        sd::ResetProfile();
        game3d_test::reset_globals(1280, 720);
        g_ScreenScaleX = g_ScreenScaleY = 1.0f;
        g_ScreenOffsetX = g_ScreenOffsetY = 0.0f;
        g_SpriteScaledWindow = 0;
        ASSERT_TRUE(Game3D::Init());
        if (!Game3D::Start()) {
            Game3D::Release();
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        }
        ASSERT_TRUE(CreateSurfaceMgr());
        ASSERT_TRUE(CreateTextureMgr());
        ASSERT_TRUE(Game::Init());
        ASSERT_TRUE(CreatePrimitive2DMgr());
        sd::KeepFrontImage(g_pDevice, true);
        draw_link_connect_engine();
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
            end_roll_stand_codes_set(nullptr, 0);
            for (rend_obj& o : rend_pool)
                rend_free(&o);
            spr_free_all();
            tex_free_all();
            draw_link_reset();
            Game::Release();
            ReleaseEngineManagers();
            Game3D::Release();
        }
        g_ElapsedSeconds = 0;
        sd::ClearBackendChoice();
        sd::ResetProfile();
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
    const char* const codes[] = {nullptr, "AKA"};
    end_roll_stand_codes_set(codes, 2);
    end_roll_start();
    const end_roll_row& row = end_roll_script(1, nullptr)[2];
    ASSERT_EQ(row.chr_a, 1);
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
    std::vector<uint32_t> frame;
    UINT w = 0, h = 0;
    ASSERT_TRUE(sd::ReadFrontImage(g_pDevice, frame, w, h));
    ASSERT_EQ(w, 1280u);
    ASSERT_EQ(h, 720u);
    image_rgba got;
    got.w = w;
    got.h = h;
    got.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < frame.size(); ++i) {
        const uint32_t c = frame[i];
        got.rgba[i * 4 + 0] = uint8_t(c >> 16);
        got.rgba[i * 4 + 1] = uint8_t(c >> 8);
        got.rgba[i * 4 + 2] = uint8_t(c);
        got.rgba[i * 4 + 3] = 0xff;
    }
    std::string error;
    const std::string path = dir_ / "page.png";
    ASSERT_TRUE(png_write(path, got, error)) << error;
    run_golden_check(path, "end_roll_page.png", 0, 0, 1280, 720, "app");
}
