// The Direct3D 9 stand-in on OpenGL (SDL's offscreen driver, no window):
// pixel-centre rule, top-row-first storage, fixed-function stages, blending,
// alpha test, fog, clears limited to the viewport, and read-back through
// locks in 32- and 16-bit back buffers, a picture mixed over another in one
// pass as blending would mix them. Expected pixels are computed here. On
// llvmpipe its rasterizer threads each keep to a CPU of their own.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "d3dx9.h"
#include "shim/alpha_probe.h"
#include "shim/gl_device.h"

TEST_F(GLDevice, PixelCentresRowsAndStagesMatchDirect3D)
{
    Open(16, 16, D3DFMT_X8R8G8B8);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Untextured MODULATE: the vertex colour. Edges at -0.5 cover exactly pixels 0..3.
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF10E020);
    // A 2x2 checker point-sampled onto the 8x8 block at (8, 0), top row first.
    const uint32_t checker[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    IDirect3DTexture9* tex = Texture(2, 2, checker);
    dev->SetTexture(0, tex);
    Quad(7.5f, -0.5f, 15.5f, 7.5f, 0xFFFFFFFF);
    // Alpha test drops texels of alpha 0; the rest modulates with the vertex colour.
    const uint32_t holes[4] = {0x00FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x00FFFFFF};
    IDirect3DTexture9* holed = Texture(2, 2, holes);
    dev->SetTexture(0, holed);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    dev->SetRenderState(D3DRS_ALPHAREF, 0);
    Quad(-0.5f, 7.5f, 7.5f, 15.5f, 0xFF8080FF);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetTexture(0, nullptr);
    // Alpha blending at 50 %: 0x80 of white over black.
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Quad(7.5f, 7.5f, 11.5f, 11.5f, 0x80FFFFFF);
    // Fog with no specular colour: the pixel becomes the fog colour.
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0x00336699);
    Quad(11.5f, 11.5f, 15.5f, 15.5f, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(x, y), x < 4 ? 0xFF10E020u : 0xFF000000u) << x << "," << y;
    EXPECT_EQ(Pixel(0, 4), 0xFF000000u);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            EXPECT_EQ(Pixel(x, y), checker[(y / 4) * 2 + (x - 8) / 4]) << x << "," << y;
    EXPECT_EQ(Pixel(1, 9), 0xFF000000u);   // dropped
    EXPECT_EQ(Pixel(5, 9), 0xFF8080FFu);   // kept, modulated
    EXPECT_EQ(Pixel(5, 13), 0xFF000000u);  // dropped
    const uint32_t half = Pixel(9, 9) & 0xFF;
    EXPECT_GE(half, 0x7Fu);
    EXPECT_LE(half, 0x80u);
    EXPECT_EQ(Pixel(13, 13), 0xFF336699u);
    tex->Release();
    holed->Release();
}

TEST_F(GLDevice, RenderTargetsClearsAndSixteenBitBackBuffer)
{
    Open(8, 8, D3DFMT_R5G6B5);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    D3DVIEWPORT9 vp{2, 2, 4, 4, 0.0f, 1.0f};
    dev->SetViewport(&vp);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    // A draw outside the viewport is clipped to it.
    Quad(-0.5f, -0.5f, 7.5f, 2.5f, 0xFF00FF00);
    IDirect3DSurface9* bb = nullptr;
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto at = [&](int x, int y) {
        uint16_t v;
        std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 2, 2);
        return v;
    };
    EXPECT_EQ(at(0, 0), 0x001F);  // blue
    EXPECT_EQ(at(2, 2), 0x07E0);  // green quad, inside the viewport
    EXPECT_EQ(at(1, 2), 0x001F);  // left of the viewport
    EXPECT_EQ(at(3, 3), 0xF800);  // red clear
    EXPECT_EQ(at(6, 6), 0x001F);
    bb->UnlockRect();
    // A CPU write through the lock reaches the presented frame.
    ASSERT_EQ(bb->LockRect(&lr, nullptr, 0), D3D_OK);
    const uint16_t white = 0xFFFF;
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + 7 * lr.Pitch + 7 * 2, &white, 2);
    bb->UnlockRect();
    bb->Release();
    sd::KeepFrontImage(dev, true);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint32_t> front;
    UINT w, h;
    ASSERT_TRUE(sd::ReadFrontImage(dev, front, w, h));
    EXPECT_EQ(front[7 * 8 + 7], 0xFFFFFFFFu);
    EXPECT_EQ(front[3 * 8 + 3], 0xFFFF0000u);

    // Drawing into a render-target texture, then sampling it on the back buffer.
    IDirect3DTexture9* rt = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr), D3D_OK);
    IDirect3DSurface9* rts = nullptr;
    rt->GetSurfaceLevel(0, &rts);
    dev->SetRenderTarget(0, rts);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    Quad(-0.5f, -0.5f, 3.5f, 1.5f, 0xFFFF0000);  // top half red
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    dev->SetRenderTarget(0, bb);
    bb->Release();
    dev->SetTexture(0, rt);
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    dev->SetTexture(0, nullptr);
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    ASSERT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(at(1, 1), 0xF800);
    EXPECT_EQ(at(6, 6), 0x07E0);
    bb->UnlockRect();
    bb->Release();
    rts->Release();
    rt->Release();
}

