// Frames that cost what they change on the OpenGL back end: a scripted run
// of frames is drawn on two devices, one comparing each frame with the last
// (unchanged frames skipped, changed ones redrawn scissored to the changed
// boxes) and one drawing every frame whole; every presented picture, read
// through GetFrontBufferData (the front copy made on demand), is the same on
// both. The frames move, recolour and reorder quads, rewrite a texture
// (through its lock and through the picture loader) between frames and
// between two draws of one frame, write the back buffer through a lock, move
// a transformed quad, leave out the opening clear, and change a frame at
// both ends with unchanged draws between (only the changed draws' boxes are
// drawn again). A panel drawn again into its render target with the same
// draws leaves the frame that shows it skipped. A long fade of
// screen-filling pictures holds no more memory at its end than a few frames
// in. A scaled presentation (the frame copied out of the back buffer and
// drawn back over it stretched, through the bicubic effect or filtered and
// half through) skips its unchanged frames and draws a changed one only
// around its change. A frame abandoned before it is shown is never drawn.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes its heap has handed out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "d3dx9.h"
#include "shim/gl_device.h"
#include "test_paths.h"

#include <d3dx9effect.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct XyzVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};

constexpr UINT kW = 64, kH = 48;

class Scene {
public:
    explicit Scene(IDirect3DDevice9* d, UINT w = kW, UINT h = kH) : dev(d), width(w), height(h)
    {
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        EXPECT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
        Paint(0xFF2040C0);
    }
    ~Scene()
    {
        if (tex) tex->Release();
    }
    void Paint(uint32_t argb)
    {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &argb, 4);
        tex->UnlockRect(0);
    }
    // The same through the picture loader, which hands a texture the GPU
    // alone holds its picture straight.
    void Load(uint32_t argb)
    {
        const std::vector<uint32_t> words(16, argb);
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
        const RECT whole{0, 0, 4, 4};
        EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, nullptr, words.data(), D3DFMT_A8R8G8B8, 16, nullptr, &whole,
                                            D3DX_FILTER_NONE, 0),
                  D3D_OK);
        level->Release();
    }
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR c, bool textured = false)
    {
        dev->SetFVF(kFvf);
        dev->SetTexture(0, textured ? tex : nullptr);
        const Vertex v[4] = {{x0, y0, 0, 1, c, 0, 0}, {x1, y0, 0, 1, c, 1, 0}, {x1, y1, 0, 1, c, 1, 1}, {x0, y1, 0, 1, c, 0, 1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
    }
    // A quad of world-space vertices moved by the world transform.
    void Transformed(float dx, D3DCOLOR c)
    {
        D3DMATRIX world{};
        world._11 = world._22 = world._33 = world._44 = 1.0f;
        world._41 = dx;
        D3DMATRIX ident{};
        ident._11 = ident._22 = ident._33 = ident._44 = 1.0f;
        dev->SetTransform(D3DTS_WORLD, &world);
        dev->SetTransform(D3DTS_VIEW, &ident);
        dev->SetTransform(D3DTS_PROJECTION, &ident);
        dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        dev->SetTexture(0, nullptr);
        const XyzVertex v[4] = {{-0.9f, 0.9f, 0.5f, c}, {-0.5f, 0.9f, 0.5f, c}, {-0.5f, 0.5f, 0.5f, c}, {-0.9f, 0.5f, 0.5f, c}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(XyzVertex)), D3D_OK);
    }
    void Blend(bool on)
    {
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    void Clear(D3DCOLOR c) { dev->Clear(0, nullptr, D3DCLEAR_TARGET, c, 1.0f, 0); }
    std::vector<uint32_t> Front()
    {
        std::vector<uint32_t> out = FrontWords(dev, width, height);
        for (uint32_t& p : out) p |= 0xFF000000u;
        return out;
    }
    // Frame `i` of the script; `mid` gets the front picture read between
    // its draws where the frame asks for one.
    void Frame(int i, std::vector<uint32_t>* mid)
    {
        // The common picture: two quads, the textured one, a blended one.
        auto base = [&](float ax) {
            Clear(0xFF000000);
            Blend(false);
            Quad(ax, 2, ax + 8, 10, 0xFFE02020);
            Quad(20, 20, 40, 40, 0xFFFFFFFF, true);
            Blend(true);
            Quad(30, 4, 50, 30, 0x8020FF20);
            Blend(false);
        };
        switch (i) {
        case 0: base(2); break;
        case 1: base(2); break;   // the same: skipped
        case 2: base(6); break;   // a quad moves
        case 3:                   // the texture changes between frames
            Paint(0xFFC0C040);
            base(6);
            break;
        case 4: base(6); break;   // the same again
        case 5:                   // the texture rewritten between two of its draws
            base(6);
            if (mid) *mid = Front();
            Paint(0xFF40C0C0);
            Quad(44, 34, 60, 46, 0xFFFFFFFF, true);
            break;
        case 6: {                 // a CPU write through the back buffer's lock
            base(6);
            IDirect3DSurface9* bb = nullptr;
            dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
            D3DLOCKED_RECT lr;
            ASSERT_EQ(bb->LockRect(&lr, nullptr, 0), D3D_OK);
            const uint32_t white = 0xFFFFFFFF;
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + 40 * lr.Pitch + 4 * 4, &white, 4);
            bb->UnlockRect();
            bb->Release();
            break;
        }
        case 7: base(6); break;   // after a frame that could not be compared
        case 8:                   // the blended quads in the other order
            Clear(0xFF000000);
            Blend(true);
            Quad(30, 4, 50, 30, 0x8020FF20);
            Quad(ax_blend(), 10, 46, 40, 0x80FF2020);
            Blend(false);
            break;
        case 9:
            Clear(0xFF000000);
            Blend(true);
            Quad(ax_blend(), 10, 46, 40, 0x80FF2020);
            Quad(30, 4, 50, 30, 0x8020FF20);
            Blend(false);
            break;
        case 10: Clear(0xFF101010); Transformed(0.0f, 0xFF8080FF); break;
        case 11: Clear(0xFF101010); Transformed(0.5f, 0xFF8080FF); break;
        case 12:                  // no opening clear: blending builds on the last frame
        case 13:
            Blend(true);
            Quad(10, 10, 30, 30, 0x40FFFFFF);
            Blend(false);
            break;
        case 14: base(2); break;
        case 15:                  // a picture loaded over the texture between two of its draws
            base(2);
            if (mid) *mid = Front();
            Load(0x80C04040);
            Quad(44, 34, 60, 46, 0xFFFFFFFF, true);
            break;
        case 16: Load(0xFF4040C0); base(2); break;  // and between frames
        case 17:                  // changes at both ends with a picture between them that stays
        case 18:
        case 19: {
            const float u = static_cast<float>(width) / kW;  // drawn to the scene's size
            Clear(0xFF000000);
            Blend(false);
            const float ax = i == 17 ? 10 : 12;
            Quad(ax * u, 8 * u, (ax + 12) * u, 16 * u, 0xFFE02020);  // under the picture's corner
            Quad(16 * u, 12 * u, 48 * u, 44 * u, 0xFFFFFFFF, true);
            if (i == 19) {        // a window opens over the picture
                Blend(true);
                Quad(22 * u, 18 * u, 42 * u, 38 * u, 0x80FFFF00);
                Blend(false);
            }
            Blend(true);
            Quad(30 * u, 4 * u, 50 * u, 30 * u, 0x8020FF20);
            Blend(false);
            Quad(54 * u, 40 * u, 62 * u, 46 * u, i == 18 ? 0xFFE0E020 : 0xFF2020E0);
            break;
        }
        default: break;
        }
    }
    static float ax_blend() { return 26; }

    IDirect3DDevice9* dev;
    UINT width, height;
    IDirect3DTexture9* tex = nullptr;
};

}  // namespace

