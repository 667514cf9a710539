// Changed boxes composed on the CPU against the device's own drawing: each
// case draws a run of frames on a device that compares its frames and
// composes what it can in memory (any box size) and on one that draws every
// frame whole on the GPU, and every presented picture must be the same to the
// byte. The runs sweep the vertex colour over all 256 values, so that every
// texel value meets every vertex value in each channel (red, green and blue
// of the picture are x, y and a mix of both, its alpha x + y): the stage
// product, the blend over what is there, the dim toward black and the
// one-quad mix of two pictures. The rest covers what a layer may read (a
// picture without alpha, one the GPU keeps as its box, a target drawn on
// the GPU, the clear colour) and where (a quad past the screen's edges); a
// quad whose edges are not on pixel edges leaves its box to the GPU, and so
// does a change that moves about, lasts two frames or reads pictures the
// frame before did not (its pictures are not read back for it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shim/gl_device.h"

namespace {

constexpr int kSize = 256;

// The pictures a case draws, made alike on each device.
struct Pictures {
    IDirect3DTexture9* over = nullptr;   // r x, g y, b a mix, alpha x + y
    IDirect3DTexture9* under = nullptr;  // opaque
    IDirect3DTexture9* noAlpha = nullptr;  // kept current in memory, its X byte not 255
    IDirect3DTexture9* boxed = nullptr;  // 512 x 512, zero outside 300 x 200
    IDirect3DTexture9* target = nullptr;
    ~Pictures()
    {
        for (IDirect3DTexture9* t : {over, under, noAlpha, boxed, target})
            if (t) t->Release();
    }
};

// A managed picture lets go of its memory once the GPU holds it (its texels
// are read back); a dynamic one keeps it current (read where it is).
IDirect3DTexture9* soft_texture(IDirect3DDevice9* dev, int w, int h, D3DFORMAT format, const std::function<uint32_t(int, int)>& texel,
                                bool dynamic = false)
{
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(w, h, 1, dynamic ? D3DUSAGE_DYNAMIC : 0, format, dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &t,
                                 nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = texel(x, y);
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &v, 4);
        }
    t->UnlockRect(0);
    return t;
}

void make_pictures(IDirect3DDevice9* dev, Pictures& p)
{
    p.over = soft_texture(dev, kSize, kSize, D3DFMT_A8R8G8B8, [](int x, int y) {
        return uint32_t((x + y) & 255) << 24 | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x * 7 + y * 3) & 255);
    });
    p.under = soft_texture(dev, kSize, kSize, D3DFMT_A8R8G8B8, [](int x, int y) {
        return 0xFF000000u | uint32_t(255 - y) << 16 | uint32_t(x ^ y) << 8 | uint32_t(x);
    });
    p.noAlpha = soft_texture(
        dev, kSize, kSize, D3DFMT_X8R8G8B8,
        [](int x, int y) { return 0x12000000u | uint32_t(y) << 16 | uint32_t(x) << 8 | uint32_t((x + y) & 255); }, true);
    p.boxed = soft_texture(dev, 512, 512, D3DFMT_A8R8G8B8, [](int x, int y) {
        return x < 300 && y < 200 ? uint32_t((x * 5) & 255) << 24 | uint32_t(x & 255) << 16 | 0x8000u | uint32_t(y) : 0u;
    });
    EXPECT_EQ(dev->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &p.target, nullptr),
              D3D_OK);
}

void quad(IDirect3DDevice9* dev, float x0, float y0, float x1, float y1, D3DCOLOR c, float u0 = 0, float v0 = 0,
          float u1 = 1, float v1 = 1)
{
    dev->SetFVF(kFvf);
    const Vertex v[4] = {{x0, y0, 0, 1, c, u0, v0}, {x1, y0, 0, 1, c, u1, v0}, {x1, y1, 0, 1, c, u1, v1}, {x0, y1, 0, 1, c, u0, v1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
}

void screen_quad(IDirect3DDevice9* dev, IDirect3DTexture9* t, D3DCOLOR c)
{
    dev->SetTexture(0, t);
    quad(dev, -0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, c);
}

void blend(IDirect3DDevice9* dev, bool on, DWORD src = D3DBLEND_SRCALPHA, DWORD dst = D3DBLEND_INVSRCALPHA)
{
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
    dev->SetRenderState(D3DRS_SRCBLEND, src);
    dev->SetRenderState(D3DRS_DESTBLEND, dst);
}

// The vertex colour of frame d: every channel a different sweep.
D3DCOLOR sweep(int d) { return D3DCOLOR(d) << 24 | D3DCOLOR(255 - d) << 16 | D3DCOLOR(d ^ 0xA5) << 8 | D3DCOLOR(d); }

// An opaque picture under the frame (the clear, then the picture under).
void ground(IDirect3DDevice9* dev, Pictures& p)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    blend(dev, false);
    screen_quad(dev, p.under, 0xFFFFFFFF);
}

// Frames 0 and 1 of a case black (the case before leaves no change to go on
// from); from frame 2 on the opaque picture under the frame, and true.
bool ground_after_black(IDirect3DDevice9* dev, Pictures& p, int d)
{
    if (d < 2) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        return false;
    }
    ground(dev, p);
    blend(dev, true);
    return true;
}