// A fill of a whole render target waits for the target's next use: a window
// fills each of its targets when it makes it and again when it draws its text,
// and those fills cost no change of target of their own. Whatever reads or
// writes the target next (a draw into it, a read-back, a smaller fill, a
// copy, a draw that samples it) sees the fill first.
TEST_F(GLDevice, WholeFillsOfTargetsWaitForTheTargetsNextUse)
{
    Open(8, 8, D3DFMT_X8R8G8B8);
    IDirect3DSurface9* bb = nullptr;
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    IDirect3DTexture9* rt[4] = {};
    IDirect3DSurface9* s[4] = {};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(dev->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt[i], nullptr),
                  D3D_OK);
        rt[i]->GetSurfaceLevel(0, &s[i]);
        // Drawn red throughout, so that a fill left undone shows.
        dev->SetRenderTarget(0, s[i]);
        Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFF0000);
    }
    dev->SetRenderTarget(0, bb);
    const uint64_t before = sd::TargetChanges(dev);
    for (IDirect3DSurface9* t : s) ASSERT_EQ(dev->ColorFill(t, nullptr, 0), D3D_OK);
    EXPECT_EQ(sd::TargetChanges(dev), before);
    for (int i = 0; i < 2; ++i) {
        dev->SetRenderTarget(0, s[i]);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        Quad(-0.5f, -0.5f, 3.5f, 1.5f, 0xFF00FF00);  // the top half green
    }
    dev->SetRenderTarget(0, bb);
    EXPECT_EQ(sd::TargetChanges(dev), before + 2);  // into each target once (the fills drawn at once: 6)

    auto read = [&](IDirect3DSurface9* t, int x, int y) {
        IDirect3DSurface9* mem = nullptr;
        EXPECT_EQ(dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &mem, nullptr), D3D_OK);
        EXPECT_EQ(dev->GetRenderTargetData(t, mem), D3D_OK);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(mem->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
        mem->UnlockRect();
        mem->Release();
        return v;
    };
    // A smaller fill over a whole one; a copy into part of a filled target.
    const RECT corner{0, 0, 2, 2};
    ASSERT_EQ(dev->ColorFill(s[2], &corner, 0xFF0000FF), D3D_OK);
    ASSERT_EQ(dev->ColorFill(s[1], nullptr, 0xFFFFFF00), D3D_OK);
    const RECT to{2, 2, 4, 4};
    ASSERT_EQ(dev->StretchRect(s[0], &corner, s[1], &to, D3DTEXF_POINT), D3D_OK);
    // A filled target drawn over the back buffer.
    ASSERT_EQ(dev->ColorFill(s[3], nullptr, 0xFF00FFFF), D3D_OK);
    dev->SetTexture(0, rt[3]);
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    dev->SetTexture(0, nullptr);

    const struct {
        int target, x, y;
        uint32_t want;
    } probes[] = {{0, 1, 1, 0xFF00FF00u}, {0, 1, 2, 0u},          {0, 3, 3, 0u},          {2, 1, 1, 0xFF0000FFu},
                  {2, 2, 2, 0u},          {2, 3, 0, 0u},          {1, 0, 0, 0xFFFFFF00u}, {1, 3, 1, 0xFFFFFF00u},
                  {1, 2, 2, 0xFF00FF00u}, {1, 3, 3, 0xFF00FF00u}, {3, 2, 2, 0xFF00FFFFu}};
    for (const auto& p : probes) EXPECT_EQ(read(s[p.target], p.x, p.y), p.want) << p.target << ": " << p.x << "," << p.y;
    EXPECT_EQ(Pixel(4, 4), 0xFF00FFFFu);
    bb->Release();
    for (int i = 0; i < 4; ++i) {
        s[i]->Release();
        rt[i]->Release();
    }
}

TEST_F(GLDevice, DepthSurfaceTestsAndWritesAsTheStatesSay)
{
    Open(8, 8, D3DFMT_X8R8G8B8);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(dev->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr), D3D_OK);
    ASSERT_EQ(dev->SetDepthStencilSurface(depth), D3D_OK);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // Columns x0..x1 of rows y0..y1 at depth z.
    auto quad = [&](float x0, float x1, float y0, float y1, float z, D3DCOLOR c) {
        const Vertex v[4] = {{x0, y0, z, 1, c, 0, 0}, {x1, y0, z, 1, c, 0, 0}, {x1, y1, z, 1, c, 0, 0}, {x0, y1, z, 1, c, 0, 0}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
    };
    quad(-0.5f, 7.5f, -0.5f, 7.5f, 0.5f, 0xFFFF0000);  // red everywhere, at 0.5
    quad(-0.5f, 3.5f, -0.5f, 7.5f, 0.7f, 0xFF00FF00);  // behind it: hidden
    quad(3.5f, 7.5f, -0.5f, 7.5f, 0.3f, 0xFF0000FF);   // in front: blue at 0.3
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    quad(5.5f, 7.5f, -0.5f, 7.5f, 0.1f, 0xFFFFFFFF);   // drawn, depth kept at 0.3
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    quad(6.5f, 7.5f, -0.5f, 7.5f, 0.2f, 0xFFFFFF00);   // passes against 0.3
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    quad(-0.5f, 0.5f, -0.5f, 7.5f, 0.9f, 0xFF00FFFF);  // no test
    // A clear to the near plane hides everything behind it.
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    quad(-0.5f, 7.5f, -0.5f, 7.5f, 0.5f, 0xFFFF00FF);
    // Without a depth surface z is not tested.
    ASSERT_EQ(dev->SetDepthStencilSurface(nullptr), D3D_OK);
    quad(-0.5f, 7.5f, 3.5f, 7.5f, 0.5f, 0xFF808080);

    const uint32_t row[8] = {0xFF00FFFF, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000,
                             0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFF00};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, y), y < 4 ? row[x] : 0xFF808080u) << x << "," << y;
    depth->Release();
}

