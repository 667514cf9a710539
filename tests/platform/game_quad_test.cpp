// The Game module's quads on the in-memory device: the vertex bytes each
// variant hands the device, the screen mapping, flips, turns and tilts, the
// texture binding and the bicubic effect's draw.
#include "platform/game_quad.h"

#include "app/file_io.h"
#include "app/filectrl.h"
#include "engine/ctexture.h"
#include "game3d_fixture.h"
#include "platform/window_proc.h"
#include "effect_archive.h"
#include "shim_hooks.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace sd = shim::d3d9;

namespace {

struct Corner {
    float x, y, u, v;
};

class GameQuad : public ::testing::Test {
protected:
    void SetUp() override
    {
        cd_ = std::make_unique<ChangeDir>(dir_.path());
        game_folder_set(dir_.path().c_str());
        cls_filectrl_init();
        ASSERT_TRUE(game3d_test::start(1280, 720));
        g_ScreenScaleX = g_ScreenScaleY = 1.0f;
        g_ScreenOffsetX = g_ScreenOffsetY = 0.0f;
        g_SpriteScaledWindow = 0;
        g_pTextureMgr->texelOffset = 0.0f;
    }
    void TearDown() override
    {
        if (texture_)
            ReleaseTexture(texture_);
        Game::Release();
        game3d_test::stop();
        cls_filectrl_init();
    }

    // The effect file in an archive the file layer knows.
    void WithEffectFile(const std::string& text)
    {
        write_effect_archive(dir_, "", text);
        ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    }

    // A texture of w x h picture pixels.
    CTexture** Texture(uint32_t w, uint32_t h)
    {
        texture_ = g_pTextureMgr->CreateOffscreen(w, h, 12);
        EXPECT_NE(texture_, nullptr);
        return &texture_;
    }

    const sd::DrawRecord& LastDraw()
    {
        const auto& draws = sd::Draws(g_pDevice);
        EXPECT_FALSE(draws.empty());
        return draws.back();
    }
    std::vector<Corner> Corners(const sd::DrawRecord& d)
    {
        std::vector<Corner> out;
        for (UINT i = 0; i < d.vertexCount; ++i) {
            QuadVertex v;
            std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
            out.push_back({v.x, v.y, v.u, v.v});
        }
        return out;
    }

    TempDir dir_;
    std::unique_ptr<ChangeDir> cd_;
    CTexture* texture_ = nullptr;
};

// Back-buffer position of a virtual-screen point (no scale, no offset).
float bb(float v) { return v - 0.5f; }

TEST_F(GameQuad, InitLoadsTheEffectAndSetsItsParameters)
{
    WithEffectFile(our_effect_text());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Game::Init());
    ASSERT_NE(g_pQuadVB, nullptr);
    ASSERT_NE(g_pQuadEffect, nullptr);
    EXPECT_NE(g_hQuadTechnique, nullptr);
    EXPECT_GT(g_QuadEffectSize, 0u);
    D3DVERTEXBUFFER_DESC desc{};
    g_pQuadVB->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 13312u);
    EXPECT_EQ(desc.FVF, 0x444u);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    D3DXVECTOR4 size, step;
    g_pQuadEffect->GetVector("vSize", &size);
    g_pQuadEffect->GetVector("d2u", &step);
    EXPECT_EQ(size.x, 1280.0f);
    EXPECT_EQ(size.y, 720.0f);
    uint32_t bits;
    std::memcpy(&bits, &step.x, 4);
    EXPECT_EQ(bits, 0x3ACCCCCDu);
}