TEST_F(GLDevice, ComparedFramesShowWhatWholeFramesShow)
{
    IDirect3DDevice9* whole = OpenBesideWhole(kW, kH);
    ASSERT_NE(whole, nullptr);
    {
        Scene tracked(dev), reference(whole);
        for (int i = 0; i <= 19; ++i) {
            std::vector<uint32_t> midA, midB;
            tracked.Frame(i, &midA);
            reference.Frame(i, &midB);
            EXPECT_EQ(midA, midB) << "the front picture in the middle of frame " << i;
            ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(whole->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            EXPECT_EQ(tracked.Front(), reference.Front()) << "frame " << i;
        }
    }
    // Frames 1 and 4 repeat the frame before them.
    EXPECT_EQ(sd::UnchangedFrames(dev), 2u);
    EXPECT_EQ(sd::UnchangedFrames(whole), 0u);
    EXPECT_EQ(whole->Release(), 0u);
}

// The device's switches from the environment: set to "0" or left empty a
// switch is off, as if unset (TAV_D3D9_FULL_FRAMES=0 used to draw every frame
// whole); the switches on by default go off only at "0".
TEST_F(GLDevice, AnEnvironmentSwitchSetToZeroIsOff)
{
    struct Case {
        const char* value;  // nullptr: unset
        bool on, offByDefault;
    };
    const Case cases[] = {{nullptr, false, false}, {"", false, false}, {"0", false, true},
                          {"1", true, false},     {"yes", true, false}, {"00", true, false}};
    const char* kName = "TAV_D3D9_FULL_FRAMES";
    Open(kW, kH, D3DFMT_X8R8G8B8);
    if (!dev) return;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv(kName, c.value, 1);
        else
            unsetenv(kName);
        EXPECT_EQ(sd::EnvSwitch(kName), c.on);
        EXPECT_EQ(sd::EnvSwitchOff(kName), c.offByDefault);
        // A device made now draws a repeated frame whole only with the switch on.
        IDirect3DDevice9* other = nullptr;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &other), D3D_OK);
        for (int i = 0; i < 3; ++i) {
            other->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
            ASSERT_EQ(other->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
        EXPECT_EQ(sd::UnchangedFrames(other), c.on ? 0u : 2u);
        EXPECT_EQ(other->Release(), 0u);
    }
    unsetenv(kName);
}

// A frame that changes at both ends draws again only the changed draws'
// boxes, not everything drawn between the first change and the last: on a
// screen four times the size, the moved quad and the recoloured one (48 x 32
// and 32 x 24 pixels, each box perhaps a pixel wider), then the window that
// opens and the recoloured one (80 x 80 and 32 x 24); everything from the
// first change on would cover more than 20000.
TEST_F(GLDevice, ChangesAtBothEndsDrawOnlyTheirBoxes)
{
    constexpr UINT w = kW * 4, h = kH * 4;
    IDirect3DDevice9* whole = OpenBesideWhole(w, h);
    ASSERT_NE(whole, nullptr);
    {
        Scene tracked(dev, w, h), reference(whole, w, h);
        const int64_t most[] = {-1, 3500, 8500};
        for (int i = 17; i <= 19; ++i) {
            tracked.Frame(i, nullptr);
            reference.Frame(i, nullptr);
            ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(whole->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            EXPECT_EQ(tracked.Front(), reference.Front()) << "frame " << i;
            if (i == 17) continue;
            EXPECT_GT(sd::ChangedPixels(dev), 0) << "frame " << i;
            EXPECT_LT(sd::ChangedPixels(dev), most[i - 17]) << "frame " << i;
        }
    }
    EXPECT_EQ(whole->Release(), 0u);
}

// A panel drawn into a render target and shown on the screen, as the table
// draws its members' panels: drawn again with the same draws after a clear
// of the whole panel, it keeps its version and the frame is skipped; another
// draw, a texture it draws written again (even with the same pixels) or a
// draw over it without that clear each give a frame that is drawn.
TEST_F(GLDevice, RedrawnTargetsKeepTheirFramesSkipped)
{
    Open(kW, kH, D3DFMT_X8R8G8B8);
    sd::SetFrameTracking(dev, true);
    struct Step {
        const char* what;
        D3DCOLOR inner;  // the colour of the panel's inner quad
        bool clear;      // the whole panel cleared first
        bool repaint;    // its picture written again with the same pixels
        bool skipped;
    };
    const Step steps[] = {
        {"drawn first", 0xFFE02020, true, false, false},
        {"the same draws again", 0xFFE02020, true, false, true},
        {"an inner quad of another colour", 0xFF20E020, true, false, false},
        {"the same draws again", 0xFF20E020, true, false, true},
        {"its picture written again", 0xFF20E020, true, true, false},
        {"the same draws again", 0xFF20E020, true, false, true},
        {"drawn over without the clear", 0xFF20E020, false, false, false},
    };
    {
        Scene s(dev);
        IDirect3DTexture9* panel = nullptr;
        ASSERT_EQ(dev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &panel, nullptr),
                  D3D_OK);
        for (const Step& step : steps) {
            const uint64_t before = sd::UnchangedFrames(dev);
            IDirect3DSurface9* screen = nullptr;
            IDirect3DSurface9* target = nullptr;
            dev->GetRenderTarget(0, &screen);
            panel->GetSurfaceLevel(0, &target);
            dev->SetRenderTarget(0, target);
            if (step.clear) s.Clear(0xFF000000);
            if (step.repaint) s.Paint(0xFF2040C0);
            s.Quad(0, 0, 16, 16, 0xFFFFFFFF, true);
            s.Quad(4, 4, 12, 12, step.inner);
            dev->SetRenderTarget(0, screen);
            target->Release();
            screen->Release();
            s.Clear(0xFF101010);
            dev->SetFVF(kFvf);
            dev->SetTexture(0, panel);
            const Vertex v[4] = {{8, 8, 0, 1, 0xFFFFFFFF, 0, 0}, {40, 8, 0, 1, 0xFFFFFFFF, 1, 0},
                                 {40, 40, 0, 1, 0xFFFFFFFF, 1, 1}, {8, 40, 0, 1, 0xFFFFFFFF, 0, 1}};
            EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
            dev->SetTexture(0, nullptr);
            ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            // The panel, twice its size: the picture's edge, the inner quad.
            const std::vector<uint32_t> front = s.Front();
            EXPECT_EQ(front[4 * kW + 4], 0xFF101010u) << step.what;
            EXPECT_EQ(front[10 * kW + 10], 0xFF2040C0u) << step.what;
            EXPECT_EQ(front[24 * kW + 24], step.inner) << step.what;
            EXPECT_EQ(sd::UnchangedFrames(dev) - before, step.skipped ? 1u : 0u) << step.what;
        }
        panel->Release();
    }
}

