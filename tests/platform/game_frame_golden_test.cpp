// One reviewed frame of 2D drawing: sprites through every quad variant of
// the Game module (turns, tilts, flips, filters, free corners, pivots, no
// texture, fog tint), the nine blend modes over a gradient, a fade through
// the engine's 2D primitive, text in the game's three font sizes through
// FontPrintf, and a stretch through the bicubic effect. On OpenGL the frame
// must match tests/platform/golden/game_frame.png; on the in-memory device
// the same drawing must reach the device as the expected draws.
//
// TAV_UPDATE_GOLDEN=1 writes the frame as the new golden picture (review it
// before committing it); a mismatch writes the frame and a difference
// picture into the build folder.
#include "test_paths.h"
#include "platform/game_quad.h"

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/sys_file.h"
#include "d3d9_shim.h"
#include "engine/cfontmgr.h"
#include "engine/cprimitive2d.h"
#include "engine/csurfacemgr.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/startup.h"
#include "effect_archive.h"
#include "engine_frame.h"
#include "game3d_fixture.h"
#include "temp_dir.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace sd = shim::d3d9;

namespace {

constexpr int kW = 1280, kH = 720;
const char* kFace = "ＭＳ ゴシック";
const std::string kGolden = std::string(TAV_SOURCE_DIR) + "/tests/platform/golden/game_frame.png";

class GameFrame : public ::testing::TestWithParam<sd::Backend> {
protected:
    void SetUp() override
    {
        folder_.Open();
        if (HasFatalFailure())
            return;

        if (!engine_frame_start(GetParam())) {
            if (GetParam() == sd::Backend::GL)
                GTEST_SKIP() << "no OpenGL 3.3 context here";
            FAIL() << "no device";
        }
        started_ = true;
    }
    void TearDown() override
    {
        for (CTexture* t : {picture_, text_, screen_})
            if (t)
                ReleaseTexture(t);
        if (fade_)
            fade_->Release();
        if (started_)
            engine_frame_stop();
        cls_filectrl_init();
    }