TEST_F(GameQuad, InitFailsWithTheCompilerBoxOnAMissingOrBrokenEffect)
{
    const size_t boxes = shim_message_boxes().size();
    EXPECT_FALSE(Game::Init()) << "no label, no effect";
    ASSERT_EQ(shim_message_boxes().size(), boxes + 1);
    EXPECT_EQ(shim_message_boxes().back().caption, "ERROR");
    Game::Release();

    WithEffectFile("float4 vSize;\ntechnique TShader { pass P0 { PixelShader = compile ps_2_0 Missing(); } }\n");
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(Game::Init());
    ASSERT_EQ(shim_message_boxes().size(), boxes + 2);
    EXPECT_NE(shim_message_boxes().back().text.find("Missing"), std::string::npos) << shim_message_boxes().back().text;
}

TEST_F(GameQuad, DrawQuadMapsOntoTheBackBufferInPlaceAndDrawsAFan)
{
    Game::Reset();
    ASSERT_NE(g_pQuadVB, nullptr);
    g_ScreenScaleX = 1.5f;
    g_ScreenScaleY = 2.0f;
    g_ScreenOffsetX = 10.0f;
    g_ScreenOffsetY = 20.0f;
    QuadVertex v[4] = {};
    const float xs[4] = {0, 100, 100, 0}, ys[4] = {0, 0, 50, 50};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].rhw = 1.0f;
        v[i].colour = 0xFF102030u + uint32_t(i);
    }
    sd::ClearRecords(g_pDevice);
    g_DrawnPrimitives2D = 0;
    Game::DrawQuad(v, nullptr);
    const sd::DrawRecord& d = LastDraw();
    EXPECT_EQ(d.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.fvf, 0x444u);
    EXPECT_EQ(d.stride, 52u);
    EXPECT_EQ(g_DrawnPrimitives2D, 2u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, xs[i] * 1.5f + 10.0f - 0.5f);
        EXPECT_FLOAT_EQ(v[i].y, ys[i] * 2.0f + 20.0f - 0.5f);
    }
    EXPECT_EQ(std::memcmp(d.vertices.data(), v, sizeof v), 0);
    for (IDirect3DBaseTexture9* t : d.textures)
        EXPECT_EQ(t, nullptr);

    // The caller's array is mapped again by a second call.
    Game::DrawQuad(v, nullptr);
    EXPECT_FLOAT_EQ(v[1].x, (100 * 1.5f + 9.5f) * 1.5f + 9.5f);

    // Without the buffer (during a reset) nothing is drawn.
    Game::ReleaseQuadBuffer();
    const size_t draws = sd::Draws(g_pDevice).size();
    Game::DrawQuad(v, nullptr);
    EXPECT_EQ(sd::Draws(g_pDevice).size(), draws);
}