namespace {

// The bytes the heap has handed out and not had back (the driver's too).
size_t heap_in_use()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

}  // namespace

// A fade over a full screen of blended pictures: next to nothing for the
// program, much for a software rasterizer. The rasterizer's queued work holds
// memory of its own (vertices, bins, the textures it reads); a device that
// lets it fall behind by many frames holds scores of megabytes more at the
// end of a fade than at its start.
TEST_F(GLDevice, LongFadeHoldsNoMoreMemory)
{
    constexpr UINT w = 1280, h = 720;
    Open(w, h, D3DFMT_X8R8G8B8);
    sd::SetFrameTracking(dev, true);
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint32_t argb = 0x80000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y);
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &argb, 4);
            }
        tex->UnlockRect(0);
    }
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    auto quad = [&](float inset, D3DCOLOR c, bool textured) {
        dev->SetTexture(0, textured ? tex : nullptr);
        const float x0 = inset, y0 = inset, x1 = w - inset, y1 = h - inset;
        const Vertex v[4] = {{x0, y0, 0, 1, c, 0, 0}, {x1, y0, 0, 1, c, 1, 0}, {x1, y1, 0, 1, c, 1, 1}, {x0, y1, 0, 1, c, 0, 1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
    };
    auto frame = [&](int i) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int layer = 0; layer < 6; ++layer) quad(float(layer), 0xFFFFFFFF, true);
        quad(0, D3DCOLOR(i % 255) << 24, false);  // the fade: every frame changes every pixel
        ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    for (int i = 0; i < 20; ++i) frame(i);
    const size_t start = heap_in_use();
    size_t most = start;
    for (int i = 20; i < 140; ++i) {
        frame(i);
        most = std::max(most, heap_in_use());
    }
    EXPECT_LT(most - start, size_t(8) << 20) << "the heap grew from " << (start >> 20) << " MB to " << (most >> 20)
                                              << " MB over 120 frames of a fade";
    tex->Release();
}

TEST_F(GLDevice, AnAbandonedFrameIsNeverDrawn)
{
    // A frame drawn after the last Present and abandoned (the program is
    // ending) is not drawn when a picture it reads is released: the back
    // buffer keeps the shown picture, and the next frame is drawn whole.
    constexpr UINT w = 64, h = 32;
    Open(w, h, D3DFMT_X8R8G8B8);
    sd::SetFrameTracking(dev, true);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t green = 0xFF00FF00u;
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &green, 4);
        }
    tex->UnlockRect(0);
    auto screen = [&](D3DCOLOR clear, IDirect3DTexture9* picture) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
        if (!picture) return;
        dev->SetTexture(0, picture);
        const float r = w - 0.5f, b = h - 0.5f;
        const Vertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {r, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                             {r, b, 0, 1, 0xFFFFFFFF, 1, 1}, {-0.5f, b, 0, 1, 0xFFFFFFFF, 0, 1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
        dev->SetTexture(0, nullptr);
    };
    const std::vector<uint32_t> red(size_t(w) * h, 0xFF0000u), blue(size_t(w) * h, 0x0000FFu);
    screen(0xFFFF0000, nullptr);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    screen(0xFF0000FF, tex);
    sd::AbandonFrame(dev);
    EXPECT_EQ(tex->Release(), 0u);
    EXPECT_EQ(BackBufferWords(dev, w, h, 0xFFFFFFu), red);
    std::vector<uint32_t> front;
    UINT fw = 0, fh = 0;
    ASSERT_TRUE(sd::ReadFrontImage(dev, front, fw, fh));
    for (uint32_t& v : front) v &= 0xFFFFFFu;
    EXPECT_EQ(front, red);
    screen(0xFF0000FF, nullptr);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(BackBufferWords(dev, w, h, 0xFFFFFFu), blue);
}

