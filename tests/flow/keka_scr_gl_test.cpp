// Mode 15 drawn on the engine with OpenGL: the four-player preset's result
// (seats 40, 3, 16, 28 at places 2, 4, 1, 3) with the result pending, run
// until every row is up, drawn and read back. The frame is kept as a PNG in
// the build folder (keka_scr/p4_result.png) for review; the checks read its
// pixels at each row's place: the rank plate's cell of its place, the
// balloon of its seat and the face of its character.
#include "test_paths.h"
#include "app/fade.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/mes_line.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "effect_archive.h"
#include "engine_frame.h"
#include "flow/content.h"
#include "flow/keka_scr.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "platform/input_words.h"
#include "table/serifu.h"
#include "temp_dir.h"
#include "tools/lib/font_sheet.h"
#include "tools/lib/image_io.h"
#include "tools/lib/save_news.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/texfile_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <set>

namespace sd = shim::d3d9;

namespace {

// Solid colours that tell the pictures apart in the frame.
constexpr uint32_t RANK_COLOUR[4] = {0xffe02020, 0xff20e020, 0xff2020e0, 0xffe0e020};
constexpr uint32_t SEAT_COLOUR[4] = {0xff804000, 0xff008040, 0xff400080, 0xff808080};
constexpr int CAST[4] = {40, 3, 16, 28};  // the preset's seats
constexpr uint32_t FACE_COLOUR[4] = {0xffff80ff, 0xff80ffff, 0xffffff80, 0xff80ff80};

image_rgba solid(int w, int h, uint32_t argb)
{
    image_rgba im;
    im.w = uint32_t(w);
    im.h = uint32_t(h);
    im.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        im.rgba[i * 4 + 0] = uint8_t(argb >> 16);
        im.rgba[i * 4 + 1] = uint8_t(argb >> 8);
        im.rgba[i * 4 + 2] = uint8_t(argb);
        im.rgba[i * 4 + 3] = 0xff;
    }
    return im;
}

class KekaScreenGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        cd_ = std::make_unique<ChangeDir>(dir_.path());
        game_folder_set(dir_.path().c_str());
        sys_file_defaults_fill(sys_file);
        sys_file.voice_on = 0;

        // The four-player preset in the record in use.
        save_writer w;
        ASSERT_TRUE(save_news_preset("p4", "テスト", w));
        save_slot_no = -1;
        save_ptr_set();
        std::memcpy(save_rec, w.bytes().data(), std::min(sizeof *save_rec, w.bytes().size()));

        std::vector<arc_item> items;
        // Rank plates: place r's 128 x 96 cell at (0, 128 r).
        image_rgba ranks = solid(128, 512, 0);
        for (int r = 0; r < 4; ++r) {
            const image_rgba cell = solid(128, 96, RANK_COLOUR[r]);
            for (int y = 0; y < 96; ++y)
                std::memcpy(&ranks.rgba[(size_t(128 * r + y) * 128) * 4], &cell.rgba[size_t(y) * 128 * 4], 128 * 4);
        }
        engine_picture_item(items, "CID_MA_P4_RANK", ranks);
        for (int s = 0; s < 4; ++s) {
            const std::string balloon = "CID_MA_SERIFU_BG_P" + std::to_string(s + 1);
            engine_picture_item(items, balloon, solid(660, 160, SEAT_COLOUR[s]));
            engine_picture_item(items, balloon + "_U", solid(660, 160, 0xffffffff));
            engine_picture_item(items, std::string("CID_MJ_FACE_") + chr_code_get(CAST[s]), solid(128, 160, FACE_COLOUR[s]));
        }
        // The 20-dot font with the characters of the four lines.
        std::vector<std::string> chars = {"　"};
        std::set<std::string> seen(chars.begin(), chars.end());
        for (int s = 0; s < 4; ++s) {
            const char* line = serifu_line_get(CAST[s], keka_line_type(save_rec->final_rank[s]));
            if (!line)
                continue;
            char shown[512] = "", voice[64] = "", name[64] = "";
            mes_line(line, shown, sizeof shown, voice, sizeof voice, name, sizeof name, nullptr, nullptr);
            for (size_t i = 0; shown[i] && shown[i + 1]; i += 2) {
                const std::string c(shown + i, 2);
                if (seen.insert(c).second)
                    chars.push_back(c);
            }
        }
        for (const font_page_spec& page : font_pages()) {
            if (std::strcmp(page.sheet, "CID_FONT20WA2_DAT") != 0)
                continue;
            engine_font_page_items(items, page, chars, 32);
        }
        engine_archive_open(dir_, std::move(items));
        if (HasFatalFailure())
            return;

        if (!engine_frame_start(sd::Backend::GL))
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        started_ = true;
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        fade_init();
        vg_font_clear();
        vg_font_init();
        vg_font_load(vg_font20);
        g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
        scene_no = SCENE_MENU;
        menu_mode = MENU_KEKA;
        out_ = std::string(TAV_BINARY_DIR) + "/keka_scr";
        ::mkdir(out_.c_str(), 0755);
    }
    void TearDown() override
    {
        keka_exit();
        if (started_) {
            for (rend_obj& o : rend_pool)
                rend_free(&o);
            fade_free();
            vg_font_free_all();
            spr_free_all();
            tex_free_all();
            engine_frame_stop();
        }
        save_ptr_clear();
        cls_filectrl_init();
    }
    static uint32_t at(const image_rgba& im, int x, int y)
    {
        const uint8_t* p = &im.rgba[(size_t(y) * im.w + x) * 4];
        return 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    // Pixels brighter than 200 in a rectangle (the line's glyphs).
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

    TempDir dir_;
    std::unique_ptr<ChangeDir> cd_;
    std::string out_;
    bool started_ = false;
};

}  // namespace