// Draws with the same state are gathered into one; what lands on the target
// must not change: strips keep their winding under culling, and a texture
// written between two draws shows its old picture in the first, its new one
// in the second.
TEST_F(GLDevice, GatheredDrawsLandAsDrawnOneByOne)
{
    Open(32, 16, D3DFMT_X8R8G8B8);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // A strip of two clockwise triangles (the second reversed by the strip
    // rule), then a fan and a list of the same state.
    const Vertex strip[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFF0000, 0, 0}, {7.5f, -0.5f, 0, 1, 0xFFFF0000, 0, 0},
                             {-0.5f, 7.5f, 0, 1, 0xFFFF0000, 0, 0}, {7.5f, 7.5f, 0, 1, 0xFFFF0000, 0, 0}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(Vertex)), D3D_OK);
    Quad(7.5f, -0.5f, 15.5f, 7.5f, 0xFF00FF00);
    const Vertex list[6] = {{-0.5f, 7.5f, 0, 1, 0xFF0000FF, 0, 0}, {7.5f, 7.5f, 0, 1, 0xFF0000FF, 0, 0},
                            {-0.5f, 15.5f, 0, 1, 0xFF0000FF, 0, 0}, {7.5f, 7.5f, 0, 1, 0xFF0000FF, 0, 0},
                            {7.5f, 15.5f, 0, 1, 0xFF0000FF, 0, 0}, {-0.5f, 15.5f, 0, 1, 0xFF0000FF, 0, 0}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(Vertex)), D3D_OK);
    // One texture, rewritten between two quads of the same state.
    const uint32_t blue = 0xFF2040C0, yellow = 0xFFE0E020;
    IDirect3DTexture9* tex = Texture(1, 1, &blue);
    dev->SetTexture(0, tex);
    Quad(15.5f, -0.5f, 23.5f, 7.5f, 0xFFFFFFFF);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    std::memcpy(lr.pBits, &yellow, 4);
    tex->UnlockRect(0);
    Quad(23.5f, -0.5f, 31.5f, 7.5f, 0xFFFFFFFF);
    dev->SetTexture(0, nullptr);

    const struct {
        int x, y;
        uint32_t want;
    } probes[] = {{1, 1, 0xFFFF0000u},  {6, 6, 0xFFFF0000u},  {6, 1, 0xFFFF0000u}, {1, 6, 0xFFFF0000u},
                  {12, 4, 0xFF00FF00u}, {2, 9, 0xFF0000FFu},  {6, 14, 0xFF0000FFu}, {19, 4, blue},
                  {27, 4, yellow},      {20, 12, 0xFF000000u}};
    for (const auto& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.want) << p.x << "," << p.y;
    tex->Release();
}

TEST_F(GLDevice, TargetsWithoutAlphaCopyOpaque)
{
    Open(8, 8, D3DFMT_X8R8G8B8);
    ExpectAlphaLessTargetsCopyOpaque(dev);
}

// A 50 % white square blended into a target without alpha, then that target
// drawn with alpha blending over grey: its texels are opaque, as Direct3D 9
// samples them, copies of it stay on the GPU, and the front buffer holds the
// presented frame.
TEST_F(GLDevice, TargetWithoutAlphaSamplesOpaqueCopiesAndPresents)
{
    Open(16, 16, D3DFMT_X8R8G8B8);
    IDirect3DTexture9* rt = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr), D3D_OK);
    IDirect3DSurface9* rts = nullptr;
    rt->GetSurfaceLevel(0, &rts);
    IDirect3DSurface9* bb = nullptr;
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    dev->SetRenderTarget(0, rts);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);  // the vertex alpha, then the texel's
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0x80FFFFFF);
    dev->SetRenderTarget(0, bb);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
    dev->SetTexture(0, rt);
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    dev->SetTexture(0, nullptr);
    auto near = [](uint32_t got, uint32_t want) {
        for (int c = 0; c < 24; c += 8) {
            const int d = static_cast<int>((got >> c) & 0xFF) - static_cast<int>((want >> c) & 0xFF);
            if (d < -1 || d > 1) return false;
        }
        return true;
    };
    EXPECT_PRED2(near, Pixel(1, 1), 0xFF808080u);  // not 0x505050: the texel's alpha is 1
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u);           // the cleared texels are opaque black
    EXPECT_EQ(Pixel(12, 12), 0xFF404040u);

    // Copies: one to one beside it, and the square scaled up below it.
    const RECT whole{0, 0, 8, 8}, right{8, 0, 16, 8}, square{0, 0, 4, 4}, below{0, 8, 8, 16};
    ASSERT_EQ(dev->StretchRect(rts, &whole, bb, &right, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(dev->StretchRect(rts, &square, bb, &below, D3DTEXF_NONE), D3D_OK);
    EXPECT_PRED2(near, Pixel(9, 1), 0xFF808080u);
    EXPECT_EQ(Pixel(13, 5), 0xFF000000u);
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_PRED2(near, Pixel(x, y), 0xFF808080u) << x << "," << y;
    EXPECT_EQ(Pixel(12, 12), 0xFF404040u);

    // The front buffer: the presented frame, not the one drawn after it.
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    IDirect3DSurface9* mem = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &mem, nullptr), D3D_OK);
    ASSERT_EQ(dev->GetFrontBufferData(0, mem), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(mem->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto front = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
        return v;
    };
    EXPECT_PRED2(near, front(1, 1), 0xFF808080u);
    EXPECT_EQ(front(12, 12), 0xFF404040u);
    EXPECT_EQ(front(5, 5), 0xFF000000u);
    mem->UnlockRect();
    mem->Release();
    bb->Release();
    rts->Release();
    rt->Release();
}

