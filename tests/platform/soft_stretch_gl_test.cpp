// The scaled presentation's filtered stretch worked out on the CPU must give
// the software renderer's own pixels, byte for byte: a noise picture as the
// virtual screen, copied and stretched over the back buffer as the
// presentation does at each size, drawn by the renderer and worked out on
// the CPU; as it is, dimmed by a fade, and drawn only in boxes.
#include "app/file_io.h"
#include "app/filectrl.h"
#include "d3d9_shim.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "effect_archive.h"
#include "engine_frame.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sd = shim::d3d9;

namespace {

// How the frame over the stretch is written.
struct Look {
    int dim = -1;       // a fade's alpha dimming the copy, or none
    RECT box{0, 0, 0, 0};  // drawn only there (the rest black), or whole
};

class SoftStretchGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Open();
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        unsetenv("TAV_D3D9_SOFT_STRETCH");
        cls_filectrl_init();
    }

    // The frame at w x h with the stretch worked out on the CPU (`soft`) or
    // drawn; how many stretches the device worked out on the CPU.
    image_rgba Frame(int w, int h, bool soft, const Look& look, uint64_t& onCpu)
    {
        onCpu = 0;
        if (!engine_llvmpipe_start(w, h, soft)) {
            skipped_ = true;
            return {};
        }
        image_rgba shown = Draw(w, h, look);
        onCpu = sd::StretchesOnCpu(g_pDevice);
        engine_frame_stop();
        return shown;
    }

    image_rgba Draw(int w, int h, const Look& look)
    {
        CTexture* noise = engine_noise_picture(2024);
        if (!noise)
            return {};
        // The filtered stretch reads half the copy's canvas past 1024 rows.
        CTexture* copy = engine_screen_copy(noise, h > 1024 && h % 2 == 0);
        ReleaseTexture(noise);
        if (!copy)
            return {};
        float dest[4];
        engine_presentation_quad(w, h, dest);
        const float source[4] = {0, 0, float(w), float(h)};
        Game3D::SetTextureFilter(true);
        uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        if (look.dim >= 0) {
            for (uint32_t& c : colours)
                c = uint32_t(look.dim) << 24 | 0xFFFFFFu;
            Game3D::SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
            Game3D::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
            Game3D::SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        }
        D3DVIEWPORT9 whole{};
        engine_viewport_box(look.box, whole);
        // The first draw of a quad is the renderer's; the second is worked
        // out on the CPU.
        Game::DrawSprite(dest, 0, source, colours, &copy, 0, 0, 0);
        Game::DrawSprite(dest, 0, source, colours, &copy, 0, 0, 0);
        g_pDevice->SetViewport(&whole);
        g_pDevice->EndScene();
        Game3D::Present();
        ReleaseTexture(copy);
        Game3D::SetBlendMode(0);
        return front_image();
    }

    // Both ways at w x h: byte for byte the same, the stretch drawn by the
    // CPU once and by the renderer otherwise.
    void Compare(int w, int h, const Look& look)
    {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " dim " + std::to_string(look.dim) + " box " +
                     std::to_string(look.box.right - look.box.left));
        uint64_t drawnOnCpu = 0, softOnCpu = 0;
        const image_rgba drawn = Frame(w, h, false, look, drawnOnCpu);
        if (skipped_)
            GTEST_SKIP() << "no llvmpipe OpenGL 3.3 context here";
        const image_rgba soft = Frame(w, h, true, look, softOnCpu);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(drawnOnCpu, 0u);
        EXPECT_EQ(softOnCpu, 1u);
        ASSERT_EQ(drawn.w, uint32_t(w));
        ASSERT_EQ(drawn.h, uint32_t(h));
        ASSERT_EQ(soft.rgba.size(), drawn.rgba.size());
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < drawn.rgba.size(); ++i)
            if (drawn.rgba[i] != soft.rgba[i] && differ++ == 0)
                first = i / 4;
        EXPECT_EQ(differ, 0u) << "first at (" << first % size_t(w) << ", " << first / size_t(w) << ")";
        // The noise shows: neighbours differ inside the stretch.
        const size_t mid = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
        const bool inBox = look.box.right <= look.box.left ||
                           (w / 2 >= look.box.left && w / 2 < look.box.right && h / 2 >= look.box.top &&
                            h / 2 < look.box.bottom);
        if (inBox && look.dim != 255) {
            EXPECT_NE(std::memcmp(&drawn.rgba[mid], &drawn.rgba[mid + 4], 3), 0);
        }
    }

    EffectGameFolder folder_;
    bool skipped_ = false;
};

TEST_F(SoftStretchGl, TheStretchWorkedOutOnTheCpuIsTheRenderersToTheByteAtEverySize)
{
    const int sizes[][2] = {{1920, 1080}, {1920, 1200}, {1680, 1050}, {2560, 1440}, {1600, 900}, {1366, 768}};
    for (const auto& s : sizes) {
        Compare(s[0], s[1], Look{});
        if (skipped_ || HasFatalFailure())
            return;
    }
}

TEST_F(SoftStretchGl, DimmedAndBoxedStretchesAreTheRenderersToTheByte)
{
    const Look looks[] = {
        {128, {}},
        {0, {}},
        {1, {}},
        {254, {}},
        {255, {}},
        {-1, {1000, 500, 1213, 617}},
        {77, {3, 0, 1920, 9}},
    };
    for (const Look& look : looks) {
        Compare(1920, 1080, look);
        if (skipped_ || HasFatalFailure())
            return;
    }
}

}  // namespace