TEST_F(GameQuad, FlipCodesMoveTheInsetSourceCorners)
{
    Game::Reset();
    CTexture** holder = Texture(64, 32);
    g_pTextureMgr->texelOffset = 0.5f;
    const float dest[4] = {0, 0, 64, 32};
    const float source[4] = {8, 4, 16, 8};
    const uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // Source corners in pixels: top-left, top-right, bottom-right, bottom-left.
    const float cu[4] = {8.5f, 23.5f, 23.5f, 8.5f}, cv[4] = {4.5f, 4.5f, 11.5f, 11.5f};
    const int order[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
    for (uint8_t flip = 0; flip < 4; ++flip) {
        Game::DrawSprite(dest, 0, source, colours, holder, flip, 0, 0);
        const std::vector<Corner> c = Corners(LastDraw());
        ASSERT_EQ(c.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(c[i].u, cu[order[flip][i]] / 64.0f) << int(flip) << " " << i;
            EXPECT_FLOAT_EQ(c[i].v, cv[order[flip][i]] / 32.0f) << int(flip) << " " << i;
        }
    }
    IDirect3DTexture9* t = nullptr;
    (*holder)->GetTexture(&t);
    EXPECT_EQ(LastDraw().textures[0], t);
    t->Release();
}

TEST_F(GameQuad, TurnsAndTilts)
{
    Game::Reset();
    const float dest[4] = {100, 200, 40, 20};  // centre (120, 210)
    const float source[4] = {0, 0, 40, 20};
    const uint32_t colours[4] = {1, 2, 3, 4};
    struct Case {
        int32_t angle, tiltX, tiltY;
        float x[4], y[4];
        uint8_t flip;  // the flip code the source corners show
    } cases[] = {
        {0, 0, 0, {100, 140, 140, 100}, {200, 200, 220, 220}, 0},
        // A quarter turn (65536 units): top-left goes to the top right.
        {0x4000, 0, 0, {130, 130, 110, 110}, {190, 230, 230, 190}, 0},
        // With a tilt the angle counts 16384: 0x4000 is a whole turn.
        {0x4000, 0, 1, {100, 140, 140, 100}, {200, 200, 220, 220}, 0},
        // Half a turn about the vertical axis: mirrored left to right, fan order kept.
        {0, 0, 0x2000, {100, 140, 140, 100}, {200, 200, 220, 220}, 1},
        // Half a turn about the horizontal axis: mirrored top to bottom.
        {0, 0x2000, 0, {100, 140, 140, 100}, {200, 200, 220, 220}, 2},
    };
    const int order[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
    const float cu[4] = {0, 40, 40, 0}, cv[4] = {0, 0, 20, 20};
    for (const Case& k : cases) {
        CTexture* none = nullptr;
        Game::DrawSprite(dest, k.angle, source, colours, &none, 0, k.tiltX, k.tiltY);
        const std::vector<Corner> c = Corners(LastDraw());
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(c[i].x, bb(k.x[i]), 1e-3) << k.angle << "/" << k.tiltX << "/" << k.tiltY << " corner " << i;
            EXPECT_NEAR(c[i].y, bb(k.y[i]), 1e-3) << k.angle << "/" << k.tiltX << "/" << k.tiltY << " corner " << i;
            // A held null texture: coordinates 0.
            EXPECT_EQ(c[i].u, 0.0f);
        }
        // The source order shows through a texture of the source's size.
        CTexture** holder = Texture(40, 20);
        Game::DrawSprite(dest, k.angle, source, colours, holder, 0, k.tiltX, k.tiltY);
        const std::vector<Corner> t = Corners(LastDraw());
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(t[i].u, cu[order[k.flip][i]] / 40.0f) << "flip " << int(k.flip) << " corner " << i;
            EXPECT_FLOAT_EQ(t[i].v, cv[order[k.flip][i]] / 20.0f) << "flip " << int(k.flip) << " corner " << i;
        }
        ReleaseTexture(texture_);
        texture_ = nullptr;
    }
}

TEST_F(GameQuad, PerspectiveScalesEachCornerByItsDistance)
{
    Game::Reset();
    const float dest[4] = {0, 0, 200, 100};
    const float source[4] = {0, 0, 1, 1};
    const uint32_t colours[4] = {};
    // A tilt of an eighth of a turn about the vertical axis: the right half
    // goes away from the viewer and shrinks, the left half comes nearer and grows.
    Game::DrawSprite(dest, 0, source, colours, nullptr, 0, 0, 0x800);
    const std::vector<Corner> c = Corners(LastDraw());
    const double s = std::sqrt(0.5);
    const double zRight = 100 * s, zLeft = -100 * s;  // z = x1 sin Y
    EXPECT_NEAR(c[1].x, 100 + 100 * s * (3000 - zRight) / 3000 - 0.5, 1e-3);
    EXPECT_NEAR(c[0].x, 100 - 100 * s * (3000 - zLeft) / 3000 - 0.5, 1e-3);
    EXPECT_NEAR(c[0].y, 50 - 50 * (3000 - zLeft) / 3000 - 0.5, 1e-3);
}