struct Case {
    const char* what;
    int frames;
    bool composed;  // its changed boxes are composed on the CPU
    std::function<void(IDirect3DDevice9*, Pictures&, int)> frame;
};

std::vector<uint32_t> front_pixels(IDirect3DDevice9* dev)
{
    std::vector<uint32_t> out = FrontWords(dev, kSize, kSize);
    for (uint32_t& v : out) v &= 0xFFFFFFu;
    return out;
}

const Case kCases[] = {
    {"a picture times the vertex colour, written as it is", 256, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
         blend(dev, false);
         screen_quad(dev, p.over, sweep(d));
         dev->SetTexture(0, nullptr);
         quad(dev, 99.5f, 9.5f, 139.5f, 249.5f, sweep(255 - d));  // (a layer alone is left to the GPU)
     }},
    {"a picture times the vertex colour, blended over another by its alpha", 256, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         ground(dev, p);
         blend(dev, true);
         screen_quad(dev, p.over, sweep(d));
     }},
    {"a picture dimmed toward black by the vertex alpha", 256, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         ground(dev, p);
         blend(dev, true, D3DBLEND_INVSRCALPHA, D3DBLEND_ZERO);
         screen_quad(dev, p.over, sweep(d));
     }},
    {"a picture mixed over the one under it in one quad", 256, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
         blend(dev, true);
         dev->SetTexture(0, p.over);
         MixQuad(dev, p.under, -0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, sweep(d));
     }},
    {"the texel alone, then the vertex colour alone", 64, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         ground(dev, p);
         blend(dev, true);
         dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
         screen_quad(dev, p.over, sweep(d * 4));
         dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
         dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
         screen_quad(dev, p.noAlpha, sweep(255 - d * 4));
         dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
         dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
         dev->SetTexture(0, nullptr);
         quad(dev, 31.5f, 63.5f, 223.5f, 191.5f, sweep(d * 3));
     }},
    {"a picture without alpha, a picture kept as its box and a target drawn on the GPU", 32, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         IDirect3DSurface9* level = nullptr;
         ASSERT_EQ(p.target->GetSurfaceLevel(0, &level), D3D_OK);
         IDirect3DSurface9* back = nullptr;
         dev->GetRenderTarget(0, &back);
         dev->SetRenderTarget(0, level);
         dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40204080u + D3DCOLOR(d), 1.0f, 0);
         blend(dev, true);
         dev->SetTexture(0, nullptr);
         quad(dev, 19.5f + d, 9.5f, 99.5f + d, 149.5f, 0xC0E0A040);
         dev->SetRenderTarget(0, back);
         back->Release();
         level->Release();
         ground(dev, p);
         blend(dev, true);
         screen_quad(dev, p.noAlpha, sweep(d * 8) | 0x80000000u);
         dev->SetTexture(0, p.boxed);
         quad(dev, -0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, sweep(255 - d * 8), 0, 0, 0.5f, 0.5f);
         screen_quad(dev, p.target, 0xFFFFFFFF);
     }},
    {"clears of the whole screen and of rectangles", 16, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | D3DCOLOR(d * 16) << 8, 1.0f, 0);
         blend(dev, true);
         screen_quad(dev, p.over, sweep(d * 16));
         const D3DRECT rects[2] = {{10 + d, 20, 120, 90}, {100, 150 - d, 250, 240}};
         dev->Clear(2, rects, D3DCLEAR_TARGET, 0xFF102030u * D3DCOLOR(d + 1), 1.0f, 0);
     }},
    {"quads reaching past the screen's edges", 16, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         ground(dev, p);
         blend(dev, true);
         dev->SetTexture(0, p.boxed);
         quad(dev, -100.5f - d, -60.5f, 411.5f - d, 451.5f, sweep(d * 16));
         dev->SetTexture(0, p.over);
         quad(dev, 199.5f, 99.5f + d, 327.5f, 227.5f + d, sweep(255 - d * 16), 0, 0, 0.5f, 0.5f);
     }},
    {"a change that moves to another part of the screen each frame reads no picture back", 16, false,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         // Black twice, the pictures twice, then the left half changes on
         // even frames and the right half on odd ones.
         if (!ground_after_black(dev, p, d)) return;
         dev->SetTexture(0, p.over);
         quad(dev, -0.5f, -0.5f, 127.5f, kSize - 0.5f, sweep(d < 4 ? 0 : d / 2 * 16), 0, 0, 0.5f, 1);
         quad(dev, 127.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, sweep(d < 5 ? 0 : (d + 1) / 2 * 16), 0.5f, 0, 1, 1);
     }},
    {"a change two frames long (a panel opening) reads no picture back", 8, false,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         // Black twice, then the pictures change over all of the screen in
         // frames 2 and 3 and stand from then on.
         if (ground_after_black(dev, p, d)) screen_quad(dev, p.over, sweep(std::min(d, 3) * 40));
     }},
    {"a change that goes on over the same box with pictures the frame before did not read reads none back", 16, false,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         // Black twice, then over all of the screen the two pictures in
         // turn (a screen shown whole where a fade's copy stood).
         dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
         if (d < 2) return;
         blend(dev, true);
         screen_quad(dev, d % 2 ? p.over : p.under, sweep(d * 16));
     }},
    {"a picture read further each frame (taken again), by a small layer and a large one", 16, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         ground(dev, p);
         blend(dev, true);
         dev->SetTexture(0, p.over);
         quad(dev, 9.5f, 9.5f, 73.5f, 73.5f, sweep(255 - d * 16), 10.0f / kSize, 10.0f / kSize, 74.0f / kSize, 74.0f / kSize);
         const float right = 128.0f + 8.0f * float(d);
         quad(dev, -0.5f, -0.5f, right - 0.5f, kSize - 0.5f, sweep(d * 16), 0, 0, right / kSize, 1);
     }},
    {"a picture read back into the pages of one of its size not read for two frames", 16, true,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         if (d == 0) {
             // The target drawn once on the GPU, read back when a layer first needs it.
             IDirect3DSurface9* level = nullptr;
             ASSERT_EQ(p.target->GetSurfaceLevel(0, &level), D3D_OK);
             IDirect3DSurface9* back = nullptr;
             dev->GetRenderTarget(0, &back);
             dev->SetRenderTarget(0, level);
             dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xC0306090u, 1.0f, 0);
             blend(dev, false);
             dev->SetTexture(0, nullptr);
             quad(dev, 40.5f, 20.5f, 200.5f, 120.5f, 0x80E0C020);
             dev->SetRenderTarget(0, back);
             back->Release();
             level->Release();
         }
         // The picture over for six frames, two frames of a plain quad, then
         // the target (its texels taken into the pages the picture over had).
         ground(dev, p);
         blend(dev, true);
         if (d < 6) {
             screen_quad(dev, p.over, sweep(d * 16));
         } else if (d < 8) {
             dev->SetTexture(0, nullptr);
             quad(dev, -0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, sweep(d * 16));
         } else {
             screen_quad(dev, p.target, sweep(d * 16));
         }
     }},
    {"a quad whose edges are not on pixel edges stays on the GPU", 16, false,
     [](IDirect3DDevice9* dev, Pictures& p, int d) {
         ground(dev, p);
         blend(dev, true);
         dev->SetTexture(0, nullptr);
         quad(dev, -0.25f, -0.25f, kSize - 0.25f, kSize - 0.25f, sweep(d * 16));
     }},
};

}  // namespace