namespace {

// The ways a picture of known alpha is drawn over a backdrop in the tests
// below, each also with its copy of unknown alpha.
struct KnownAlphaCase {
    const char* name;
    float x0, y0, x1, y1, u1, v1;  // the quad (x1, y1 < 0: texel for pixel), its far coordinates (from 0, 0)
    D3DCOLOR diffuse;
    DWORD filter, address, src, dst, alphaOp;
    bool alphaTest;
};

constexpr float kOneToOne = -1;
const KnownAlphaCase kKnownAlphaCases[] = {
    {"one to one, point, over", -0.5f, -0.5f, kOneToOne, kOneToOne, 1, 1, 0xFFFFFFFF, D3DTEXF_POINT, D3DTADDRESS_WRAP,
     D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, false},
    {"stretched past the target, bilinear, wrap", -40, -30, 300, 200, 1, 1, 0xFFFFFFFF, D3DTEXF_LINEAR,
     D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, false},
    {"stretched, bilinear, clamp, tinted", 0, 0, 256, 160, 1, 1, 0xFFC08040, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP,
     D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, false},
    {"mirrored, point, half the picture", 256 - 0.5f, -0.5f, -0.5f, 160 - 0.5f, 0.5f, 1, 0xFFFFFFFF, D3DTEXF_POINT,
     D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, false},
    {"vertex alpha below 255", 0, 0, 256, 160, 1, 1, 0x80FFFFFF, D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DBLEND_SRCALPHA,
     D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, false},
    {"alpha from the vertex alone", 0, 0, 256, 160, 1, 1, 0xFFFFFFFF, D3DTEXF_POINT, D3DTADDRESS_CLAMP,
     D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG2, false},
    {"source copied, not blended", 0, 0, 256, 160, 1, 1, 0xFFFFFFFF, D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DBLEND_ONE,
     D3DBLEND_ZERO, D3DTOP_MODULATE, false},
    {"additive", 0, 0, 256, 160, 1, 1, 0xFFFFFFFF, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DBLEND_SRCALPHA, D3DBLEND_ONE,
     D3DTOP_MODULATE, false},
    {"alpha test", 0, 0, 256, 160, 1, 1, 0xFFFFFFFF, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA,
     D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, true},
};

// Draws `known` and `unknown` (the same picture, `size` texels square) each
// way of kKnownAlphaCases over `backdrop` on the 256 x 160 back buffer `bb`,
// and expects the same pixels from both.
void ExpectDrawnAlike(IDirect3DDevice9* dev, IDirect3DSurface9* bb, IDirect3DTexture9* known,
                      IDirect3DTexture9* unknown, IDirect3DTexture9* backdrop, int size, const char* what)
{
    constexpr int kW = 256, kH = 160;
    auto quad = [dev](float x0, float y0, float x1, float y1, D3DCOLOR c, float u1, float v1) {
        const Vertex v[4] = {{x0, y0, 0, 1, c, 0, 0}, {x1, y0, 0, 1, c, u1, 0}, {x1, y1, 0, 1, c, u1, v1}, {x0, y1, 0, 1, c, 0, v1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
    };
    auto frame = [&](std::vector<uint32_t>& out) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        out.resize(kW * kH);
        for (int y = 0; y < kH; ++y) std::memcpy(&out[y * kW], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, kW * 4);
        bb->UnlockRect();
    };
    std::vector<uint32_t> want, got;
    for (const KnownAlphaCase& c : kKnownAlphaCases) {
        for (IDirect3DTexture9* tex : {unknown, known}) {
            dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            dev->SetTexture(0, backdrop);
            quad(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0xFFFFFFFF, 1, 1);
            dev->SetTexture(0, tex);
            dev->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
            dev->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
            dev->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
            dev->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
            dev->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
            dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            dev->SetRenderState(D3DRS_SRCBLEND, c.src);
            dev->SetRenderState(D3DRS_DESTBLEND, c.dst);
            dev->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest ? TRUE : FALSE);
            dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
            dev->SetRenderState(D3DRS_ALPHAREF, 0x40);
            const float x1 = c.x1 == kOneToOne ? size - 0.5f : c.x1, y1 = c.y1 == kOneToOne ? size - 0.5f : c.y1;
            quad(c.x0, c.y0, x1, y1, c.diffuse, c.u1, c.v1);
            frame(tex == known ? got : want);
        }
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < want.size(); ++i)
            if (want[i] != got[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << what << ", " << c.name << ": first at " << first % kW << "," << first / kW << " want "
                              << std::hex << want[first] << " got " << got[first];
    }
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    dev->SetTexture(0, nullptr);
}

}  // namespace

// A picture whose texels' alpha the back end knows (uploaded from memory) is
// drawn in parts: unblended where it reads opaque texels alone, not at all
// where it reads clear ones. Every pixel must come out as it does from a copy
// of the same picture whose alpha is unknown (drawn into a render target),
// which is drawn whole with the states as set. The picture: opaque noise
// with a clear band, a band of varied alpha and a clear last row and column
// (which wrapping or bilinear reads bring to the other edges).
TEST_F(GLDevice, PicturesOfKnownAlphaDrawAsTheirUnknownCopies)
{
    constexpr int kW = 256, kH = 160, kT = 128;
    Open(kW, kH, D3DFMT_X8R8G8B8);
    std::vector<uint32_t> picture(kT * kT), ground(kT * kT);
    uint32_t seed = 7;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x) {
            uint32_t a = 0xFF;
            if (y >= 48 && y < 80) a = 0;              // clear band
            if (x >= 96 && x < 112) a = next() & 0xFF;  // varied band
            if (x == kT - 1 || y == kT - 1) a = 0;      // clear edges
            picture[y * kT + x] = (a << 24) | (next() & 0xFFFFFF);
            ground[y * kT + x] = 0xFF000000u | next();
        }
    IDirect3DTexture9* known = Texture(kT, kT, picture.data());
    IDirect3DTexture9* backdrop = Texture(kT, kT, ground.data());
    // The unknown copy: the picture drawn texel for texel into a target.
    IDirect3DTexture9* unknown = nullptr;
    ASSERT_EQ(dev->CreateTexture(kT, kT, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &unknown, nullptr),
              D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    IDirect3DSurface9* bb = nullptr;
    unknown->GetSurfaceLevel(0, &copy);
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    dev->SetRenderTarget(0, copy);
    dev->SetTexture(0, known);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Quad(-0.5f, -0.5f, kT - 0.5f, kT - 0.5f, 0xFFFFFFFF);
    dev->SetRenderTarget(0, bb);
    ExpectDrawnAlike(dev, bb, known, unknown, backdrop, kT, "noise");
    copy->Release();
    bb->Release();
    unknown->Release();
    backdrop->Release();
    known->Release();
}

// The same for a picture at the top left of a larger canvas, clear around
// it (kept as its box on the GPU), whose edges fall inside the blocks the
// back end keeps alpha in: opaque up to its last column, which is half
// clear; and for a render target cleared whole and then drawn into in a few
// places (two quads in one batch and a translucent picture), whose alpha is
// known to be clear only where nothing was drawn. Their unknown copies: the
// picture drawn texel for texel into a target, the target copied whole.
TEST_F(GLDevice, BoxedPicturesAndPartlyDrawnTargetsDrawAsTheirUnknownCopies)
{
    constexpr int kW = 256, kH = 160, kT = 256, kPw = 100, kPh = 70;
    Open(kW, kH, D3DFMT_X8R8G8B8);
    std::vector<uint32_t> picture(kT * kT, 0), ground(kT * kT);
    uint32_t seed = 11;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x) {
            ground[y * kT + x] = 0xFF000000u | next();
            if (x < kPw && y < kPh) picture[y * kT + x] = (x == kPw - 1 ? 0x80000000u : 0xFF000000u) | (next() & 0xFFFFFF);
        }
    IDirect3DTexture9* known = Texture(kT, kT, picture.data());
    IDirect3DTexture9* backdrop = Texture(kT, kT, ground.data());
    IDirect3DSurface9* bb = nullptr;
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    auto target = [&]() {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(dev->CreateTexture(kT, kT, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
        return t;
    };
    auto level = [](IDirect3DTexture9* t) {
        IDirect3DSurface9* s = nullptr;
        t->GetSurfaceLevel(0, &s);
        s->Release();
        return s;
    };
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // The picture's copy of unknown alpha; the picture kept as its box.
    IDirect3DTexture9* unknown = target();
    dev->SetRenderTarget(0, level(unknown));
    dev->SetTexture(0, known);
    Quad(-0.5f, -0.5f, kT - 0.5f, kT - 0.5f, 0xFFFFFFFF);
    dev->SetRenderTarget(0, bb);
    EXPECT_EQ(sd::TextureGpuTexels(known), size_t(kPw + 2) * (kPh + 2));
    ExpectDrawnAlike(dev, bb, known, unknown, backdrop, kT, "a picture in a corner of its canvas");

    // A target cleared whole, then drawn into here and there.
    IDirect3DTexture9* drawn = target();
    IDirect3DTexture9* copied = target();
    ASSERT_EQ(dev->ColorFill(level(drawn), nullptr, 0), D3D_OK);
    dev->SetRenderTarget(0, level(drawn));
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    Quad(20, 10, 60, 30, 0xFFE02040);
    Quad(150, 100, 170, 140, 0xFF20E040);  // joins the batch of the quad before
    dev->SetTexture(0, known);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Quad(90.5f, 20.5f, 190.5f, 90.5f, 0x80FFFFFF, float(kPw) / kT, float(kPh) / kT);
    dev->SetRenderTarget(0, bb);
    ASSERT_EQ(dev->StretchRect(level(drawn), nullptr, level(copied), nullptr, D3DTEXF_NONE), D3D_OK);
    ExpectDrawnAlike(dev, bb, drawn, copied, backdrop, kT, "a target drawn into in places");
    bb->Release();
    copied->Release();
    drawn->Release();
    unknown->Release();
    backdrop->Release();
    known->Release();
}

// A render target filled whole again with the colour it was filled with
// (as a kept text panel is before its next text) need only be filled where
// it was written since: whatever wrote it, every pixel comes out the fill.
// Written between the two fills: two quads far apart in one batch of
// drawing; a copy into part of it; a fill of part of it with another
// colour; a picture drawn through transformed vertices; and, filled whole
// with another colour the second time, a quad.
TEST_F(GLDevice, ATargetFilledWholeAgainHoldsNothingDrawnBefore)
{
    constexpr int kT = 128, kH = 64;
    constexpr D3DCOLOR kFill = 0x00203040, kOther = 0xFF605040;
    Open(kT, kH, D3DFMT_X8R8G8B8);
    IDirect3DTexture9* panel = nullptr;
    IDirect3DTexture9* source = nullptr;
    for (IDirect3DTexture9** t : {&panel, &source})
        ASSERT_EQ(dev->CreateTexture(kT, kH, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t, nullptr), D3D_OK);
    IDirect3DSurface9 *surface = nullptr, *from = nullptr, *bb = nullptr, *mem = nullptr;
    panel->GetSurfaceLevel(0, &surface);
    source->GetSurfaceLevel(0, &from);
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(kT, kH, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &mem, nullptr), D3D_OK);
    ASSERT_EQ(dev->ColorFill(from, nullptr, 0xFFFF0000), D3D_OK);
    auto quads = [&]() {
        dev->SetRenderTarget(0, surface);
        Quad(2, 2, 10, 10, 0xFFE0E0E0);
        Quad(100, 40, 120, 60, 0xFF10E010);  // joins the batch of the quad before
        dev->SetRenderTarget(0, bb);
    };
    const struct Step {
        const char* what;
        int written;  // 0 quads, 1 a copy, 2 a partial fill, 3 transformed vertices
        D3DCOLOR second;
    } steps[] = {
        {"two quads in one batch", 0, kFill},
        {"a copy into part of it", 1, kFill},
        {"a fill of part of it", 2, kFill},
        {"transformed vertices", 3, kFill},
        {"filled with another colour", 0, kOther},
        {"two quads again", 0, kFill},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(dev->ColorFill(surface, nullptr, kFill), D3D_OK);
        quads();  // the fill is made before the draws
        switch (step.written) {
        case 1: {
            const RECT part{30, 10, 50, 30};
            ASSERT_EQ(dev->StretchRect(from, &part, surface, &part, D3DTEXF_NONE), D3D_OK);
            break;
        }
        case 2: {
            const RECT part{60, 20, 90, 50};
            ASSERT_EQ(dev->ColorFill(surface, &part, 0xFF0000FF), D3D_OK);
            break;
        }
        case 3: {
            D3DMATRIX ident{};
            ident._11 = ident._22 = ident._33 = ident._44 = 1.0f;
            for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) dev->SetTransform(t, &ident);
            struct XyzColour {
                float x, y, z;
                D3DCOLOR c;
            } v[4] = {{-0.2f, 0.5f, 0.5f, 0xFF00FFFF}, {0.3f, 0.5f, 0.5f, 0xFF00FFFF}, {0.3f, -0.5f, 0.5f, 0xFF00FFFF},
                      {-0.2f, -0.5f, 0.5f, 0xFF00FFFF}};
            dev->SetRenderTarget(0, surface);
            dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
            ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK);
            dev->SetFVF(kFvf);
            dev->SetRenderTarget(0, bb);
            break;
        }
        default: break;
        }
        ASSERT_EQ(dev->ColorFill(surface, nullptr, step.second), D3D_OK);
        ASSERT_EQ(dev->GetRenderTargetData(surface, mem), D3D_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(mem->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        int wrong = 0, x0 = -1, y0 = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kT; ++x) {
                uint32_t v;
                std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
                if (v != step.second && wrong++ == 0) x0 = x, y0 = y;
            }
        mem->UnlockRect();
        EXPECT_EQ(wrong, 0) << step.what << ": first at " << x0 << "," << y0;
    }
    mem->Release();
    bb->Release();
    from->Release();
    surface->Release();
    source->Release();
    panel->Release();
}