TEST_F(GameQuad, RotatedSpritePivotsAndScalesAboutTheOrigin)
{
    Game::Reset();
    const float source[4] = {0, 0, 32, 16};
    // Scales 100 %, pivot at the sprite's top-left: the sprite stands at the origin, unscaled.
    Game::DrawSpriteRotated(0, source, 0xFF00FF00u, nullptr, 0, 0, 0, 300, 400, 50, 60, 50, 60, 32, 16, 100, 100,
                            100);
    std::vector<Corner> c = Corners(LastDraw());
    const float ex[4] = {300, 332, 332, 300}, ey[4] = {400, 400, 416, 416};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c[i].x, bb(ex[i]));
        EXPECT_FLOAT_EQ(c[i].y, bb(ey[i]));
    }
    // 200 % by 50 %, group scale 150 %, a quarter turn: offsets (x - pivot) scaled, then turned.
    Game::DrawSpriteRotated(0x4000, source, 0, nullptr, 0, 0, 0, 300, 400, 40, 60, 50, 60, 32, 16, 200, 50, 150);
    c = Corners(LastDraw());
    // L = 10 * 3 = 30, T = 0, R = 30 + 96 = 126, B = 0 + 16 * 0.75 = 12; turn (dx, dy) -> (-dy, dx).
    const float tx[4] = {300, 300, 288, 288}, ty[4] = {430, 526, 526, 430};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, bb(tx[i]), 1e-3) << i;
        EXPECT_NEAR(c[i].y, bb(ty[i]), 1e-3) << i;
    }
    // Large offsets and scales do not wrap: (x - pivot) * 1000 * 1000 is past 32 bits.
    Game::DrawSpriteRotated(0, source, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 3000, 0, 1, 1, 1000, 100, 1000);
    c = Corners(LastDraw());
    EXPECT_FLOAT_EQ(c[0].x, bb(300000.0f));
}

TEST_F(GameQuad, ScaledWindowAndFreeCorners)
{
    Game::Reset();
    sys_file.sprite_scale_width = 640;
    sys_file.sprite_scale_height = 360;
    g_SpriteScaledWindow = 1;
    const float dest[4] = {100, 100, 200, 100};
    const float source[4] = {0, 0, 1, 1};
    const uint32_t colours[4] = {};
    Game::DrawSprite(dest, 0, source, colours, nullptr, 0, 0, 0);
    std::vector<Corner> c = Corners(LastDraw());
    EXPECT_FLOAT_EQ(c[2].x, bb(150));
    EXPECT_FLOAT_EQ(c[2].y, bb(100));
    // The free-corner variant is never scaled and keeps the corners as given.
    Game::DrawSpriteQuad(source, 0xFFFFFFFF, nullptr, 0, 10, 20, 110, 25, 105, 80, 5, 70);
    c = Corners(LastDraw());
    const float ex[4] = {10, 110, 105, 5}, ey[4] = {20, 25, 80, 70};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c[i].x, bb(ex[i]));
        EXPECT_FLOAT_EQ(c[i].y, bb(ey[i]));
    }
    g_SpriteScaledWindow = 0;
}

