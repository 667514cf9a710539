// The fixture of the tests that draw on the OpenGL back end (SDL's offscreen
// driver, no window): a device with a lockable back buffer, read-back of one
// pixel, quads of pre-transformed vertices and textures from 0xAARRGGBB words.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "d3d9.h"
#include "d3d9_shim.h"

namespace sd = shim::d3d9;

// A windowed device of w x h on the window, presenting at once; null when
// none can be made (no OpenGL 3.3 context).
inline IDirect3DDevice9* open_window_device(IDirect3D9* d3d, HWND hwnd, UINT w, UINT h)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.hDeviceWindow = hwnd;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* dev = nullptr;
    if (d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev) !=
        D3D_OK)
        return nullptr;
    return dev;
}

// The back buffer's words (0xXXRRGGBB, each and-ed with `mask`), top row first.
inline std::vector<uint32_t> BackBufferWords(IDirect3DDevice9* dev, int w, int h, uint32_t mask = 0xFFFFFFFFu)
{
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    IDirect3DSurface9* bb = nullptr;
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * w], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, size_t(w) * 4);
    bb->UnlockRect();
    bb->Release();
    for (uint32_t& v : out) v &= mask;
    return out;
}

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The words of the front buffer (as the last Present showed it), top row first.
inline std::vector<uint32_t> FrontWords(IDirect3DDevice9* dev, UINT w, UINT h)
{
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    IDirect3DSurface9* mem = nullptr;
    EXPECT_EQ(dev->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &mem, nullptr), D3D_OK);
    if (!mem) return out;
    EXPECT_EQ(dev->GetFrontBufferData(0, mem), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(mem->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * w], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, size_t(w) * 4);
    mem->UnlockRect();
    mem->Release();
    return out;
}

// An upright quad from (x0, y0) to (x1, y1), colour c, whose texture stage 0
// (the picture set in it) is mixed over `under` in stage 1 by stage 0's
// alpha (the cross-fade's one-quad mix); stage 1 is turned off after it.
inline void MixQuad(IDirect3DDevice9* dev, IDirect3DTexture9* under, float x0, float y0, float x1, float y1, D3DCOLOR c)
{
    struct TwoSetVertex {
        float x, y, z, rhw;
        D3DCOLOR diffuse;
        float u0, v0, u1, v1;
    };
    dev->SetTexture(1, under);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
    const TwoSetVertex v[4] = {{x0, y0, 0, 1, c, 0, 0, 0, 0},
                               {x1, y0, 0, 1, c, 1, 0, 1, 0},
                               {x1, y1, 0, 1, c, 1, 1, 1, 1},
                               {x0, y1, 0, 1, c, 0, 1, 0, 1}};
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TwoSetVertex)), D3D_OK);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetTexture(1, nullptr);
    dev->SetFVF(kFvf);
}

class GLDevice : public ::testing::Test {
protected:
    void Open(UINT w, UINT h, D3DFORMAT f)
    {
        sd::SetBackend(sd::Backend::GL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        pp = {};
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        pp.BackBufferFormat = f;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        HRESULT hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &dev);
        if (FAILED(hr)) GTEST_SKIP() << "no OpenGL 3.3 context here";
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetFVF(kFvf);
    }
    // Opens the device with frame tracking on and beside it a second device
    // that draws every frame whole, whose pictures the first must match.
    IDirect3DDevice9* OpenBesideWhole(UINT w, UINT h)
    {
        Open(w, h, D3DFMT_X8R8G8B8);
        IDirect3DDevice9* whole = nullptr;
        if (!dev || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &whole) != D3D_OK)
            return nullptr;
        sd::SetFrameTracking(dev, true);
        sd::SetFrameTracking(whole, false);
        return whole;
    }
    void TearDown() override
    {
        if (dev) {
            EXPECT_EQ(dev->Release(), 0u);
        }
        if (d3d) d3d->Release();
        sd::ClearBackendChoice();
    }
    // Reads the back buffer through a lock (a GPU read-back).
    uint32_t Pixel(int x, int y)
    {
        IDirect3DSurface9* bb = nullptr;
        dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
        bb->UnlockRect();
        bb->Release();
        return v | 0xFF000000u;
    }
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float u1 = 1, float v1 = 1)
    {
        const Vertex v[4] = {{x0, y0, 0, 1, c, 0, 0}, {x1, y0, 0, 1, c, u1, 0}, {x1, y1, 0, 1, c, u1, v1}, {x0, y1, 0, 1, c, 0, v1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
    }
    IDirect3DTexture9* Texture(int w, int h, const uint32_t* argb)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT lr;
        t->LockRect(0, &lr, nullptr, 0);
        for (int y = 0; y < h; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, argb + y * w, w * 4);
        t->UnlockRect(0);
        return t;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    D3DPRESENT_PARAMETERS pp{};
};