namespace {

// A virtual screen of 128 x 72 drawn at the back buffer's top left, copied
// out of the 192 x 108 back buffer into a kept target of 256 x 128 and
// drawn back over the whole back buffer half as large again, as the scaled
// presentation does.
class Presentation {
public:
    static constexpr UINT kBackW = 192, kBackH = 108, kCopyW = 256, kCopyH = 128;
    Presentation(IDirect3DDevice9* d, const std::string& effectText) : dev(d), scene(d, kBackW, kBackH)
    {
        EXPECT_EQ(dev->CreateTexture(kCopyW, kCopyH, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &copy,
                                     nullptr),
                  D3D_OK);
        ID3DXBuffer* errors = nullptr;
        EXPECT_EQ(D3DXCreateEffect(dev, effectText.data(), static_cast<UINT>(effectText.size()), nullptr, nullptr, 0,
                                   nullptr, &fx, &errors),
                  D3D_OK);
        if (errors) errors->Release();
    }
    ~Presentation()
    {
        if (fx) fx->Release();
        if (copy) copy->Release();
    }
    // The frame: the virtual screen with a red quad at x, the copy, and the
    // stretch (bicubic: through the effect, sampled over `size` texels).
    void Frame(float x, bool bicubic, float size = kCopyW)
    {
        Picture(x);
        Stretch(bicubic, size);
    }
    // The frame with the stretch filtered and dimmed as under a black fade
    // of alpha `dim`: the copy times one minus that alpha, blind to what is
    // under it. `leaky`: as two triangles that share an edge instead of a
    // diagonal, which leaves part of the screen to what is under them.
    // `bicubic`: the stretch through the effect, dimmed by a grey blend
    // factor, which is left set for the next frame's draws (as the game
    // leaves it).
    void Dimmed(float x, uint8_t dim, bool leaky = false, bool bicubic = false)
    {
        Picture(x);
        if (bicubic) {
            dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
            dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
            dev->SetRenderState(D3DRS_BLENDFACTOR, 0xFF000000u | (255u - dim) * 0x010101u);
            Stretch(true, kCopyW);
            scene.Blend(false);
            return;
        }
        const float right = kCopyW * 1.5f, bottom = kCopyH * 1.5f;
        const D3DCOLOR c = D3DCOLOR(dim) << 24 | 0xFFFFFF;
        dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev->SetFVF(kFvf);
        dev->SetTexture(0, copy);
        const Vertex tl{0, 0, 0, 1, c, 0, 0}, tr{right, 0, 0, 1, c, 1, 0}, br{right, bottom, 0, 1, c, 1, 1},
            bl{0, bottom, 0, 1, c, 0, 1};
        const Vertex whole[6] = {tl, tr, br, tl, br, bl};
        const Vertex leak[6] = {tl, tr, br, tr, br, bl};
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, leaky ? leak : whole, sizeof(Vertex)), D3D_OK);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        scene.Blend(false);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
    // The virtual screen alone (a fade's end), and under full black: an
    // opaque black quad over the whole back buffer.
    void Plain(float x) { Picture(x, false); }
    void Black(float x)
    {
        Picture(x, false);
        scene.Quad(0, 0, kBackW, kBackH, 0xFF000000);
    }
    // The virtual screen and its copy.
    void Picture(float x, bool copied = true)
    {
        scene.Clear(0xFF000000);
        scene.Blend(false);
        scene.Quad(0, 0, 128, 72, 0xFF204060);
        scene.Quad(20, 20, 60, 50, 0xFFFFFFFF, true);
        scene.Quad(x, 8, x + 8, 16, 0xFFE02020);
        scene.Quad(x + 12, 22, x + 18, 28, 0xFF20E0E0);
        scene.Blend(true);
        scene.Quad(90, 30, 120, 60, 0x8020FF20);
        scene.Blend(false);
        if (!copied) return;
        IDirect3DSurface9* bb = nullptr;
        IDirect3DSurface9* target = nullptr;
        dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
        copy->GetSurfaceLevel(0, &target);
        const RECT all{0, 0, static_cast<LONG>(kBackW), static_cast<LONG>(kBackH)};
        EXPECT_EQ(dev->StretchRect(bb, &all, target, &all, D3DTEXF_NONE), D3D_OK);
        target->Release();
        bb->Release();
    }
    void Stretch(bool bicubic, float size)
    {
        const float right = kCopyW * 1.5f, bottom = kCopyH * 1.5f;
        if (!bicubic) {
            // Half through, so that what lies under the stretch shows.
            constexpr D3DCOLOR half = 0x80FFFFFF;
            dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            scene.Blend(true);
            dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            dev->SetFVF(kFvf);
            dev->SetTexture(0, copy);
            const Vertex v[4] = {{0, 0, 0, 1, half, 0, 0}, {right, 0, 0, 1, half, 1, 0},
                                 {right, bottom, 0, 1, half, 1, 1}, {0, bottom, 0, 1, half, 0, 1}};
            EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
            scene.Blend(false);
            dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            return;
        }
        struct BicVertex {
            float x, y, z, rhw;
            float uv[8][2];
        };
        const D3DXVECTOR4 vsize(size, kCopyH, 0, 0), step(2.0f / size, 0, 0, 0);
        fx->SetVector("vSize", &vsize);
        fx->SetVector("d2u", &step);
        const float fw = kCopyW, fh = kCopyH;
        const float px[4] = {0, right, right, 0}, py[4] = {0, 0, bottom, bottom};
        const float bu[4] = {0, 1, 1, 0}, bv[4] = {0, 0, 1, 1};
        const float dv[4] = {-1.5f / fh, -0.5f / fh, 0.5f / fh, 1.5f / fh};
        BicVertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = {px[i], py[i], 0, 1, {}};
            for (int pair = 0; pair < 8; ++pair) {
                v[i].uv[pair][0] = bu[i] + (pair < 4 ? -1.5f / fw : -0.5f / fw);
                v[i].uv[pair][1] = bv[i] + dv[pair & 3];
            }
        }
        dev->SetTexture(0, copy);
        dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX8);
        UINT passes = 0;
        fx->SetTechnique(fx->GetTechniqueByName("TShader"));
        fx->Begin(&passes, 0);
        fx->BeginPass(0);
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(BicVertex)), D3D_OK);
        fx->EndPass();
        fx->End();
    }
    // The kept copy written by other means between frames.
    void Spoil()
    {
        IDirect3DSurface9* target = nullptr;
        copy->GetSurfaceLevel(0, &target);
        const RECT corner{0, 0, 16, 16};
        EXPECT_EQ(dev->ColorFill(target, &corner, 0xFFFF00FF), D3D_OK);
        target->Release();
    }

    IDirect3DDevice9* dev;
    Scene scene;
    IDirect3DTexture9* copy = nullptr;
    ID3DXEffect* fx = nullptr;
};

}  // namespace