TEST_F(GameQuad, EffectSpriteStretchesTheVirtualScreenThroughTheEffect)
{
    WithEffectFile(our_effect_text());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Game::Init());
    CTexture** holder = Texture(1920, 1080);  // held at 2048 x 2048
    const uint32_t W = (*holder)->Width(), H = (*holder)->Height();
    ASSERT_EQ(W, 2048u);
    sd::ClearRecords(g_pDevice);
    g_DrawnPrimitives2D = 0;
    const float dest[4] = {0, 60, 1920, 960};
    const float source[4] = {0, 0, 1920, 1080};
    Game::DrawSpriteEffect(dest, 0, source, 0xFFFFFFFF, holder, 0, 1920, 1080);
    ASSERT_EQ(sd::Draws(g_pDevice).size(), 1u);
    const sd::DrawRecord& d = LastDraw();
    EXPECT_EQ(d.fvf, 0x804u);
    EXPECT_EQ(d.stride, 80u);
    EXPECT_EQ(d.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(g_DrawnPrimitives2D, 1u);
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_MINFILTER], static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(d.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_SELECTARG1));
    BicVertex v[4];
    std::memcpy(v, d.vertices.data(), sizeof v);
    // Size classes: 2048 across; down, the 1024 class is skipped for 2048.
    const float fw = 2048.0f, fh = static_cast<float>(H > 1024 ? 2048 : H);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].y, 60.0f);
    EXPECT_FLOAT_EQ(v[1].x, fw * 1920 / 1280);
    EXPECT_FLOAT_EQ(v[2].y, 60.0f + (1080 - 120) * fh / 720);
    EXPECT_FLOAT_EQ(v[2].uv[0][0], 1.0f - 1.5f / fw);
    EXPECT_FLOAT_EQ(v[2].uv[4][0], 1.0f - 0.5f / fw);
    EXPECT_FLOAT_EQ(v[3].uv[3][1], 1.0f + 1.5f / fh);
    EXPECT_FLOAT_EQ(v[0].uv[5][1], -0.5f / fh);
    D3DXVECTOR4 size, step;
    g_pQuadEffect->GetVector("vSize", &size);
    g_pQuadEffect->GetVector("d2u", &step);
    EXPECT_EQ(size.x, fw);
    EXPECT_FLOAT_EQ(step.x, 2.0f / fw);
    // The stages go back to the sprites' modulate afterwards.
    DWORD op = 0;
    g_pDevice->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));

    // A holder without a texture has nothing to sample: no draw.
    CTexture* none = nullptr;
    Game::DrawSpriteEffect(dest, 0, source, 0, &none, 0, 1920, 1080);
    EXPECT_EQ(sd::Draws(g_pDevice).size(), 1u);
}

// Dimmed through the dim blend, the quad's alpha becomes a grey blend factor
// for its draw; afterwards the factor and the blend are back as they were,
// so that the draws of the frames after a fade's do not change with it.
TEST_F(GameQuad, EffectSpriteDimmedLeavesTheBlendAsItFoundIt)
{
    WithEffectFile(our_effect_text());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Game::Init());
    CTexture** holder = Texture(1920, 1080);
    const float dest[4] = {0, 0, 1920, 1080};
    const float source[4] = {0, 0, 1920, 1080};
    Game3D::SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Game3D::SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    Game3D::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
    Game3D::SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    const DWORD before = 0xFFFFFFFFu;
    Game3D::SetRenderState(D3DRS_BLENDFACTOR, before);
    struct Step {
        uint32_t colour;
        DWORD factor;  // for the draw
    };
    const Step steps[] = {{0x80FFFFFFu, 0xFF7F7F7Fu}, {0x20FFFFFFu, 0xFFDFDFDFu}, {0xFFFFFFFFu, 0xFF000000u}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.colour >> 24);
        sd::ClearRecords(g_pDevice);
        Game::DrawSpriteEffect(dest, 0, source, s.colour, holder, 0, 1920, 1080);
        ASSERT_EQ(sd::Draws(g_pDevice).size(), 1u);
        EXPECT_EQ(LastDraw().renderStates[D3DRS_BLENDFACTOR], s.factor);
        EXPECT_EQ(LastDraw().renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_BLENDFACTOR));
        DWORD factor = 0, src = 0;
        g_pDevice->GetRenderState(D3DRS_BLENDFACTOR, &factor);
        g_pDevice->GetRenderState(D3DRS_SRCBLEND, &src);
        EXPECT_EQ(factor, before);
        EXPECT_EQ(src, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    }
}

}  // namespace