// A plain managed or default-pool texture lets go of its main-memory pixels
// once a draw has put them on the GPU, and reads them back, unchanged, when
// it is locked (keeping them from then on). A dynamic texture keeps them
// throughout. X bits hold nothing and are left out of the comparison.
TEST_F(GLDevice, PlainTexturesLetGoOfTheirPixelsOnTheGpuAndReadThemBackOnALock)
{
    Open(64, 64, D3DFMT_X8R8G8B8);
    constexpr int kW = 32, kH = 16;
    const struct Case {
        D3DFORMAT format;
        UINT bpp;
        uint32_t mask;  // the bits a pixel holds (little-endian word of bpp bytes)
        D3DPOOL pool;
        DWORD usage;
        bool dropped;  // let go after the draw
    } cases[] = {
        {D3DFMT_A8R8G8B8, 4, 0xFFFFFFFF, D3DPOOL_MANAGED, 0, true},
        {D3DFMT_X8R8G8B8, 4, 0x00FFFFFF, D3DPOOL_MANAGED, 0, true},
        {D3DFMT_R5G6B5, 2, 0xFFFF, D3DPOOL_MANAGED, 0, true},
        {D3DFMT_X1R5G5B5, 2, 0x7FFF, D3DPOOL_MANAGED, 0, true},
        {D3DFMT_A1R5G5B5, 2, 0xFFFF, D3DPOOL_MANAGED, 0, true},
        {D3DFMT_A4R4G4B4, 2, 0xFFFF, D3DPOOL_MANAGED, 0, true},
        {D3DFMT_X4R4G4B4, 2, 0x0FFF, D3DPOOL_MANAGED, 0, true},
        {D3DFMT_A8, 1, 0xFF, D3DPOOL_MANAGED, 0, true},
        {D3DFMT_A8R8G8B8, 4, 0xFFFFFFFF, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, false},
    };
    uint32_t seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " pool " << c.pool << " usage " << c.usage);
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(dev->CreateTexture(kW, kH, 1, c.usage, c.format, c.pool, &t, nullptr), D3D_OK);
        const size_t size = size_t(kW) * kH * c.bpp;
        std::vector<uint8_t> picture(size);
        for (uint8_t& b : picture) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < kH; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &picture[size_t(y) * kW * c.bpp], kW * c.bpp);
        t->UnlockRect(0);
        EXPECT_EQ(sd::TextureMemoryHeld(t), size);
        dev->SetTexture(0, t);
        Quad(0, 0, 8, 8, 0xFFFFFFFF);
        dev->SetTexture(0, nullptr);
        EXPECT_EQ(sd::TextureMemoryHeld(t), c.dropped ? 0u : size);

        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        EXPECT_EQ(sd::TextureMemoryHeld(t), size);
        size_t differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t got = 0, want = 0;
                std::memcpy(&got, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * c.bpp, c.bpp);
                std::memcpy(&want, &picture[(size_t(y) * kW + x) * c.bpp], c.bpp);
                differ += ((got ^ want) & c.mask) != 0;
            }
        EXPECT_EQ(differ, 0u);
        t->UnlockRect(0);
        // Locked again once: the pixels stay in memory after the next draw.
        dev->SetTexture(0, t);
        Quad(0, 0, 8, 8, 0xFFFFFFFF);
        dev->SetTexture(0, nullptr);
        EXPECT_EQ(sd::TextureMemoryHeld(t), size);
        t->Release();
    }
}