    // A w x h texture filled by f(x, y) -> ARGB.
    template <typename F>
    CTexture* MakeTexture(uint32_t w, uint32_t h, F f)
    {
        CTexture* t = g_pTextureMgr->CreateOffscreenEx(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        EXPECT_NE(t, nullptr);
        if (!t)
            return nullptr;
        void* bits = nullptr;
        uint32_t pitch = 0;
        EXPECT_TRUE(t->Lock(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t c = f(x, y);
                std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &c, 4);
            }
        t->Unlock();
        return t;
    }

    void MakeResources()
    {
        // Quadrants red, green, blue and yellow with a white diagonal and a
        // half-transparent bottom band: every flip and turn shows.
        picture_ = MakeTexture(64, 64, [](uint32_t x, uint32_t y) -> uint32_t {
            if (x == y || x == y + 1)
                return 0xFFFFFFFF;
            uint32_t c = y < 32 ? (x < 32 ? 0xFFE03020 : 0xFF20C040) : (x < 32 ? 0xFF3050E0 : 0xFFE0D020);
            if (y >= 56)
                c = (c & 0x00FFFFFF) | 0x80000000;
            return c;
        });
        // The virtual screen for the effect: a checker of 8-texel squares.
        screen_ = MakeTexture(128, 128, [](uint32_t x, uint32_t y) -> uint32_t {
            return ((x / 8 + y / 8) & 1) ? 0xFFF0F0F0 : 0xFF402080;
        });
        // Text in the three sizes of the game's face, into a transparent texture.
        text_ = MakeTexture(512, 128, [](uint32_t, uint32_t) { return 0u; });
        const uint32_t sizes[3] = {13, 20, 24};
        const int32_t lines[3] = {4, 24, 52};
        for (int i = 0; i < 3; ++i) {
            CFont* font = g_pFontMgr->Create(kFace, sizes[i], false, false);
            ASSERT_NE(font, nullptr);
            font->SetTarget(text_);
            g_pFontMgr->PushFont(font, true);
            FontPrintf(4, lines[i], 0xFFFFFFFF, "%upx 東南西北 白發中 Riichi %d", sizes[i], 1000 * (i + 1));
            g_pFontMgr->PopFont();
            font->Release();
        }
        fade_ = g_pPrimitive2DMgr->Create(16, 0, false);
        ASSERT_NE(fade_, nullptr);
    }

    void Sprite(float x, float y, float w, float h, int32_t angle, uint8_t flip, int32_t tiltX, int32_t tiltY,
                uint32_t colour = 0xFFFFFFFF)
    {
        const float dest[4] = {x, y, w, h};
        const float source[4] = {0, 0, 64, 64};
        const uint32_t colours[4] = {colour, colour, colour, colour};
        Game::DrawSprite(dest, angle, source, colours, &picture_, flip, tiltX, tiltY);
    }

    // The whole test frame: the sprite pass's states, then each row.
    void DrawFrame()
    {
        g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
        ASSERT_EQ(g_pDevice->BeginScene(), D3D_OK);
        Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        Game3D::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        Game3D::SetTextureFilter(false);
        Game3D::SetBlendMode(1);

        // Row 1: plain, turned, mirrored by tilts, in perspective, flipped, linear.
        Sprite(40, 40, 128, 128, 0, 0, 0, 0);
        Sprite(210, 40, 128, 128, 0x2000, 0, 0, 0);
        Sprite(380, 40, 128, 128, 0, 0, 0, 0x2000);
        Sprite(550, 40, 128, 128, 0, 0, 0x2000, 0);
        Sprite(720, 40, 128, 128, 0, 0, 0, 0x700);
        Sprite(890, 40, 128, 128, 0x400, 3, 0x600, 0);
        Game3D::SetTextureFilter(true);
        Sprite(1060, 40, 180, 128, 0, 0, 0, 0, 0xFFFFC0C0);
        Game3D::SetTextureFilter(false);

        // Row 2: free corners, pivot and scales, untextured, a fog tint, the effect.
        const float whole[4] = {0, 0, 64, 64};
        Game::DrawSpriteQuad(whole, 0xFFFFFFFF, &picture_, 0, 60, 220, 190, 240, 170, 350, 40, 330);
        Game::DrawSpriteRotated(0x1000, whole, 0xC0FFFFFF, &picture_, 1, 0, 0, 300, 230, 0, 0, 0, 0, 64, 64, 150, 100,
                                100);
        const float box[4] = {420, 220, 160, 128};
        const uint32_t corners[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x40FFFFFF};
        Game::DrawSprite(box, 0, whole, corners, nullptr, 0, 0, 0);
        Game3D::SetFog(0xFFFF00FF, 0.0f, 1.0f);
        Game3D::SetRenderState(D3DRS_FOGENABLE, TRUE);
        Sprite(610, 220, 128, 128, 0, 0, 0, 0);
        Game3D::SetRenderState(D3DRS_FOGENABLE, FALSE);
        // 128 texels across make 2560 / 10 = 256 pixels; 128 down make 144.
        const float at[4] = {780, 220, 0, 0};
        const float all[4] = {0, 0, 128, 128};
        Game::DrawSpriteEffect(at, 0, all, 0xFFFFFFFF, &screen_, 0, 2560, 144 * 720 / 128 + 2 * 220);
        Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);

        // Row 3: the nine blend modes over a black-to-white gradient.
        const float strip[4] = {40, 400, 1200, 80};
        const uint32_t ramp[4] = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
        Game::DrawSprite(strip, 0, whole, ramp, nullptr, 0, 0, 0);
        for (uint32_t mode = 0; mode < 9; ++mode) {
            Game3D::SetBlendMode(mode);
            const float cell[4] = {50.0f + 132.0f * float(mode), 420, 112, 40};
            const uint32_t c[4] = {0x80FF8040, 0x80FF8040, 0x80FF8040, 0x80FF8040};
            Game::DrawSprite(cell, 0, whole, c, nullptr, 0, 0, 0);
        }
        Game3D::SetBlendMode(1);

        // Row 4: the text, and a fade of half-black triangles over a picture.
        const float textAt[4] = {40, 520, 512, 128};
        const float textSource[4] = {0, 0, 512, 128};
        const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        Game::DrawSprite(textAt, 0, textSource, white, &text_, 0, 0, 0);
        Sprite(640, 520, 600, 160, 0, 0, 0, 0);
        for (uint32_t stage = 0; stage < 4; ++stage)
            Game3D::SetStageTexture(stage, nullptr);
        const Vertex2D fade[6] = {
            {700, 500, 0, 1, 0x80000000, 0, 0, 0, 0, 0, 0, 0, 0}, {1200, 500, 0, 1, 0x80000000, 0, 0, 0, 0, 0, 0, 0, 0},
            {1200, 700, 0, 1, 0x00000000, 0, 0, 0, 0, 0, 0, 0, 0}, {700, 500, 0, 1, 0x80000000, 0, 0, 0, 0, 0, 0, 0, 0},
            {1200, 700, 0, 1, 0x00000000, 0, 0, 0, 0, 0, 0, 0, 0}, {700, 700, 0, 1, 0xFF000000, 0, 0, 0, 0, 0, 0, 0, 0},
        };
        fade_->Begin();
        fade_->Push(fade, 2);
        fade_->End();
        Game3D::SetRenderState(D3DRS_ZENABLE, FALSE);
        Game3D::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        fade_->Render();

        g_pDevice->EndScene();
        Game3D::Present();
    }