class SoftCompose : public GLDevice {
protected:
    // Beside `dev`, composing what it can in memory (sent in bands of
    // `bandRows` rows), a device that draws every frame whole on the GPU;
    // null when the renderer is not llvmpipe, whose arithmetic the composer
    // follows (`skip` then says why).
    IDirect3DDevice9* OpenComposingBesideWhole(int bandRows, std::string& skip)
    {
        IDirect3DDevice9* whole = OpenBesideWhole(kSize, kSize);
        if (!whole) {
            ADD_FAILURE() << "no device beside";
            return nullptr;
        }
        if (sd::RendererText(dev).find("llvmpipe") == std::string::npos) {
            whole->Release();
            skip = "the composer follows llvmpipe's arithmetic; the renderer is " + sd::RendererText(dev);
            return nullptr;
        }
        sd::SetSoftCompose(dev, true, 0, bandRows * kSize);
        sd::SetSoftCompose(whole, false);
        return whole;
    }
};

TEST_F(SoftCompose, BoxesComposedInMemoryAreTheDevicesOwnPicturesToTheByte)
{
    // Bands of three rows and a last one of one: every box is sent in parts.
    std::string skip;
    IDirect3DDevice9* whole = OpenComposingBesideWhole(3, skip);
    if (!whole) GTEST_SKIP() << skip;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Pictures mine, theirs;
        make_pictures(dev, mine);
        make_pictures(whole, theirs);
        for (IDirect3DDevice9* d : {dev, whole}) {
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            d->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            d->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        }
        const uint64_t before = sd::SoftComposedPixels(dev);
        int64_t changed = 0;
        long differ = 0;
        for (int f = 0; f < c.frames; ++f) {
            c.frame(dev, mine, f);
            c.frame(whole, theirs, f);
            ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(whole->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            changed += std::max<int64_t>(0, sd::ChangedPixels(dev));
            const std::vector<uint32_t> a = front_pixels(dev), b = front_pixels(whole);
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i] && differ++ < 4)
                    ADD_FAILURE() << "frame " << f << " at (" << i % kSize << ", " << i / kSize << "): " << std::hex << a[i]
                                  << " composed, " << b[i] << " drawn";
        }
        EXPECT_EQ(differ, 0);
        const uint64_t composed = sd::SoftComposedPixels(dev) - before;
        // Nearly every changed pixel (the frames change all over; the
        // first two changed frames are drawn on the GPU), or none.
        if (c.composed) {
            EXPECT_GT(changed, int64_t(c.frames - 1) * 20000);
            EXPECT_GE(composed, uint64_t(changed) * 8 / 10);
        } else {
            EXPECT_EQ(composed, 0u);
        }
    }
    EXPECT_EQ(whole->Release(), 0u);
}