// A managed texture whose pixels live only on the GPU draws the same after
// a lost device and Reset; a default-pool one (filled from system memory)
// holds zero after the loss, and the wipe costs no main memory.
TEST_F(GLDevice, TexturesOnTheGpuOnlyComeThroughALostDevice)
{
    Open(16, 16, D3DFMT_X8R8G8B8);
    std::vector<uint32_t> picture(16 * 16, 0xFF3080C0u);
    IDirect3DTexture9* managed = Texture(16, 16, picture.data());
    IDirect3DTexture9* system = nullptr;
    IDirect3DTexture9* plain = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr), D3D_OK);
    ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(system->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 16; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &picture[y * 16], 64);
    system->UnlockRect(0);
    ASSERT_EQ(dev->UpdateTexture(system, plain), D3D_OK);
    for (IDirect3DTexture9* t : {managed, plain}) {
        dev->SetTexture(0, t);
        Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
        EXPECT_EQ(sd::TextureMemoryHeld(t), 0u);
    }
    dev->SetTexture(0, nullptr);

    sd::SimulateDeviceLoss(dev, 0);
    EXPECT_EQ(sd::TextureMemoryHeld(plain), 0u);
    // What the default-pool texture holds now, through a render target.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9 *from = nullptr, *to = nullptr, *back = nullptr;
    plain->GetSurfaceLevel(0, &from);
    target->GetSurfaceLevel(0, &to);
    system->GetSurfaceLevel(0, &back);
    ASSERT_EQ(dev->StretchRect(from, nullptr, to, nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(dev->GetRenderTargetData(to, back), D3D_OK);
    ASSERT_EQ(system->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t texel = 1;
    std::memcpy(&texel, static_cast<uint8_t*>(lr.pBits) + 5 * lr.Pitch + 3 * 4, 4);
    EXPECT_EQ(texel, 0u);
    system->UnlockRect(0);
    for (IDirect3DSurface9* s : {from, to, back}) s->Release();
    target->Release();
    plain->Release();
    system->Release();

    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(dev->Reset(&pp), D3D_OK);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetFVF(kFvf);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    dev->SetTexture(0, managed);
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
    dev->SetTexture(0, nullptr);
    EXPECT_EQ(Pixel(3, 5), 0xFF3080C0u);
    EXPECT_EQ(Pixel(12, 14), 0xFF3080C0u);
    managed->Release();
}

// A picture whose every texel is grey (or white) is kept in fewer bytes on
// the GPU, and draws, reads back through a lock, takes a coloured lock and
// is copied exactly as its four-byte twin, which differs from it only in a
// corner texel no draw or copy reaches. Odd sizes give rows of bytes that
// are no whole number of words.
TEST_F(GLDevice, GreyPicturesKeepFewerBytesAndDrawAsTheirColouredTwins)
{
    constexpr int kW = 96, kH = 64, kT = 30, kTH = 18;
    Open(kW, kH, D3DFMT_X8R8G8B8);
    uint32_t seed = 5;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const struct Case {
        const char* name;
        uint32_t rgb;  // 0: a grey of its own in every texel
        size_t bytes;
    } cases[] = {{"grey", 0, 2}, {"white", 0xFFFFFF, 1}};
    auto readBack = [&](std::vector<uint32_t>& out) {
        IDirect3DSurface9* bb = nullptr;
        dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        out.resize(kW * kH);
        for (int y = 0; y < kH; ++y) std::memcpy(&out[y * kW], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, kW * 4);
        bb->UnlockRect();
        bb->Release();
    };
    auto frame = [&](IDirect3DTexture9* t, std::vector<uint32_t>& out) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1, 0);
        dev->SetTexture(0, t);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        for (const DWORD filter : {D3DTEXF_LINEAR, D3DTEXF_POINT}) {
            dev->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
            dev->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
            if (filter == D3DTEXF_LINEAR)
                Quad(0, 0, 90, 60, 0xC0FFA040, 0.5f, 0.5f);  // stretched, tinted: texels up to about 16, 10
            else
                Quad(49.5f, 39.5f, 64.5f, 48.5f, 0xFFFFFFFF, 0.5f, 0.5f);  // one to one
        }
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        dev->SetTexture(0, nullptr);
        readBack(out);
    };
    auto write = [](IDirect3DTexture9* t, int x, int y, uint32_t argb) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &argb, 4);
        t->UnlockRect(0);
    };
    auto holds = [](IDirect3DTexture9* t, const std::vector<uint32_t>& picture) {
        D3DLOCKED_RECT lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        size_t differ = 0;
        for (int y = 0; y < kTH; ++y)
            differ += std::memcmp(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &picture[y * kT], kT * 4) != 0;
        t->UnlockRect(0);
        return differ == 0;
    };
    std::vector<uint32_t> want, got;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> picture(kT * kTH);
        for (uint32_t& texel : picture) {
            const uint32_t r = next();
            texel = (r >> 8 & 0xFF) << 24 | (c.rgb ? c.rgb : (r & 0xFF) * 0x010101u);
        }
        std::vector<uint32_t> twin = picture;
        twin.back() = 0x80FF4000;
        IDirect3DTexture9* packed = Texture(kT, kTH, picture.data());
        IDirect3DTexture9* coloured = Texture(kT, kTH, twin.data());
        frame(coloured, want);
        frame(packed, got);
        EXPECT_EQ(sd::TextureGpuTexelBytes(packed), c.bytes);
        EXPECT_EQ(sd::TextureGpuTexelBytes(coloured), 4u);
        EXPECT_TRUE(want == got) << "drawn";
        EXPECT_TRUE(holds(packed, picture)) << "read back";

        // The same picture through the picture loader, whose rows come
        // bottom up and a file header's 18 bytes off the words.
        std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kT, 0, kTH, 0, 32, 8};
        for (int y = kTH; y-- > 0;) {
            const auto* row = reinterpret_cast<const uint8_t*>(&picture[y * kT]);
            tga.insert(tga.end(), row, row + kT * 4);
        }
        IDirect3DTexture9* loaded = nullptr;
        ASSERT_EQ(dev->CreateTexture(kT, kTH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &loaded, nullptr), D3D_OK);
        IDirect3DSurface9* level = nullptr;
        loaded->GetSurfaceLevel(0, &level);
        ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, nullptr, tga.data(), static_cast<UINT>(tga.size()),
                                                  nullptr, D3DX_FILTER_NONE, 0, nullptr),
                  D3D_OK);
        level->Release();
        frame(loaded, got);
        EXPECT_EQ(sd::TextureGpuTexelBytes(loaded), c.bytes);
        EXPECT_TRUE(want == got) << "loaded and drawn";
        loaded->Release();

        // A lock that writes colour makes it four bytes again.
        write(packed, 3, 2, 0xFF3080C0);
        write(coloured, 3, 2, 0xFF3080C0);
        frame(coloured, want);
        frame(packed, got);
        EXPECT_EQ(sd::TextureGpuTexelBytes(packed), 4u);
        EXPECT_TRUE(want == got) << "drawn after a coloured lock";
        // And one that makes it grey again packs it again.
        write(packed, 3, 2, picture[2 * kT + 3]);
        frame(packed, got);
        EXPECT_EQ(sd::TextureGpuTexelBytes(packed), c.bytes);
        EXPECT_TRUE(holds(packed, picture)) << "read back after a grey lock";
        packed->Release();
        coloured->Release();

        // Copied out of a default-pool texture (which stores it in four
        // bytes from then on) and into one.
        IDirect3DTexture9* pair[2] = {};
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(dev->CreateTexture(kT, kTH, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pair[i],
                                         nullptr),
                      D3D_OK);
            D3DLOCKED_RECT lr;
            ASSERT_EQ(pair[i]->LockRect(0, &lr, nullptr, 0), D3D_OK);
            for (int y = 0; y < kTH; ++y)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &(i ? twin : picture)[y * kT], kT * 4);
            pair[i]->UnlockRect(0);
        }
        frame(pair[0], got);
        ASSERT_EQ(sd::TextureGpuTexelBytes(pair[0]), c.bytes);
        IDirect3DSurface9* bb = nullptr;
        IDirect3DSurface9* from = nullptr;
        dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
        const RECT part{0, 0, kT - 1, kTH - 1}, left{0, 0, kT - 1, kTH - 1}, right{40, 0, 40 + kT - 1, kTH - 1};
        for (int i = 0; i < 2; ++i) {
            pair[i]->GetSurfaceLevel(0, &from);
            ASSERT_EQ(dev->StretchRect(from, &part, bb, i ? &right : &left, D3DTEXF_NONE), D3D_OK);
            from->Release();
        }
        EXPECT_EQ(sd::TextureGpuTexelBytes(pair[0]), 4u);
        EXPECT_TRUE(holds(pair[0], picture)) << "read back after the copy";
        readBack(got);
        size_t differ = 0;
        for (int y = 0; y < kTH - 1; ++y)
            differ += std::memcmp(&got[y * kW], &got[y * kW + 40], (kT - 1) * 4) != 0;
        EXPECT_EQ(differ, 0u) << "rows copied differently";
        // Into the grey one: a coloured copy.
        write(pair[0], 0, 0, picture[0]);
        frame(pair[0], got);
        ASSERT_EQ(sd::TextureGpuTexelBytes(pair[0]), c.bytes);
        pair[1]->GetSurfaceLevel(0, &from);
        IDirect3DSurface9* to = nullptr;
        pair[0]->GetSurfaceLevel(0, &to);
        ASSERT_EQ(dev->StretchRect(from, nullptr, to, nullptr, D3DTEXF_NONE), D3D_OK);
        EXPECT_EQ(sd::TextureGpuTexelBytes(pair[0]), 4u);
        EXPECT_TRUE(holds(pair[0], twin)) << "read back after a copy into it";
        to->Release();
        from->Release();
        bb->Release();
        pair[0]->Release();
        pair[1]->Release();
    }
}