TEST_F(GLDevice, ScaledPresentationSkipsUnchangedFramesAndDrawsAroundChanges)
{
    std::ifstream in(std::string(TAV_SOURCE_DIR) + "/resources/DID_BIC_FX.fx", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    IDirect3DDevice9* whole = OpenBesideWhole(Presentation::kBackW, Presentation::kBackH);
    ASSERT_NE(whole, nullptr);
    struct Step {
        const char* what;
        float x;        // the moving quad
        bool bicubic;
        float size;     // the effect's sampling width
        bool spoil;     // the kept copy written between frames
        bool skipped;
        int64_t most;   // the most pixels drawn again (0: any number)
    };
    const int64_t screen = int64_t(Presentation::kBackW) * Presentation::kBackH;
    const Step steps[] = {
        {"the first frame", 10, true, 256, false, false, 0},
        {"the same frame", 10, true, 256, false, true, 0},
        {"a quad moves", 14, true, 256, false, false, screen / 4},
        {"the same frame", 14, true, 256, false, true, 0},
        {"the effect samples another width", 14, true, 300, false, false, 0},
        {"and the width it had", 14, true, 256, false, false, 0},
        {"the copy written between frames", 14, true, 256, true, false, 0},
        {"the quad moves after that", 30, true, 256, false, false, screen / 4},
        {"filtered instead", 30, false, 256, false, false, 0},
        {"filtered, the same frame", 30, false, 256, false, true, 0},
        {"filtered, a quad moves", 34, false, 256, false, false, screen / 4},
    };
    {
        Presentation tracked(dev, text.str()), reference(whole, text.str());
        for (const Step& step : steps) {
            if (step.spoil) {
                tracked.Spoil();
                reference.Spoil();
            }
            const uint64_t before = sd::UnchangedFrames(dev);
            tracked.Frame(step.x, step.bicubic, step.size);
            reference.Frame(step.x, step.bicubic, step.size);
            ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(whole->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            EXPECT_EQ(tracked.scene.Front(), reference.scene.Front()) << step.what;
            EXPECT_EQ(sd::UnchangedFrames(dev) - before, step.skipped ? 1u : 0u) << step.what;
            if (step.most) {
                EXPECT_GT(sd::ChangedPixels(dev), 0) << step.what;
                EXPECT_LT(sd::ChangedPixels(dev), step.most) << step.what;
            }
        }
    }
    EXPECT_EQ(whole->Release(), 0u);
}

// A stretch that paints over the whole screen without reading it (as the
// scaled presentation draws under a fade): the picture before the copy is
// drawn again only where it changed, and every picture is the one drawn
// whole. Two triangles that do not make the rectangle are no such cover.
// The bicubic stretch dims by a blend factor it leaves set: the draws of the
// next frame's picture, which no blend factor reaches, are the same draws.
TEST_F(GLDevice, AStretchThatCoversTheScreenLeavesThePictureUnderItUndrawn)
{
    IDirect3DDevice9* whole = OpenBesideWhole(Presentation::kBackW, Presentation::kBackH);
    ASSERT_NE(whole, nullptr);
    struct Step {
        const char* what;
        float x;
        uint8_t dim;
        bool leaky, bicubic;
        int64_t least, most;  // pixels drawn before the copy (-1: the frame drawn whole)
    };
    const int64_t screen = int64_t(Presentation::kBackW) * Presentation::kBackH;
    const Step steps[] = {
        {"the first frame", 10, 0, false, false, -1, -1},
        {"the fade goes on", 10, 60, false, false, 0, screen / 16},
        {"and on, a quad moves", 14, 120, false, false, 1, screen / 4},
        {"the same picture again", 14, 200, false, false, 0, screen / 16},
        {"two triangles with a gap", 14, 210, true, false, screen / 2, screen},
        {"the rectangle again", 14, 220, false, false, 0, screen / 16},
        {"bicubic, the fade goes on", 14, 100, false, true, 0, screen},
        {"bicubic, the fade goes on again", 14, 140, false, true, 0, screen / 16},
        {"bicubic, and on, a quad moves", 18, 180, false, true, 1, screen / 4},
        {"bicubic, the same picture, the fade's end", 18, 255, false, true, 0, screen / 16},
    };
    {
        std::ifstream in(std::string(TAV_SOURCE_DIR) + "/resources/DID_BIC_FX.fx", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Presentation tracked(dev, text.str()), reference(whole, text.str());
        for (const Step& step : steps) {
            tracked.Dimmed(step.x, step.dim, step.leaky, step.bicubic);
            reference.Dimmed(step.x, step.dim, step.leaky, step.bicubic);
            ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(whole->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            EXPECT_EQ(tracked.scene.Front(), reference.scene.Front()) << step.what;
            const int64_t drawn = sd::PixelsBeforeCopy(dev);
            EXPECT_GE(drawn, step.least) << step.what;
            EXPECT_LE(drawn, step.most) << step.what;
        }
    }
    EXPECT_EQ(whole->Release(), 0u);
}

// A fade's first frame, whose copy the last frame did not make, draws
// nothing again before the copy where the picture under it stands; its end,
// the picture under the copy shown again, is the copy copied back; a black
// frame after a copy draws only the black. A changed picture, or a copy
// written between frames, is drawn as before. Every picture is the one
// drawn whole.
TEST_F(GLDevice, AFadesFirstAndLastFramesTakeThePictureTheyFollow)
{
    IDirect3DDevice9* whole = OpenBesideWhole(Presentation::kBackW, Presentation::kBackH);
    ASSERT_NE(whole, nullptr);
    enum Kind { kPlain, kDimmed, kBlack };
    struct Step {
        const char* what;
        Kind kind;
        float x;
        uint8_t dim;
        bool spoil;
        int64_t before;  // the most pixels drawn before the copy (-1: none, or the frame drawn whole)
        int64_t drawn;   // the most pixels drawn in changed boxes (-1: the frame drawn whole)
    };
    const int64_t screen = int64_t(Presentation::kBackW) * Presentation::kBackH;
    // The dimmed copy paints over all but the back buffer's top row and
    // left column, which are drawn before the copy.
    const int64_t edges = Presentation::kBackW + Presentation::kBackH;
    const Step steps[] = {
        {"the picture", kPlain, 10, 0, false, -1, -1},
        {"a fade's first frame", kDimmed, 10, 40, false, edges, screen / 8},
        {"the fade goes on", kDimmed, 10, 120, false, edges, screen / 8},
        {"the fade's end", kPlain, 10, 0, false, -1, 0},
        {"a fade's first frame over a moved quad", kDimmed, 14, 40, false, screen / 4, screen / 4},
        {"the fade's end over a changed picture", kPlain, 30, 0, false, -1, -1},
        {"a fade again", kDimmed, 30, 40, false, edges, screen / 8},
        {"black after it", kBlack, 30, 0, false, -1, screen + screen / 8},
        {"a fade over black", kDimmed, 30, 40, false, -1, -1},
        {"the fade's end after its copy was written", kPlain, 30, 0, true, -1, -1},
    };
    {
        std::ifstream in(std::string(TAV_SOURCE_DIR) + "/resources/DID_BIC_FX.fx", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Presentation tracked(dev, text.str()), reference(whole, text.str());
        for (const Step& step : steps) {
            for (Presentation* p : {&tracked, &reference}) {
                if (step.spoil) p->Spoil();
                if (step.kind == kPlain) p->Plain(step.x);
                else if (step.kind == kBlack) p->Black(step.x);
                else p->Dimmed(step.x, step.dim);
            }
            const uint64_t drawnBefore = sd::PixelsDrawnInBoxes(dev);
            ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(whole->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            EXPECT_EQ(tracked.scene.Front(), reference.scene.Front()) << step.what;
            if (step.before < 0) {
                EXPECT_EQ(sd::PixelsBeforeCopy(dev), -1) << step.what;
            } else {
                EXPECT_GE(sd::PixelsBeforeCopy(dev), 0) << step.what;
                EXPECT_LE(sd::PixelsBeforeCopy(dev), step.before) << step.what;
            }
            if (step.drawn < 0) {
                EXPECT_EQ(sd::ChangedPixels(dev), -1) << step.what;
            } else {
                EXPECT_GE(sd::ChangedPixels(dev), 0) << step.what;
                EXPECT_LE(int64_t(sd::PixelsDrawnInBoxes(dev) - drawnBefore), step.drawn) << step.what;
            }
        }
    }
    EXPECT_EQ(whole->Release(), 0u);
}

// An opaque picture drawn texel for pixel (nearest, blended by its alpha)
// over the whole screen: in a changed box, or in a frame drawn whole, what
// lies under it is not drawn. A picture with one clear texel, or one drawn half a texel off
// beside clear texels it might then read, is no such cover; every picture
// is the one drawn whole.
TEST_F(GLDevice, AnOpaquePictureOverTheScreenLeavesWhatIsUnderItUndrawn)
{
    IDirect3DDevice9* whole = OpenBesideWhole(kW, kH);
    ASSERT_NE(whole, nullptr);
    struct Step {
        const char* what;
        float x;       // the quad under the picture
        bool hole;     // a clear texel of the picture over the quad
        float shift;   // the picture's texels moved by this much of a texel
        bool covered;  // the quad is left undrawn
    };
    const Step steps[] = {
        {"the first frame, drawn whole", 10, false, 0, true},
        {"the quad moves under the picture", 14, false, 0, true},
        {"a clear texel appears", 18, true, 0, false},
        {"the quad moves under the clear texel", 18.5f, true, 0, false},
        {"the picture whole again", 22, false, 0, true},
        {"the quad moves under it", 24, false, 0, true},
        {"half a texel off", 26, false, 0.5f, false},
    };
    {
        Scene tracked(dev), reference(whole);
        Scene* scenes[2] = {&tracked, &reference};
        IDirect3DTexture9* pictures[2] = {};
        for (int k = 0; k < 2; ++k)
            ASSERT_EQ(scenes[k]->dev->CreateTexture(128, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pictures[k], nullptr),
                      D3D_OK);
        // The picture reaches 4 pixels past each edge of the screen, so that
        // it covers any changed box.
        int hole = -2;  // the column of the clear texel as written (-1: none)
        for (const Step& step : steps) {
            const uint64_t before = sd::CommandsUnderCovers(dev);
            const int want = step.hole ? int(step.x) + 6 : -1;
            for (int k = 0; k < 2; ++k) {
                Scene& scene = *scenes[k];
                IDirect3DDevice9* d = scene.dev;
                D3DLOCKED_RECT lr;
                if (want != hole) {
                    ASSERT_EQ(pictures[k]->LockRect(0, &lr, nullptr, 0), D3D_OK);
                    for (int y = 0; y < 64; ++y)
                        for (int x = 0; x < 128; ++x) {
                            // Clear at the hole, and from column 80 on (past the
                            // 72 the picture shows, as the device keeps alpha in
                            // blocks of 16 texels).
                            const bool clear = (x == want && y == 14) || x >= 80;
                            const uint32_t argb = clear ? 0u : 0xFF000000u | uint32_t(x * 2 << 8 | y * 4);
                            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &argb, 4);
                        }
                    pictures[k]->UnlockRect(0);
                }
                scene.Clear(0xFF000000);
                scene.Blend(false);
                scene.Quad(step.x, 8, step.x + 6, 14, 0xFFE02020);
                scene.Blend(true);
                d->SetTexture(0, pictures[k]);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                const float u0 = step.shift / 128.0f, u1 = (kW + 8 + step.shift) / 128.0f, v1 = float(kH + 8) / 64.0f;
                const float x0 = -4.5f, y0 = -4.5f, x1 = kW + 3.5f, y1 = kH + 3.5f;
                const Vertex v[4] = {{x0, y0, 0, 1, 0xFFFFFFFF, u0, 0},
                                     {x1, y0, 0, 1, 0xFFFFFFFF, u1, 0},
                                     {x1, y1, 0, 1, 0xFFFFFFFF, u1, v1},
                                     {x0, y1, 0, 1, 0xFFFFFFFF, u0, v1}};
                d->SetFVF(kFvf);
                EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                scene.Blend(false);
                scene.Quad(40, 30, 50, 40, 0xFF2020E0);
                ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            }
            hole = want;
            EXPECT_EQ(tracked.Front(), reference.Front()) << step.what;
            EXPECT_EQ(sd::CommandsUnderCovers(dev) > before, step.covered) << step.what;
        }
        for (IDirect3DTexture9* p : pictures) p->Release();
    }
    EXPECT_EQ(whole->Release(), 0u);
}

// A picture mixed in one pass over an opaque picture under it (stage 1
// BLENDCURRENTALPHA, the alpha that of the picture under) covers what is
// under it as that picture would; with a clear texel in the picture under it
// covers nothing. Every picture is the one drawn whole.
TEST_F(GLDevice, APictureMixedOverAnOpaqueOneCoversWhatIsUnderBoth)
{
    IDirect3DDevice9* whole = OpenBesideWhole(kW, kH);
    ASSERT_NE(whole, nullptr);
    struct Step {
        const char* what;
        float x;       // the quad under both pictures
        bool hole;     // a clear texel of the picture under, over the quad
        bool covered;  // the quad is left undrawn
    };
    const Step steps[] = {
        {"the first frame, drawn whole", 10, false, true},
        {"the quad moves under the pictures", 14, false, true},
        {"a clear texel appears", 18, true, false},
    };
    struct TwoSets {
        float x, y, z, rhw;
        D3DCOLOR diffuse;
        float u0, v0, u1, v1;
    };
    {
        Scene tracked(dev), reference(whole);
        Scene* scenes[2] = {&tracked, &reference};
        IDirect3DTexture9* pictures[2] = {};
        for (int k = 0; k < 2; ++k)
            ASSERT_EQ(scenes[k]->dev->CreateTexture(128, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pictures[k], nullptr),
                      D3D_OK);
        for (const Step& step : steps) {
            const uint64_t before = sd::CommandsUnderCovers(dev);
            for (int k = 0; k < 2; ++k) {
                Scene& scene = *scenes[k];
                IDirect3DDevice9* d = scene.dev;
                D3DLOCKED_RECT lr;
                ASSERT_EQ(pictures[k]->LockRect(0, &lr, nullptr, 0), D3D_OK);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 128; ++x) {
                        const bool clear = (step.hole && x == int(step.x) + 6 && y == 14) || x >= 80;
                        const uint32_t argb = clear ? 0u : 0xFF000000u | uint32_t(x * 2 << 8 | y * 4);
                        std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &argb, 4);
                    }
                pictures[k]->UnlockRect(0);
                scene.Clear(0xFF000000);
                scene.Blend(false);
                scene.Quad(step.x, 8, step.x + 6, 14, 0xFFE02020);
                scene.Blend(true);
                // The picture over: the small texture of the scene in a
                // colour of alpha 0x60; the picture under reaches 4 pixels
                // past each edge of the screen.
                d->SetTexture(0, scene.tex);
                d->SetTexture(1, pictures[k]);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
                d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
                d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
                d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
                d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
                const float u1 = (kW + 8) / 128.0f, v1 = float(kH + 8) / 64.0f;
                const float x0 = -4.5f, y0 = -4.5f, x1 = kW + 3.5f, y1 = kH + 3.5f;
                const D3DCOLOR c = 0x60FFC080;
                const TwoSets v[4] = {{x0, y0, 0, 1, c, 0, 0, 0, 0},
                                      {x1, y0, 0, 1, c, 1, 0, u1, 0},
                                      {x1, y1, 0, 1, c, 1, 1, u1, v1},
                                      {x0, y1, 0, 1, c, 0, 1, 0, v1}};
                d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
                EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TwoSets)), D3D_OK);
                d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
                d->SetTexture(1, nullptr);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                scene.Blend(false);
                ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            }
            EXPECT_EQ(tracked.Front(), reference.Front()) << step.what;
            EXPECT_EQ(sd::CommandsUnderCovers(dev) > before, step.covered) << step.what;
        }
        for (IDirect3DTexture9* p : pictures) p->Release();
    }
    EXPECT_EQ(whole->Release(), 0u);
}