    EffectGameFolder folder_;
    CTexture* picture_ = nullptr;
    CTexture* screen_ = nullptr;
    CTexture* text_ = nullptr;
    CPrimitive2D* fade_ = nullptr;
    bool started_ = false;
};

TEST_P(GameFrame, MatchesTheReviewedFrame)
{
    MakeResources();
    if (HasFatalFailure())
        return;
    DrawFrame();
    if (HasFatalFailure())
        return;

    if (GetParam() == sd::Backend::Null) {
        // The drawing as the device sees it: one fan per quad, the effect's
        // own vertex format, the blend mode of each strip, the fade's list.
        const auto& draws = sd::Draws(g_pDevice);
        ASSERT_EQ(draws.size(), 7u + 5u + 1u + 9u + 2u + 1u);
        for (size_t i = 0; i < draws.size(); ++i) {
            const sd::DrawRecord& d = draws[i];
            if (i == 11) {
                EXPECT_EQ(d.fvf, BIC_FVF);
                EXPECT_EQ(d.stride, 80u);
                EXPECT_NE(d.textures[0], nullptr);
                EXPECT_EQ(d.technique, "TShader");
                EXPECT_EQ(d.pass, "P0");
            } else if (i == draws.size() - 1) {
                EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
                EXPECT_EQ(d.primitiveCount, 2u);
                EXPECT_EQ(d.textures[0], nullptr);
            } else {
                EXPECT_EQ(d.fvf, QUAD_FVF) << i;
                EXPECT_EQ(d.type, D3DPT_TRIANGLEFAN) << i;
                EXPECT_EQ(d.primitiveCount, 2u) << i;
                EXPECT_EQ(d.effectPass, 0u) << i;
            }
        }
        const DWORD modes[9][3] = {
            {D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO},          {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
            {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE},      {D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ONE},
            {D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE}, {D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE, D3DBLEND_ONE},
            {D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},     {D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ZERO},
            {D3DBLENDOP_ADD, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO},
        };
        for (int m = 0; m < 9; ++m) {
            const sd::DrawRecord& d = draws[13 + m];
            EXPECT_EQ(d.renderStates[D3DRS_BLENDOP], modes[m][0]) << "mode " << m;
            EXPECT_EQ(d.renderStates[D3DRS_SRCBLEND], modes[m][1]) << "mode " << m;
            EXPECT_EQ(d.renderStates[D3DRS_DESTBLEND], modes[m][2]) << "mode " << m;
        }
        EXPECT_EQ(draws[6].samplerStates[0][D3DSAMP_MAGFILTER], static_cast<DWORD>(D3DTEXF_LINEAR));
        EXPECT_EQ(draws[5].samplerStates[0][D3DSAMP_MAGFILTER], static_cast<DWORD>(D3DTEXF_POINT));
        EXPECT_TRUE(draws[10].renderStates[D3DRS_FOGENABLE]);
        EXPECT_EQ(draws[10].renderStates[D3DRS_FOGCOLOR] & 0xFFFFFFu, 0xFF00FFu);
        EXPECT_EQ(draws[9].textures[0], nullptr) << "the untextured quad";
        return;
    }

    const image_rgba got = front_image();
    ASSERT_EQ(got.w, uint32_t(kW));
    ASSERT_EQ(got.h, uint32_t(kH));
    // Within 2 per channel; a handful of edge pixels may round the other way.
    golden_check(kGolden, got, {2, 32, "game_frame_got.png", "game_frame_diff.png"});
}

INSTANTIATE_TEST_SUITE_P(Backends, GameFrame, ::testing::Values(sd::Backend::Null, sd::Backend::GL),
                         backend_test_name);

}  // namespace