namespace {

// The back buffer's colours (the X byte left out), top row first.
std::vector<uint32_t> Colours(IDirect3DDevice9* dev, int w, int h) { return BackBufferWords(dev, w, h, 0xFFFFFFu); }

}  // namespace

// A picture mixed over the one under it in one pass (stage 0 the picture over
// modulated by the vertex colour, stage 1 the picture under mixed by
// BLENDCURRENTALPHA) gives the bytes of the picture under drawn first and the
// one over blended on it by its alpha, for every colour over, colour under
// and alpha: red and green of the two 256 x 256 pictures take every pair.
TEST_F(GLDevice, APictureMixedOverAnotherInOnePassIsItsBlendToTheByte)
{
    Open(256, 256, D3DFMT_X8R8G8B8);
    std::vector<uint32_t> under(256 * 256), over(256 * 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            under[y * 256 + x] = 0xFF000000u | x << 16 | y << 8 | (255 - x);
            over[y * 256 + x] = 0xFF000000u | y << 16 | x << 8 | ((x + y) & 255);
        }
    IDirect3DTexture9* tu = Texture(256, 256, under.data());
    IDirect3DTexture9* to = Texture(256, 256, over.data());
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    long differ = 0;
    for (int a = 0; a < 256; ++a) {
        const D3DCOLOR colour = D3DCOLOR(a) << 24 | 0xFFFFFF;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        dev->SetTexture(0, tu);
        Quad(-0.5f, -0.5f, 255.5f, 255.5f, 0xFFFFFFFF);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetTexture(0, to);
        Quad(-0.5f, -0.5f, 255.5f, 255.5f, colour);
        const std::vector<uint32_t> blended = Colours(dev, 256, 256);

        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        MixQuad(dev, tu, -0.5f, -0.5f, 255.5f, 255.5f, colour);
        const std::vector<uint32_t> mixed = Colours(dev, 256, 256);
        for (size_t i = 0; i < mixed.size(); ++i)
            if (mixed[i] != blended[i] && differ++ < 4)
                ADD_FAILURE() << "alpha " << a << " at (" << i % 256 << ", " << i / 256 << "): " << std::hex << mixed[i]
                              << " against " << blended[i];
    }
    EXPECT_EQ(differ, 0);
    tu->Release();
    to->Release();
}