TEST_F(KekaScreenGl, FourRowsStandAtTheirPlacesInTheFrame)
{
    p4_result_pending = 1;
    keka_init();
    ASSERT_NE(keka_ctx, nullptr);
    EXPECT_EQ(p4_result_pending, 0);
    for (int frames = 0; frames < 20 && keka_st != 20; ++frames)
        keka_main();
    ASSERT_EQ(keka_st, 20);
    ASSERT_EQ(keka_ctx->rows, 4);
    const image_rgba im = engine_frame_read();
    std::string error;
    EXPECT_TRUE(png_write(out_ + "/p4_result.png", im, error)) << error;
    ASSERT_EQ(im.w, 1280u);

    // Place r's row at y 80 + 160 r, the k-th row shown at x 32 + 164 k:
    // first seat 2 (16), then seat 0 (40), seat 3 (28) and seat 1 (3).
    const struct {
        int x, y, seat;
    } rows[4] = {{32, 80, 2}, {196, 240, 0}, {360, 400, 3}, {524, 560, 1}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto& r = rows[k];
        EXPECT_EQ(at(im, r.x + 64, r.y + 25 + 30), RANK_COLOUR[k]) << "the plate of place " << k + 1;
        EXPECT_NE(at(im, r.x - 4, r.y + 25 + 30), RANK_COLOUR[k]) << "the plate starts at x " << r.x;
        EXPECT_EQ(at(im, r.x + 144 + 64, r.y + 40), FACE_COLOUR[r.seat]) << "the face of seat " << r.seat;
        EXPECT_EQ(at(im, r.x + 144 + 600, r.y + 10), SEAT_COLOUR[r.seat]) << "the balloon of seat " << r.seat;
        // The whole row is on the screen: the balloon's last line and the
        // plate's last line are in the frame.
        ASSERT_LE(r.y + 160, int(im.h));
        EXPECT_EQ(at(im, r.x + 144 + 600, r.y + 159), SEAT_COLOUR[r.seat]) << "the balloon's foot, seat " << r.seat;
        EXPECT_EQ(at(im, r.x + 64, r.y + 25 + 95), RANK_COLOUR[k]) << "the plate's foot, place " << k + 1;
    }
    // The first row's line is written in its balloon.
    EXPECT_GT(bright(im, 32 + 278, 80 + 16, 320, 40), 20);
}