// A frame drawn whole (the first): what a later draw paints over all of the
// screen is left undrawn, but not what a copy of the back buffer between
// the two takes (the copy, drawn at the top left after the cover, shows it).
TEST_F(GLDevice, AFrameDrawnWholeLeavesUndrawnOnlyWhatNoCopyTakesUnderACover)
{
    IDirect3DDevice9* whole = OpenBesideWhole(kW, kH);
    ASSERT_NE(whole, nullptr);
    {
        Scene tracked(dev), reference(whole);
        IDirect3DTexture9* copies[2] = {};
        const uint64_t before = sd::CommandsUnderCovers(dev);
        for (int k = 0; k < 2; ++k) {
            Scene& scene = k ? reference : tracked;
            IDirect3DDevice9* d = scene.dev;
            ASSERT_EQ(d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &copies[k],
                                       nullptr),
                      D3D_OK);
            scene.Clear(0xFF000000);
            scene.Blend(false);
            scene.Quad(10, 8, 16, 14, 0xFFE02020);
            IDirect3DSurface9* bb = nullptr;
            IDirect3DSurface9* target = nullptr;
            d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
            copies[k]->GetSurfaceLevel(0, &target);
            const RECT all{0, 0, LONG{kW}, LONG{kH}};
            EXPECT_EQ(d->StretchRect(bb, &all, target, &all, D3DTEXF_NONE), D3D_OK);
            target->Release();
            bb->Release();
            scene.Quad(40, 30, 50, 40, 0xFF20E020);  // under the cover, taken by no copy
            scene.Quad(-1, -1, kW + 1, kH + 1, 0xFF2040C0);
            d->SetFVF(kFvf);
            d->SetTexture(0, copies[k]);
            const float u = 32.0f / 64, v = 24.0f / 64;
            const Vertex q[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                 {32, 0, 0, 1, 0xFFFFFFFF, u, 0},
                                 {32, 24, 0, 1, 0xFFFFFFFF, u, v},
                                 {0, 24, 0, 1, 0xFFFFFFFF, 0, v}};
            EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(Vertex)), D3D_OK);
            d->SetTexture(0, nullptr);
            ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
        const std::vector<uint32_t> front = tracked.Front();
        EXPECT_EQ(front, reference.Front());
        EXPECT_EQ(front[size_t(10) * kW + 12] & 0xFFFFFFu, 0xE02020u);  // the red quad, through the copy
        EXPECT_EQ(sd::CommandsUnderCovers(dev) - before, 1u);
        for (IDirect3DTexture9* c : copies) c->Release();
    }
    EXPECT_EQ(whole->Release(), 0u);
}

