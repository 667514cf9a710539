// A probe shared by the tests of both back ends: a target without alpha,
// filled with a colour of alpha 0, copied into a target with alpha, reads
// opaque, as Direct3D 9 reads 1 for the alpha such formats do not store.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "d3d9.h"

inline void ExpectAlphaLessTargetsCopyOpaque(IDirect3DDevice9* dev)
{
    const D3DFORMAT formats[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    for (D3DFORMAT f : formats) {
        IDirect3DTexture9* from = nullptr;
        IDirect3DTexture9* to = nullptr;
        ASSERT_EQ(dev->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, f, D3DPOOL_DEFAULT, &from, nullptr), D3D_OK) << f;
        ASSERT_EQ(dev->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &to, nullptr),
                  D3D_OK);
        IDirect3DSurface9* fs = nullptr;
        IDirect3DSurface9* ts = nullptr;
        from->GetSurfaceLevel(0, &fs);
        to->GetSurfaceLevel(0, &ts);
        ASSERT_EQ(dev->ColorFill(fs, nullptr, 0x00FFFFFF), D3D_OK);
        ASSERT_EQ(dev->ColorFill(ts, nullptr, 0x00000000), D3D_OK);
        const RECT part{1, 1, 3, 3};
        ASSERT_EQ(dev->StretchRect(fs, &part, ts, &part, D3DTEXF_NONE), D3D_OK);
        IDirect3DSurface9* mem = nullptr;
        ASSERT_EQ(dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &mem, nullptr), D3D_OK);
        ASSERT_EQ(dev->GetRenderTargetData(ts, mem), D3D_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(mem->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                uint32_t v;
                std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
                const bool copied = x >= 1 && x < 3 && y >= 1 && y < 3;
                EXPECT_EQ(v, copied ? 0xFFFFFFFFu : 0u) << f << " at " << x << "," << y;
            }
        mem->UnlockRect();
        mem->Release();
        fs->Release();
        ts->Release();
        from->Release();
        to->Release();
    }
}
