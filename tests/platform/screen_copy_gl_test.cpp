// The scaled presentation's copy of the back buffer on the OpenGL device:
// at 1920 x 1080 the stretch reads only the virtual screen's rows, so the
// copy keeps the top rows on a canvas half as high. Drawn from it, the
// filtered stretch must give the pixels of a whole copy, byte for byte.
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
#include <cstring>
#include <memory>

namespace sd = shim::d3d9;

namespace {

constexpr int kW = 1920, kH = 1080;

class ScreenCopyGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Open();
        if (HasFatalFailure())
            return;
        if (!engine_frame_start(sd::Backend::GL, kW, kH))
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        started_ = true;
        noise_ = engine_noise_picture(12345);
        ASSERT_NE(noise_, nullptr);
    }
    void TearDown() override
    {
        if (noise_)
            ReleaseTexture(noise_);
        if (started_)
            engine_frame_stop();
        cls_filectrl_init();
    }

    // The frame as the game draws it at this size: the back buffer cleared
    // black, the virtual screen (noise) at its top left, copied (whole or
    // its top rows), then the presentation's stretch of the virtual screen
    // from the copy over the screen; the frame as shown, and the copy's
    // size.
    image_rgba Present(bool topRows, uint32_t& copyHeight, uint32_t& canvasHeight)
    {
        CTexture* copy = engine_screen_copy(noise_, topRows);
        if (!copy)
            return {};
        copyHeight = copy->ImageHeight();
        canvasHeight = copy->Height();
        const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        // The presentation's quads: 1280 x 720 texels of a 2048 canvas over
        // 1920 x 1080 pixels, the source given in the back buffer's pixels.
        const float dest[4] = {0, 0, float(kW * 2048 / 1280), float(kH * 2048 / 720)};
        const float source[4] = {0, 0, float(kW), float(kH)};
        Game3D::SetTextureFilter(true);
        Game::DrawSprite(dest, 0, source, white, &copy, 0, 0, 0);
        g_pDevice->EndScene();
        Game3D::Present();
        ReleaseTexture(copy);
        return front_image();
    }

    EffectGameFolder folder_;
    CTexture* noise_ = nullptr;
    bool started_ = false;
};

TEST_F(ScreenCopyGl, TheFilteredStretchFromTheTopRowsOnAHalfCanvasGivesTheWholeCopysPixels)
{
    uint32_t wholeRows = 0, wholeCanvas = 0, topRows = 0, topCanvas = 0;
    const image_rgba whole = Present(false, wholeRows, wholeCanvas);
    const image_rgba top = Present(true, topRows, topCanvas);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(wholeRows, uint32_t(kH));
    EXPECT_EQ(wholeCanvas, 2048u);
    EXPECT_EQ(topRows, uint32_t(kH / 2));
    EXPECT_EQ(topCanvas, 1024u);
    ASSERT_EQ(whole.w, uint32_t(kW));
    ASSERT_EQ(whole.h, uint32_t(kH));
    ASSERT_EQ(top.rgba.size(), whole.rgba.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < whole.rgba.size(); ++i)
        if (whole.rgba[i] != top.rgba[i] && differ++ == 0)
            first = i / 4;
    EXPECT_EQ(differ, 0u) << "first at (" << first % kW << ", " << first / kW << ")";
    // The stretch drew the noise: neighbours differ, and the bottom row
    // reads the virtual screen's last rows, not black.
    const uint8_t* p = whole.rgba.data();
    EXPECT_NE(std::memcmp(p, p + 4, 3), 0);
    const size_t bottom = (size_t(kH - 1) * kW + 100) * 4;
    EXPECT_NE(p[bottom] | p[bottom + 1] | p[bottom + 2], 0);
}

}  // namespace
