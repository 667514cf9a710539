// The message window on the engine with OpenGL: the demo set's window
// pictures and a 26-dot font page, a voiced story line "名前「本文WA0030続き」"
// revealed frame by frame at 60 frames per second (the log view is
// checked without the engine). Named frames are kept as PNGs in the build folder (mes_scene/) for
// review; the checks read the frames' pixels: the name on the window's
// first row, the text from the third row 26 pixels in, the pause after
// "文", the voice on the sound stand-in, the raw line in the log.
#include "test_paths.h"
#include "app/act_mes.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "d3d9_shim.h"
#include "dsound_test.h"
#include "effect_archive.h"
#include "engine_frame.h"
#include "engine/cfontmgr.h"
#include "engine/cprimitive2d.h"
#include "engine/csurfacemgr.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/game_sound.h"
#include "platform/input_words.h"
#include "platform/startup.h"
#include "sound_test_util.h"
#include "temp_dir.h"
#include "tools/lib/demodata.h"
#include "tools/lib/font_sheet.h"
#include "tools/lib/image_io.h"
#include "tools/lib/texfile_writer.h"
#include "../platform/game3d_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace sd = shim::d3d9;

namespace {
const char* const kLine = "名前「本文WA0030続き」[VID_VLS_C01_A_001]";

class MesScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        cd_ = std::make_unique<ChangeDir>(dir_.path());
        game_folder_set(dir_.path().c_str());
        std::vector<arc_item> items;
        const std::vector<std::string> chars = {"　", "名", "前", "本", "文", "続", "き", "「", "」"};
        for (const font_page_spec& page : font_pages()) {
            if (page.page != 0 || page.glyph_h != 26)
                continue;
            engine_font_page_items(items, page, chars, 8);
        }
        for (const demo_picture& p : demo_pictures()) {
            const std::string label = p.label;
            if (label.rfind("CID_MES_", 0) == 0 || label == "CID_TEX_MES_BAR")
                engine_picture_item(items, p.label, demo_mes_picture(p.label, p.w, p.h));
        }
        arc_item voice;
        voice.label = "VID_VLS_C01_A_001";
        voice.data = demo_voice(0);
        items.push_back(voice);
        engine_archive_open(dir_, std::move(items));
        if (HasFatalFailure())
            return;

        use_dummy_audio();
        shim_dsound::reset_switches();
        shim_dsound::lock_step(true);
        ASSERT_TRUE(GameSound::Init());
        sound_ = true;
        voice_init();
        sys_file_defaults_fill(sys_file);
        sys_file.voice_on = 1;
        sys_file.voice_volume = 10;
        sys_file.mes_speed = 10;
        sys_file.mes_instant = 0;
        sys_file.mes_wait_skip = 0;
        game_frame_fps = 60;

        if (!engine_frame_start(sd::Backend::GL))
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        started_ = true;
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hit_init();
        vg_font_clear();
        vg_font_init();
        mes_log_clear();
        g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
        g_MouseX = g_MouseY = -1;
        g_MouseWheel = 0;
        out_ = std::string(TAV_BINARY_DIR) + "/mes_scene";
        ::mkdir(out_.c_str(), 0755);
    }
    void TearDown() override
    {
        if (started_) {
            act_mes_free();
            for (rend_obj& o : rend_pool)
                rend_free(&o);
            vg_font_free_all();
            spr_free_all();
            tex_free_all();
            engine_frame_stop();
        }
        if (sound_) {
            voice_free_all();
            GameSound::Release();
            shim_dsound::reset_switches();
        }
        cls_filectrl_init();
    }
    // Draws a frame and reads it back.
    image_rgba Frame() { return engine_frame_read(); }
    // Keeps rows y0 .. y0 + h of a frame as a PNG for review.
    void Keep(const image_rgba& im, const char* name, int y0 = 0, int h = 720)
    {
        image_rgba part;
        part.w = im.w;
        part.h = uint32_t(h);
        part.rgba.assign(im.rgba.begin() + ptrdiff_t(size_t(y0) * im.w * 4),
                         im.rgba.begin() + ptrdiff_t(size_t(y0 + h) * im.w * 4));
        std::string error;
        EXPECT_TRUE(png_write(out_ + "/" + name + ".png", part, error)) << error;
    }
    // Pixels brighter than 200 in a rectangle.
    static int bright(const image_rgba& im, int x0, int y0, int w, int h)
    {
        int n = 0;
        for (int y = y0; y < y0 + h && y < int(im.h); ++y)
            for (int x = x0; x < x0 + w && x < int(im.w); ++x) {
                const uint8_t* p = &im.rgba[(size_t(y) * im.w + x) * 4];
                n += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    }
    // The glyph cell of row r, column c of the wide window's text.
    static int cell(const image_rgba& im, int x_ofs, int r, int c)
    {
        return bright(im, 184 + x_ofs + 26 * c + 2, 548 + 9 + 26 * r + 2, 22, 22);
    }

    TempDir dir_;
    std::unique_ptr<ChangeDir> cd_;
    std::string out_;
    bool started_ = false;
    bool sound_ = false;
};
}  // namespace

TEST_F(MesScene, VoicedLineRevealsWithItsPauseAndShowsInTheLog)
{
    act_mes_init();
    ASSERT_NE(act_mes_tex_wide, nullptr);
    ASSERT_NE(act_mes_tex_icon, nullptr);
    act_mes_type_wide();
    act_mes_clear();
    act_mes_draw_on();
    act_mes_line(kLine);
    EXPECT_GE(shim_dsound::live_voices(), 1) << "the line's voice plays";
    ASSERT_EQ(mes_log.count, 1);
    EXPECT_STREQ(mes_log.line[0].text, kLine);

    // Frames are drawn only where they are looked at: the text pass draws
    // every revealed character not yet drawn, so nothing is lost between.
    image_rgba im;
    for (int frame = 1; frame <= 34; ++frame) {
        act_mes_ctrl();
        if (frame == 1) {
            im = Frame();
            Keep(im, "01_name", 540, 180);
            EXPECT_GT(cell(im, 0, 0, 0), 20) << "the name on row 0";
            EXPECT_GT(cell(im, 0, 0, 1), 20);
            EXPECT_EQ(cell(im, 26, 2, 0), 0) << "the text not yet";
        } else if (frame == 3) {
            im = Frame();
            Keep(im, "02_text", 540, 180);
            EXPECT_GT(cell(im, 26, 2, 0), 20) << "text from row 2, 26 pixels in";
            EXPECT_GT(cell(im, 26, 2, 1), 20);
            EXPECT_EQ(cell(im, 26, 2, 2), 0);
        } else if (frame == 33) {
            im = Frame();
            Keep(im, "03_pause", 540, 180);
            EXPECT_EQ(cell(im, 26, 2, 2), 0) << "30 frames of pause after 文";
        }
        if (HasFailure())
            return;
    }
    act_mes_ctrl();
    im = Frame();
    Keep(im, "04_line", 540, 180);
    EXPECT_GT(cell(im, 26, 2, 2), 20);
    EXPECT_GT(cell(im, 26, 2, 3), 20);
    EXPECT_LT(bright(im, 184, 548 + 9 + 52, 24, 24), cell(im, 26, 2, 0)) << "no bracket before the text";
    EXPECT_EQ(cell(im, 26, 2, 4), 0) << "no closing bracket";
    EXPECT_EQ(act_mes_main->btn_spr[ACT_MES_BTN_VOICE]->u, 256) << "the voice button lit while the voice plays";

}
