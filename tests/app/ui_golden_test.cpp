// One reviewed picture of the screen services on the engine: a titled 3 x 2
// list box with the cursor on item 4 and a scroll bar beside it, and a text
// object "ＡＢＣ麻雀" CR "１２３", all drawn from bitmap fonts made by the
// demo data's font-page writer, through the text pass and the sprite pass.
// On OpenGL the top-left 640 x 360 of the frame must match
// tests/app/golden/ui_box.png; on the in-memory device the glyphs must go
// into the render targets and the sprites onto the back buffer.
//
// TAV_UPDATE_GOLDEN=1 writes the region as the new golden picture (review
// it before committing it).
#include "test_paths.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/waku.h"
#include "d3d9_shim.h"
#include "effect_archive.h"
#include "engine_frame.h"
#include "engine/cfontmgr.h"
#include "engine/cprimitive2d.h"
#include "engine/csurfacemgr.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/startup.h"
#include "temp_dir.h"
#include "tools/lib/demodata.h"
#include "tools/lib/font_sheet.h"
#include "tools/lib/texfile_writer.h"
#include "tools/lib/image_io.h"
#include "../platform/game3d_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sd = shim::d3d9;

namespace {
constexpr int kRegionW = 640, kRegionH = 360;
const std::string kGolden = std::string(TAV_SOURCE_DIR) + "/tests/app/golden/ui_box.png";
const char* const kItems[6] = {"立直", "一発", "門前", "役牌", "三色", "七対"};

// The fonts' pages hold only what the picture shows ("　" first).
std::vector<std::string> chars_of(const std::vector<const char*>& texts)
{
    std::vector<std::string> out = {"　"};
    for (const char* t : texts)
        for (const char* p = t; p[0] && p[1]; p += 2) {
            const std::string ch(p, 2);
            if (std::find(out.begin(), out.end(), ch) == out.end())
                out.push_back(ch);
        }
    return out;
}

class UiGolden : public ::testing::TestWithParam<sd::Backend> {
protected:
    void SetUp() override
    {
        cd_ = std::make_unique<ChangeDir>(dir_.path());
        game_folder_set(dir_.path().c_str());
        std::vector<const char*> texts(kItems, kItems + 6);
        texts.push_back("役一覧");
        texts.push_back("ＡＢＣ麻雀１２３");
        const std::vector<std::string> chars = chars_of(texts);
        std::vector<arc_item> items;
        for (const font_page_spec& page : font_pages())
            if (page.page == 0 && (page.glyph_h == 24 || page.glyph_h == 26))
                engine_font_page_items(items, page, chars, 8);
        for (const demo_picture& p : demo_pictures())
            if (std::string(p.label).rfind("CID_WAKU_", 0) == 0 || std::string(p.label) == "CID_TATE_BAR")
                engine_picture_item(items, p.label, demo_box_picture(p.label, p.w, p.h));
        engine_archive_open(dir_, std::move(items));
        if (HasFatalFailure())
            return;

        if (!engine_frame_start(GetParam())) {
            if (GetParam() == sd::Backend::GL)
                GTEST_SKIP() << "no OpenGL 3.3 context here";
            FAIL() << "no device";
        }
        started_ = true;
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hit_init();
        vg_font_clear();
        vg_font_init();
        waku_init();
    }
    void TearDown() override
    {
        if (started_) {
            for (waku& b : waku_pool)
                waku_free(&b);
            tate_bar_free(&bar_);
            for (rend_obj& o : rend_pool)
                rend_free(&o);
            vg_font_free_all();
            spr_free_all();
            tex_free_all();
            engine_frame_stop();
        }
        cls_filectrl_init();
    }

    void Build()
    {
        waku* box = waku_new();
        ASSERT_NE(box, nullptr);
        waku_list_grid_set(box, 20, 3, 2, 4, 6, 5);
        waku_pos_set(box, 40, 40);
        waku_prio_set(box, 10);
        waku_mes_new(box, 4096);
        waku_title_set(box, "役一覧");
        box->hit = hit_new(6, waku_item_cb);
        waku_hit_init(box, "YAKU");
        waku_mes_clr(box);
        for (int n = 0; n < 6; ++n)
            waku_item_add(box, n, uint32_t(n), 0, kItems[n]);
        hit_grid_link(box->hit);
        waku_draw_on(box);
        box->hit->current = 4;
        waku_item_cb(&box->hit->items[4], 1);
        tate_bar_init(&bar_, 6, 20, box->x + box->w + 4, box->y, box->h, 10);
        bar_.in_use = 1;
        bar_.pos = 5;
        tate_bar_layout(&bar_);

        rend_obj* text = rend_new(256, 64, "r_golden");
        ASSERT_NE(text, nullptr);
        rend_text_set(text, vg_font26, 0, 0, 28, 30, 16, "ＡＢＣ麻雀CR１２３");
        text->dirty = 1;
        spr_entry* s = spr_new();
        spr_set(s, text->slot, 60, 200, 0, 0, 256, 64, 20);
        s->visible = 1;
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
    tate_bar bar_{};
    bool started_ = false;
};
}  // namespace

TEST_P(UiGolden, MatchesTheReviewedPicture)
{
    Build();
    if (HasFatalFailure())
        return;
    sd::ClearRecords(g_pDevice);
    Frame();
    if (HasFatalFailure())
        return;

    if (GetParam() == sd::Backend::Null) {
        // Glyphs into the two render targets first (title 3 + items 12 in
        // the box's, 8 in the text object's), then the sprites on the back
        // buffer: gradient, four frame quarters, the title underline, the
        // cursor, the box's surface, four bar pieces and the text object.
        const auto& draws = sd::Draws(g_pDevice);
        const size_t first = draws.size();
        ASSERT_EQ(first, 15u + 8u + 1u + 4u + 1u + 1u + 1u + 4u + 1u);
        IDirect3DSurface9* back = draws.back().target;
        for (size_t i = 0; i < 23; ++i) {
            EXPECT_NE(draws[i].target, back) << i;
            EXPECT_NE(draws[i].textures[0], nullptr) << i;
        }
        for (size_t i = 23; i < draws.size(); ++i)
            EXPECT_EQ(draws[i].target, back) << i;
        // A second frame with nothing dirty draws no glyph.
        sd::ClearRecords(g_pDevice);
        Frame();
        EXPECT_EQ(sd::Draws(g_pDevice).size(), first - 23);
        return;
    }

    const image_rgba frame = front_image();
    ASSERT_EQ(frame.w, 1280u);
    ASSERT_EQ(frame.h, 720u);
    golden_check(kGolden, image_region(frame, 0, 0, kRegionW, kRegionH), {2, 40, "ui_box_got.png", ""});
}

INSTANTIATE_TEST_SUITE_P(Backends, UiGolden, ::testing::Values(sd::Backend::Null, sd::Backend::GL),
                         [](const auto& info) { return info.param == sd::Backend::GL ? "GL" : "Null"; });
