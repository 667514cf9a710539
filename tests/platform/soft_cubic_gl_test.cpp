// The scaled presentation's bicubic stretch worked out on the CPU gives the
// filter's exact value at every pixel; the software renderer's single-
// precision sums of the same filter may round a pixel that lies within a
// hair of half a level the other way. A noise picture as the virtual
// screen, copied and stretched through the bicubic effect over the back
// buffer at each size, both ways: every byte within one level, and only a
// byte in a hundred off at all. Sizes whose sampling places are no small
// fraction of a texel past a centre stay with the renderer.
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
#include <string>

namespace sd = shim::d3d9;

namespace {

// How the stretch is written.
struct CubicLook {
    int keep = 255;        // a grey blend factor dimming it
    RECT box{0, 0, 0, 0};  // drawn only there (the rest black), or whole
    int before = -1;       // the same stretch dimmed so first (a fade's last frame), or none
};

class SoftCubicGl : public ::testing::Test {
protected:
    void SetUp() override { folder_.Open(); }
    void TearDown() override
    {
        unsetenv("TAV_D3D9_SOFT_STRETCH");
        cls_filectrl_init();
    }

    // The frame at w x h with the stretch worked out on the CPU (`soft`) or
    // drawn, from a copy of the back buffer's top rows on a canvas half as
    // high (`topRows`) or of the whole; how many stretches the CPU took.
    image_rgba Frame(int w, int h, bool soft, const CubicLook& look, uint64_t& onCpu, bool topRows = true)
    {
        onCpu = 0;
        if (!engine_llvmpipe_start(w, h, soft)) {
            skipped_ = true;
            return {};
        }
        image_rgba shown;
        if (CTexture* noise = engine_noise_picture(90)) {
            CTexture* copy = engine_screen_copy(noise, topRows && h > 1024 && h % 2 == 0);
            ReleaseTexture(noise);
            if (copy) {
                float dest[4];
                engine_presentation_quad(w, h, dest);
                const float source[4] = {0, 0, float(w), float(h)};
                const auto dim = [](int keep) {
                    Game3D::SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                    Game3D::SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
                    Game3D::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
                    Game3D::SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
                    Game3D::SetRenderState(D3DRS_BLENDFACTOR, 0xFF000000u | 0x010101u * uint32_t(keep));
                };
                if (look.before >= 0) {
                    dim(look.before);
                    Game::DrawSpriteEffect(dest, 0, source, 0xFFFFFFFF, &copy, 0, w, h);
                }
                if (look.keep != 255)
                    dim(look.keep);
                D3DVIEWPORT9 whole{};
                engine_viewport_box(look.box, whole);
                Game::DrawSpriteEffect(dest, 0, source, 0xFFFFFFFF, &copy, 0, w, h);
                g_pDevice->SetViewport(&whole);
                g_pDevice->EndScene();
                Game3D::Present();
                ReleaseTexture(copy);
                Game3D::SetBlendMode(0);
                shown = front_image();
            }
        }
        onCpu = sd::StretchesOnCpu(g_pDevice);
        engine_frame_stop();
        return shown;
    }

    // Both ways at w x h; whether the CPU took the stretch (`taken`).
    void Compare(int w, int h, const CubicLook& look, bool taken)
    {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " keep " + std::to_string(look.keep) + " box " +
                     std::to_string(look.box.right - look.box.left) + " before " + std::to_string(look.before));
        uint64_t drawnOnCpu = 0, softOnCpu = 0;
        const image_rgba drawn = Frame(w, h, false, look, drawnOnCpu);
        if (skipped_)
            GTEST_SKIP() << "no llvmpipe OpenGL 3.3 context here";
        const image_rgba soft = Frame(w, h, true, look, softOnCpu);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(drawnOnCpu, 0u);
        EXPECT_EQ(softOnCpu, taken ? (look.before >= 0 ? 2u : 1u) : 0u);
        ASSERT_EQ(drawn.w, uint32_t(w));
        ASSERT_EQ(drawn.h, uint32_t(h));
        ASSERT_EQ(soft.rgba.size(), drawn.rgba.size());
        size_t differ = 0, far = 0, first = 0;
        for (size_t i = 0; i < drawn.rgba.size(); ++i) {
            const int d = std::abs(int(drawn.rgba[i]) - int(soft.rgba[i]));
            if (d && differ++ == 0)
                first = i / 4;
            far += d > 1;
        }
        EXPECT_EQ(far, 0u) << "bytes more than one level apart";
        // (About one byte in 200 of the noise picture lies that near half a
        // level: the renderer's places are off by up to a ten-thousandth of a
        // texel, its weights and sums by as much.)
        EXPECT_LE(differ, drawn.rgba.size() / 100)
            << "first at (" << first % size_t(w) << ", " << first / size_t(w) << ")";
        if (!taken) {
            EXPECT_EQ(differ, 0u);
        }
        // The noise shows: neighbours differ inside the stretch.
        const size_t mid = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
        if (look.box.right <= look.box.left && look.keep > 16) {
            EXPECT_NE(std::memcmp(&soft.rgba[mid], &soft.rgba[mid + 4], 3), 0);
        }
    }

    EffectGameFolder folder_;
    bool skipped_ = false;
};

TEST_F(SoftCubicGl, TheStretchWorkedOutOnTheCpuIsTheRenderersWithinALevelAtEverySize)
{
    const struct {
        int w, h;
        bool taken;  // every place a small fraction of a texel
    } sizes[] = {
        {1920, 1080, true}, {1920, 1200, true}, {1600, 900, true},
        // Twice the size: every other place on a texel centre.
        {2560, 1440, false}, {1680, 1050, false}, {1366, 768, false},
    };
    for (const auto& s : sizes) {
        Compare(s.w, s.h, CubicLook{}, s.taken);
        if (skipped_ || HasFatalFailure())
            return;
    }
}

// The stretch from the top rows on a canvas half as high (the quad's
// corners move with the canvas) is the whole copy's, byte for byte.
TEST_F(SoftCubicGl, TheStretchFromTheTopRowsOnAHalfCanvasIsTheWholeCopys)
{
    uint64_t onCpu = 0;
    const image_rgba whole = Frame(1920, 1080, true, CubicLook{}, onCpu, false);
    if (skipped_)
        GTEST_SKIP() << "no llvmpipe OpenGL 3.3 context here";
    EXPECT_EQ(onCpu, 1u);
    const image_rgba top = Frame(1920, 1080, true, CubicLook{}, onCpu, true);
    EXPECT_EQ(onCpu, 1u);
    ASSERT_EQ(whole.rgba.size(), top.rgba.size());
    EXPECT_TRUE(whole.rgba == top.rgba);
}

TEST_F(SoftCubicGl, DimmedAndBoxedStretchesAreTheRenderersWithinALevel)
{
    const CubicLook looks[] = {
        {128, {}}, {0, {}}, {1, {}}, {254, {}}, {255, {1000, 500, 1213, 617}}, {77, {3, 0, 1920, 9}},
        // Dimmed again over the same copy.
        {100, {}, 180},
    };
    for (const CubicLook& look : looks) {
        Compare(1920, 1080, look, true);
        if (skipped_ || HasFatalFailure())
            return;
    }
}

}  // namespace
