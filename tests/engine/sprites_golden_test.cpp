// The engine scenes "sprites" (a sheet, 2D and 3D sprites) and "text" (2D
// and 3D text sprites) drawn by the scene functions engine_shot uses. On
// OpenGL each frame must match its reviewed golden picture within 2 per
// channel; on the in-memory device the draws must carry the expected
// formats and counts. After a lost device and a reset the sprites scene,
// drawn again without new pushes, must come out the same.
//
// TAV_UPDATE_GOLDEN=1 writes the frames as the new golden pictures (review
// them before committing them).
#include "scene_golden.h"
#include "test_paths.h"
#include "d3d9_shim.h"
#include "engine/cfontsheet.h"
#include "engine/ctexture.h"
#include "platform/game3d.h"
#include "tools/lib/engine_scenes.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace sd = shim::d3d9;

namespace {

constexpr int kW = EngineSceneTest::kW, kH = EngineSceneTest::kH;

class SpriteScenes : public EngineSceneTest {
protected:
    void TearDown() override
    {
        sprites_free(sprites_);
        text_free(text_);
        EngineSceneTest::TearDown();
    }
    sprites_scene sprites_;
    text_scene text_;
};

TEST_P(SpriteScenes, SpritesMatchTheReviewedScene)
{
    std::string error;
    ASSERT_TRUE(sprites_make(sprites_, error)) << error;
    sd::ClearRecords(g_pDevice);
    sprites_draw(sprites_);
    if (GetParam() == sd::Backend::Null) {
        // Two sheet tiles through the Game quads, the 2D list (quad, turned
        // quad, 12-segment ring), the 3D list (quad, 10-segment ring,
        // 8-segment band).
        const auto& draws = sd::Draws(g_pDevice);
        ASSERT_EQ(draws.size(), 4u);
        EXPECT_EQ(draws[0].type, D3DPT_TRIANGLEFAN);
        EXPECT_EQ(draws[1].type, D3DPT_TRIANGLEFAN);
        EXPECT_EQ(draws[2].primitiveCount, 2u + 2u + 24u);
        EXPECT_EQ(draws[2].fvf, 0x144u);
        EXPECT_EQ(draws[3].primitiveCount, 2u + 20u + 16u);
        EXPECT_EQ(draws[3].fvf, 0x142u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(draws[i].textures[0], nullptr) << i;
        return;
    }
    scene_match_golden("sprites");
}

TEST_P(SpriteScenes, TextMatchesTheReviewedScene)
{
    std::string error;
    ASSERT_TRUE(text_make(text_, error)) << error;
    sd::ClearRecords(g_pDevice);
    text_draw(text_);
    if (GetParam() == sd::Backend::Null) {
        const auto& draws = sd::Draws(g_pDevice);
        ASSERT_EQ(draws.size(), 2u);  // one sheet each
        EXPECT_EQ(draws[0].fvf, 0x144u);
        EXPECT_EQ(draws[1].fvf, 0x142u);
        EXPECT_EQ(draws[1].primitiveCount, 12u);  // six glyphs
        return;
    }
    scene_match_golden("text");
}

TEST_P(SpriteScenes, SpritesRedrawTheSameAfterADeviceReset)
{
    std::string error;
    ASSERT_TRUE(sprites_make(sprites_, error)) << error;
    scene_redraw_after_reset_check([this] { sprites_draw(sprites_); }, 4, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Backends, SpriteScenes, ::testing::Values(sd::Backend::Null, sd::Backend::GL),
                         backend_test_name);

}  // namespace

namespace {

// With point filtering and texel offset 0, text drawn by CFontSprite2D lands
// on the screen pixel for pixel as CFont drew it onto the sheet.
TEST(TextSprite, DrawsTheGlyphsCellForCellOnOpenGL)
{
    sd::SetBackend(sd::Backend::GL);
    std::string error;
    if (!engine_scene_open(kW, kH, error)) {
        sd::ClearBackendChoice();
        GTEST_SKIP() << "no OpenGL 3.3 context here";
    }
    sd::KeepFrontImage(g_pDevice, true);
    text_scene s;
    ASSERT_TRUE(text_make(s, error)) << error;
    // Each sheet pixel is opaque white or clear; white text over black shows it.
    g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    g_pDevice->BeginScene();
    Game3D::SetRenderState(D3DRS_ZENABLE, FALSE);
    Game3D::SetBlendMode(1);
    Game3D::SetTextureFilter(false);
    Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Game3D::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    s.flat->Begin(0);
    s.flat->DrawText("BA\x82\xa0", 10, 20, 0, 0xFFFFFFFF);
    s.flat->End();
    s.flat->Render();
    g_pDevice->EndScene();
    Game3D::Present();
    std::vector<uint32_t> screen;
    UINT w = 0, h = 0;
    ASSERT_TRUE(sd::ReadFrontImage(g_pDevice, screen, w, h));

    void* bits = nullptr;
    uint32_t pitch = 0, sw = 0, sh = 0;
    D3DFORMAT f = D3DFMT_UNKNOWN;
    ASSERT_TRUE(s.flat->sheets[0]->Lock(nullptr, &bits, &pitch, &sw, &sh, &f));
    float pen = 10;
    int inked = 0;
    for (uint16_t code : {uint16_t('B'), uint16_t('A'), uint16_t(0x82A0)}) {
        const GlyphRecord* g = s.flat->Glyph(code);
        ASSERT_NE(g, nullptr);
        const int x0 = g->a + int(pen);
        for (int y = 0; y < g->bottom - g->top; ++y)
            for (int x = 0; x < g->right - g->left; ++x) {
                uint32_t texel = 0;
                std::memcpy(&texel, static_cast<uint8_t*>(bits) + size_t(g->top + y) * pitch + size_t(g->left + x) * 4, 4);
                const uint32_t want = (texel >> 24) ? 0xFFFFFF : 0;
                const uint32_t got = screen[size_t(20 + y) * w + size_t(x0 + x)] & 0xFFFFFF;
                ASSERT_EQ(got, want) << std::hex << code << std::dec << " at " << x << "," << y;
                inked += want != 0;
            }
        pen += code <= 0xFF ? 12 : 24;
    }
    s.flat->sheets[0]->Unlock();
    EXPECT_GT(inked, 50);
    text_free(s);
    engine_scene_close();
    sd::ClearBackendChoice();
}

}  // namespace
