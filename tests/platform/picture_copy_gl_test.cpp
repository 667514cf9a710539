// On the software renderer an opaque picture laid one texel to a pixel over
// a large area is copied into the back buffer instead of drawn: the frame
// must be the renderer's own, byte for byte, whether the picture's texture
// keeps only its box or its whole canvas, wherever its texels are read
// from, and when the frame is drawn again only in the boxes that changed.
// A picture with a clear texel, or one over a small area, is drawn.
#include "app/filectrl.h"
#include "d3d9_shim.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "effect_archive.h"
#include "engine_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace sd = shim::d3d9;

namespace {

struct CopyCase {
    const char* what;
    int width, height;         // the picture's noise from its canvas's top left (2048 x 1024 canvas)
    float source[4];           // the texels read (x, y, w, h)
    float dest[2];             // where they go on the screen
    bool clearTexel;           // one texel of the source left at alpha 0x80
    bool moved;                // a second frame: the tile over it moved (the frame drawn in boxes)
    uint64_t copies;           // pictures copied over the frames (the back buffer is 1280 x 720)
};

class PictureCopyGl : public ::testing::Test {
protected:
    void SetUp() override { folder_.Open(); }
    void TearDown() override
    {
        unsetenv("TAV_D3D9_PICTURE_COPY");
        cls_filectrl_init();
    }

    // The last frame of the case with pictures copied (`copy`) or drawn;
    // how many the device copied.
    image_rgba Frames(const CopyCase& c, bool copy, uint64_t& copied)
    {
        copied = 0;
        setenv("TAV_D3D9_PICTURE_COPY", copy ? "1" : "0", 1);
        if (!engine_frame_start(sd::Backend::GL, 1280, 720))
            return {};
        if (sd::RendererText(g_pDevice).find("llvmpipe") == std::string::npos) {
            engine_frame_stop();
            return {};
        }
        started_ = true;
        image_rgba shown;
        CTexture* pic = engine_noise_picture(77, c.width, c.height, c.clearTexel ? 200 : -1);
        CTexture* tile = engine_noise_picture(5, 300, 300, 10);
        if (pic && tile) {
            Draw(c, pic, tile, 400);
            if (c.moved)
                Draw(c, pic, tile, 900);
            shown = front_image();
            copied = sd::PicturesCopied(g_pDevice);
        }
        ReleaseTexture(pic);
        ReleaseTexture(tile);
        engine_frame_stop();
        return shown;
    }

    // A frame: cleared, the picture, a tile with a clear texel (drawn) at `tileX` over it.
    static void Draw(const CopyCase& c, CTexture* pic, CTexture* tile, int tileX)
    {
        const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        engine_picture_scene(0xFF203040);
        Game3D::SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        Game3D::SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        const float dest[4] = {c.dest[0], c.dest[1], c.source[2], c.source[3]};
        Game::DrawSprite(dest, 0, c.source, white, &pic, 0, 0, 0);
        const float tileSource[4] = {0, 0, 300, 300}, tileDest[4] = {float(tileX), 200, 300, 300};
        Game::DrawSprite(tileDest, 0, tileSource, white, &tile, 0, 0, 0);
        g_pDevice->EndScene();
        Game3D::Present();
    }

    EffectGameFolder folder_;
    bool started_ = false;
};

TEST_F(PictureCopyGl, ACopiedPictureGivesTheRenderersPixels)
{
    const CopyCase cases[] = {
        {"the screen's picture at the origin, kept as its box", 1280, 720, {0, 0, 1280, 720}, {0, 0}, false, false, 1},
        {"texels read from further in, placed off the origin", 1300, 760, {37, 21, 1200, 650}, {5, 9}, false, false, 1},
        {"the whole canvas kept", 2048, 1024, {600, 200, 1280, 720}, {0, 0}, false, false, 1},
        {"drawn again in the boxes a moved tile changed", 1280, 720, {0, 0, 1280, 720}, {0, 0}, false, true, 2},
        {"a clear texel among those read", 1280, 720, {0, 0, 1280, 720}, {0, 0}, true, false, 0},
        {"a small area", 1280, 720, {0, 0, 200, 200}, {40, 40}, false, false, 0},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t drawnCopies = 0, copies = 0;
        const image_rgba drawn = Frames(c, false, drawnCopies);
        if (!started_)
            GTEST_SKIP() << "no llvmpipe OpenGL 3.3 context here";
        const image_rgba copied = Frames(c, true, copies);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(drawnCopies, 0u);
        EXPECT_EQ(copies, c.copies);
        ASSERT_EQ(drawn.w, 1280u);
        ASSERT_EQ(drawn.h, 720u);
        ASSERT_EQ(copied.rgba.size(), drawn.rgba.size());
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < drawn.rgba.size(); ++i)
            if (drawn.rgba[i] != copied.rgba[i] && differ++ == 0)
                first = i / 4;
        EXPECT_EQ(differ, 0u) << "first at (" << first % 1280 << ", " << first / 1280 << ")";
        // The noise shows: neighbours differ inside the picture.
        const size_t at = (size_t(c.dest[1]) + 50) * 1280 + size_t(c.dest[0]) + 50;
        EXPECT_NE(std::memcmp(&drawn.rgba[at * 4], &drawn.rgba[at * 4 + 4], 3), 0);
    }
}

}  // namespace