// A fade's first frame, drawn whole: the commands its copy of the screen
// takes are composed in memory when the pictures they read are at hand (taken
// for the CPU ahead, or small enough to read back in the frame); a large
// picture not taken ahead leaves the frame to the GPU. The dimmed copy over
// it is the device's own picture either way.
TEST_F(SoftCompose, AFadesFirstFrameIsComposedOfPicturesTakenAheadOrSmall)
{
    std::string skip;
    IDirect3DDevice9* whole = OpenComposingBesideWhole(8, skip);
    if (!whole) GTEST_SKIP() << skip;
    struct Case {
        const char* what;
        bool wide;   // the ground read from texel 256 on of a 512 x 256 picture (more than a small one)
        bool ahead;  // its texels taken for the CPU before the frame
        bool composed;
    };
    // (Taken ahead, the large picture stays taken: it comes last.)
    const Case cases[] = {
        {"a large picture not taken ahead", true, false, false},
        {"a small picture, read back in the frame", false, false, true},
        {"a large picture taken for the CPU ahead", true, true, true},
    };
    struct Device {
        IDirect3DDevice9* dev;
        Pictures p;
        IDirect3DTexture9* wide = nullptr;
        IDirect3DTexture9* copy = nullptr;
    };
    {
        Device devices[2] = {{dev, {}}, {whole, {}}};
        for (Device& d : devices) {
            make_pictures(d.dev, d.p);
            d.wide = soft_texture(d.dev, 2 * kSize, kSize, D3DFMT_A8R8G8B8, [](int x, int y) {
                return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y) << 8 | uint32_t(x >> 1);
            });
            ASSERT_EQ(d.dev->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                           &d.copy, nullptr),
                      D3D_OK);
            d.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            d.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.ahead) sd::TexelsForCpu(devices[0].wide, true);
            const uint64_t before = sd::SoftComposedPixels(dev);
            for (int f = 0; f < 2; ++f) {
                for (Device& d : devices) {
                    d.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
                    if (f == 1) {
                        // The ground, a picture blended over it, the copy, and the copy dimmed over all.
                        blend(d.dev, false);
                        if (c.wide) {
                            d.dev->SetTexture(0, d.wide);
                            quad(d.dev, -0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFFFFFFFF, 0.5f, 0, 1, 1);
                        } else {
                            screen_quad(d.dev, d.p.under, 0xFFFFFFFF);
                        }
                        blend(d.dev, true);
                        screen_quad(d.dev, d.p.over, 0xC0A0E040);
                        IDirect3DSurface9* back = nullptr;
                        IDirect3DSurface9* level = nullptr;
                        d.dev->GetRenderTarget(0, &back);
                        ASSERT_EQ(d.copy->GetSurfaceLevel(0, &level), D3D_OK);
                        ASSERT_EQ(d.dev->StretchRect(back, nullptr, level, nullptr, D3DTEXF_NONE), D3D_OK);
                        level->Release();
                        back->Release();
                        blend(d.dev, true, D3DBLEND_INVSRCALPHA, D3DBLEND_ZERO);
                        screen_quad(d.dev, d.copy, 0xD0FFFFFF);
                    }
                    ASSERT_EQ(d.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
                }
            }
            EXPECT_EQ(front_pixels(dev), front_pixels(whole));
            EXPECT_EQ(sd::SoftComposedPixels(dev) - before, c.composed ? uint64_t(kSize) * kSize : 0u);
        }
        for (Device& d : devices) {
            d.wide->Release();
            d.copy->Release();
        }
    }
    sd::TexelsForCpuRelease(dev);
    EXPECT_EQ(whole->Release(), 0u);
}