// A window (an opaque picture at the top left of a larger canvas, drawn
// texel for pixel) over part of a changed box: the part it paints over is
// drawn from the window on, the rest of the box around it as before, so a
// translucent bar moving under the window costs less than twice the box.
// The window's edges fall inside the blocks the device keeps alpha in. A
// window with one half-clear texel is weighed by its opaque parts alone (not
// counted here). Every picture is the one drawn whole.
TEST_F(GLDevice, AWindowOverPartOfAChangeLeavesWhatIsUnderItUndrawn)
{
    constexpr UINT w = 320, h = 240;
    constexpr int kCw = 512, kCh = 256, kPw = 200, kPh = 120;
    IDirect3DDevice9* whole = OpenBesideWhole(w, h);
    ASSERT_NE(whole, nullptr);
    struct Step {
        const char* what;
        float bar;  // the bar's top
        bool hole;  // a half-clear texel in the window
        int cut;    // the window's part of the box is drawn from the window on (1), not (-1); 0: not weighed
    };
    const Step steps[] = {
        {"the first frame", 100, false, 0},
        {"the bar moves under the window", 104, false, 1},
        {"a texel of the window half clear", 108, true, 0},
        {"the bar moves under the half-clear window", 112, true, 0},
        {"the window whole again", 116, false, 0},
        {"the bar moves again", 120, false, 1},
    };
    {
        Scene tracked(dev, w, h), reference(whole, w, h);
        Scene* scenes[2] = {&tracked, &reference};
        IDirect3DTexture9* windows[2][2] = {};  // [scene][hole]
        for (int k = 0; k < 2; ++k)
            for (int hole = 0; hole < 2; ++hole) {
                std::vector<uint32_t> canvas(size_t(kCw) * kCh, 0);
                for (int y = 0; y < kPh; ++y)
                    for (int x = 0; x < kPw; ++x)
                        canvas[size_t(y) * kCw + x] = (hole && x == 150 && y == 60 ? 0x80000000u : 0xFF000000u) |
                                                      uint32_t(x << 16 | y << 8 | 0x40);
                IDirect3DTexture9*& t = windows[k][hole];
                ASSERT_EQ(scenes[k]->dev->CreateTexture(kCw, kCh, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
                D3DLOCKED_RECT lr;
                ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
                for (int y = 0; y < kCh; ++y)
                    std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &canvas[size_t(y) * kCw], kCw * 4);
                t->UnlockRect(0);
            }
        for (const Step& step : steps) {
            const uint64_t before = sd::PixelsDrawnInBoxes(dev);
            for (int k = 0; k < 2; ++k) {
                Scene& scene = *scenes[k];
                IDirect3DDevice9* d = scene.dev;
                scene.Clear(0xFF000000);
                scene.Blend(false);
                scene.Quad(0, 0, float(w), float(h), 0xFF203040);
                scene.Blend(true);
                scene.Quad(0, step.bar, float(w), step.bar + 60, 0x80C0A020);
                d->SetTexture(0, windows[k][step.hole]);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
                d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
                const float x0 = 59.5f, y0 = 79.5f, x1 = x0 + kPw, y1 = y0 + kPh, u1 = float(kPw) / kCw, v1 = float(kPh) / kCh;
                const Vertex v[4] = {{x0, y0, 0, 1, 0xFFFFFFFF, 0, 0},
                                     {x1, y0, 0, 1, 0xFFFFFFFF, u1, 0},
                                     {x1, y1, 0, 1, 0xFFFFFFFF, u1, v1},
                                     {x0, y1, 0, 1, 0xFFFFFFFF, 0, v1}};
                d->SetFVF(kFvf);
                EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                scene.Blend(false);
                ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            }
            EXPECT_EQ(tracked.Front(), reference.Front()) << step.what;
            if (!step.cut)
                continue;
            const double changed = double(sd::ChangedPixels(dev));
            const double drawn = double(sd::PixelsDrawnInBoxes(dev) - before);
            ASSERT_GT(changed, 0) << step.what;
            // The ground, the bar and the window over the whole box cost
            // over two and a half times the box.
            if (step.cut > 0)
                EXPECT_LT(drawn, 2.0 * changed) << step.what << ": " << drawn << " pixels drawn, " << changed << " changed";
            else
                EXPECT_GT(drawn, 2.5 * changed) << step.what << ": " << drawn << " pixels drawn, " << changed << " changed";
        }
        for (auto& pair : windows)
            for (IDirect3DTexture9* t : pair) t->Release();
    }
    EXPECT_EQ(whole->Release(), 0u);
}

// A picture blended over the screen changes only where its texels are not
// clear: when it changes, the changed box is the part of its quad that can
// read the picture's ink, not the whole quad. The ink: a picture of 40 x 30
// at the top left of a clear canvas (kept as its box), or text drawn into a
// cleared render target in one place. Drawn texel for pixel, stretched
// twice (filtered) or tiled (where wrapping repeats the ink over the whole
// quad, which all counts). Every picture is the one drawn whole.
TEST_F(GLDevice, APictureChangesOnlyWhereItsTexelsAreNotClear)
{
    constexpr UINT w = 320, h = 240;
    constexpr int kCw = 256, kCh = 128;
    IDirect3DDevice9* whole = OpenBesideWhole(w, h);
    ASSERT_NE(whole, nullptr);
    struct Case {
        const char* what;
        bool target;      // text drawn into a render target, else a picture in a corner of its canvas
        float scale;      // pixels a texel
        float tiles;      // the texture's coordinates run from 0 to this
        int64_t most;     // the changed pixels at most
        int64_t least;    // and at least
    };
    const Case cases[] = {
        {"a picture, texel for pixel", false, 1, 1, 50 * 40, 40 * 30},
        {"a picture, stretched and filtered", false, 2, 1, 94 * 74, 80 * 60},
        {"a picture, tiled", false, 1, 2, w * h, 250 * 200},
        // Where a target was drawn is known in blocks of 16 texels.
        {"text in a target, texel for pixel", true, 1, 1, 56 * 56, 40 * 30},
    };
    for (const Case& c : cases) {
        Scene tracked(dev, w, h), reference(whole, w, h);
        Scene* scenes[2] = {&tracked, &reference};
        IDirect3DTexture9* pictures[2][2] = {};  // [scene][frame]
        for (int k = 0; k < 2; ++k)
            for (int f = 0; f < 2; ++f) {
                IDirect3DDevice9* d = scenes[k]->dev;
                IDirect3DTexture9*& t = pictures[k][f];
                if (!c.target) {
                    ASSERT_EQ(d->CreateTexture(kCw, kCh, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
                    D3DLOCKED_RECT lr;
                    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
                    for (int y = 0; y < kCh; ++y)
                        for (int x = 0; x < kCw; ++x) {
                            const uint32_t argb = x < 40 && y < 30 ? 0xC0000000u | uint32_t(x * 6 << 16 | y * 8 << 8 | f * 200) : 0u;
                            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &argb, 4);
                        }
                    t->UnlockRect(0);
                    continue;
                }
                ASSERT_EQ(d->CreateTexture(kCw, kCh, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr),
                          D3D_OK);
                IDirect3DSurface9 *level = nullptr, *bb = nullptr;
                t->GetSurfaceLevel(0, &level);
                d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
                ASSERT_EQ(d->ColorFill(level, nullptr, 0), D3D_OK);
                d->SetRenderTarget(0, level);
                scenes[k]->Blend(false);
                scenes[k]->Quad(0, 0, 40, 30, f ? 0xFF20C0E0 : 0xFFE0C020);  // the "text"
                d->SetRenderTarget(0, bb);
                bb->Release();
                level->Release();
            }
        for (int f = 0; f < 2; ++f) {
            for (int k = 0; k < 2; ++k) {
                Scene& scene = *scenes[k];
                IDirect3DDevice9* d = scene.dev;
                const DWORD filter = c.scale == 1 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
                d->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
                d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
                scene.Clear(0xFF000000);
                scene.Blend(false);
                scene.Quad(0, 0, float(w), float(h), 0xFF406080);
                scene.Blend(true);
                d->SetTexture(0, pictures[k][f]);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                const float x0 = 29.5f, y0 = 19.5f, x1 = x0 + kCw * c.scale * c.tiles, y1 = y0 + kCh * c.scale * c.tiles;
                const Vertex v[4] = {{x0, y0, 0, 1, 0xFFFFFFFF, 0, 0},
                                     {x1, y0, 0, 1, 0xFFFFFFFF, c.tiles, 0},
                                     {x1, y1, 0, 1, 0xFFFFFFFF, c.tiles, c.tiles},
                                     {x0, y1, 0, 1, 0xFFFFFFFF, 0, c.tiles}};
                d->SetFVF(kFvf);
                EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                d->SetTexture(0, nullptr);
                scene.Blend(false);
                ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            }
            const std::vector<uint32_t> a = tracked.Front(), b = reference.Front();
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i] && differ++ == 0) first = i;
            EXPECT_EQ(differ, 0u) << c.what << ", frame " << f << ": first at " << first % w << "," << first / w
                                  << std::hex << " drawn " << a[first] << ", whole " << b[first];
        }
        EXPECT_LE(sd::ChangedPixels(dev), c.most) << c.what;
        EXPECT_GE(sd::ChangedPixels(dev), c.least) << c.what;
        for (auto& pair : pictures)
            for (IDirect3DTexture9* t : pair) t->Release();
    }
    EXPECT_EQ(whole->Release(), 0u);
}