namespace {

// Thread number -> the CPUs each llvmpipe rasterizer thread of that number
// may run on (every device opened so far has its own threads).
std::map<int, std::vector<std::set<int>>> RasterThreadCpus()
{
    std::map<int, std::vector<std::set<int>>> cpus;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return cpus;
    while (const dirent* task = readdir(tasks)) {
        const int tid = std::atoi(task->d_name);
        char path[64], name[32] = {};
        std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", tid);
        FILE* comm = tid > 0 ? std::fopen(path, "r") : nullptr;
        if (!comm) continue;
        const bool read = std::fgets(name, sizeof name, comm) != nullptr;
        std::fclose(comm);
        if (!read || std::strncmp(name, "llvmpipe-", 9) != 0) continue;
        cpu_set_t own;
        CPU_ZERO(&own);
        if (sched_getaffinity(tid, sizeof own, &own) != 0) continue;
        std::set<int> on;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &own)) on.insert(c);
        cpus[std::atoi(name + 9)].push_back(on);
    }
    closedir(tasks);
    return cpus;
}

}  // namespace

// The rasterizer threads may run on any of the program's CPUs: one held to a
// CPU that another program keeps busy would wait for it while the program's
// other CPUs stand idle.
TEST_F(GLDevice, RasterizerThreadsRunOnEveryCpuOfTheProgram)
{
    Open(16, 16, D3DFMT_X8R8G8B8);
    if (sd::RendererText(dev).find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "the renderer is " << sd::RendererText(dev);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one CPU to run on";
    std::set<int> all;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) all.insert(c);
    // A second device's threads too (each device has threads of its own).
    IDirect3DDevice9* second = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &second), D3D_OK);
    const auto threads = RasterThreadCpus();
    size_t count = 0;
    for (const auto& [number, each] : threads)
        for (const std::set<int>& on : each) {
            EXPECT_EQ(on, all) << "llvmpipe-" << number;
            ++count;
        }
    if (count == 0) GTEST_SKIP() << "llvmpipe draws on the program's own thread here";
    EXPECT_EQ(second->Release(), 0u);
}