// A sprite over the picture under it: on an X8R8G8B8 target one draw, stage
// 0 the sprite's texture at coordinate set 0, stage 1 the picture under at
// set 1 mixed by BLENDCURRENTALPHA (stage 1 disabled again after it); on a
// 16-bit target, where the blend mixes what the target keeps, the picture
// under in white and then the sprite.
TEST_F(GameQuad, SpriteOverAPictureIsOneDrawOnlyWhereTheMixIsTheBlends)
{
    Game::Reset();
    CTexture** over = Texture(64, 32);
    CTexture* under = g_pTextureMgr->CreateOffscreen(128, 64, 12);
    ASSERT_NE(under, nullptr);
    const float dest[4] = {10, 20, 64, 32}, source[4] = {0, 0, 64, 32}, underSource[4] = {32, 16, 64, 32};
    const uint32_t colours[4] = {0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu};
    IDirect3DTexture9 *overTexture = nullptr, *underTexture = nullptr;
    (*over)->GetTexture(&overTexture);
    under->GetTexture(&underTexture);

    sd::ClearRecords(g_pDevice);
    Game::DrawSpriteOver(dest, source, colours, over, underSource, &under);
    ASSERT_EQ(sd::Draws(g_pDevice).size(), 1u);
    {
        const sd::DrawRecord& d = LastDraw();
        EXPECT_EQ(d.textures[0], overTexture);
        EXPECT_EQ(d.textures[1], underTexture);
        EXPECT_EQ(d.stageStates[1][D3DTSS_COLOROP], DWORD{D3DTOP_BLENDCURRENTALPHA});
        EXPECT_EQ(d.stageStates[1][D3DTSS_COLORARG1], DWORD{D3DTA_CURRENT});
        EXPECT_EQ(d.stageStates[1][D3DTSS_COLORARG2], DWORD{D3DTA_TEXTURE});
        EXPECT_EQ(d.stageStates[1][D3DTSS_ALPHAOP], DWORD{D3DTOP_SELECTARG1});
        EXPECT_EQ(d.stageStates[1][D3DTSS_TEXCOORDINDEX], 1u);
        QuadVertex v[4];
        std::memcpy(v, d.vertices.data(), sizeof v);
        EXPECT_FLOAT_EQ(v[0].x, bb(10));
        EXPECT_FLOAT_EQ(v[2].y, bb(52));
        EXPECT_EQ(v[0].colour, 0x80FFFFFFu);
        EXPECT_FLOAT_EQ(v[2].u, (*over)->PixelToU(64));
        EXPECT_FLOAT_EQ(v[0].unused[0], under->PixelToU(32));
        EXPECT_FLOAT_EQ(v[0].unused[1], under->PixelToV(16));
        EXPECT_FLOAT_EQ(v[2].unused[0], under->PixelToU(96));
        EXPECT_FLOAT_EQ(v[2].unused[1], under->PixelToV(48));
    }
    EXPECT_EQ(g_StageStateCache[1][D3DTSS_COLOROP], DWORD{D3DTOP_DISABLE});

    IDirect3DSurface9* target16 = nullptr;
    ASSERT_EQ(g_pDevice->CreateRenderTarget(1280, 720, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, 0, FALSE, &target16, nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    g_pDevice->GetRenderTarget(0, &back);
    g_pDevice->SetRenderTarget(0, target16);
    sd::ClearRecords(g_pDevice);
    Game::DrawSpriteOver(dest, source, colours, over, underSource, &under);
    const auto& draws = sd::Draws(g_pDevice);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].textures[0], underTexture);
    EXPECT_EQ(draws[1].textures[0], overTexture);
    for (const sd::DrawRecord& d : draws) {
        EXPECT_EQ(d.textures[1], nullptr);
        QuadVertex v;
        std::memcpy(&v, d.vertices.data(), sizeof v);
        EXPECT_EQ(v.colour, &d == &draws[0] ? 0xFFFFFFFFu : 0x80FFFFFFu);
    }
    g_pDevice->SetRenderTarget(0, back);
    back->Release();
    target16->Release();
    overTexture->Release();
    underTexture->Release();
    ReleaseTexture(under);
}
