// Pictures that sit at the top left of a canvas of powers of two, zero
// around them, keep only their box on the GPU (OpenGL back end). Every draw
// must give exactly the pixels the whole texture gives, whatever its
// filter, addressing, coordinates (tiled, negative, skewed, perspective)
// and the way the picture is stored (colour, grey, white).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "d3dx9tex.h"

#include "shim/gl_device.h"

namespace {

constexpr int kBoxScreenW = 256, kBoxScreenH = 192;
constexpr int kCanvasW = 256, kCanvasH = 128, kPictureW = 90, kPictureH = 40;
constexpr size_t kBoxTexels = size_t(kPictureW + 2) * (kPictureH + 2);
constexpr size_t kWholeTexels = size_t(kCanvasW) * kCanvasH;

struct BoxDraw {
    const char* name;
    DWORD filter, addressU, addressV;
    float x[4], y[4], rhw[4];  // corners, clockwise from the top left
    float u0, v0, u1, v1;
};

constexpr float kFlat[4] = {1, 1, 1, 1};
// The draws, in order; the last makes the texture whole.
const BoxDraw kBoxDraws[] = {
    {"one to one", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {-0.5f, 89.5f, 89.5f, -0.5f},
     {-0.5f, -0.5f, 39.5f, 39.5f}, {1, 1, 1, 1}, 0, 0, 90 / 256.0f, 40 / 128.0f},
    {"magnified over both ends", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {0, 250, 250, 0},
     {0, 0, 185, 185}, {1, 1, 1, 1}, -0.021f, -0.047f, 0.4031f, 0.3713f},
    {"tiled", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {0, 256, 256, 0}, {0, 0, 192, 192},
     {1, 1, 1, 1}, -1.3f, -0.7f, 2.2f, 1.9f},
    {"point, off the centres", D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {3.25f, 200.5f, 200.5f, 3.25f},
     {7.75f, 7.75f, 150.5f, 150.5f}, {1, 1, 1, 1}, 0.001f, -0.003f, 0.37f, 0.33f},
    {"point, tiled", D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {0, 256, 256, 0}, {0, 0, 192, 192},
     {1, 1, 1, 1}, -2.01f, 0.98f, 1.03f, 3.1f},
    {"clamped", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, {0, 256, 256, 0}, {0, 0, 192, 192},
     {1, 1, 1, 1}, -0.2f, -0.3f, 0.6f, 0.7f},
    {"clamped to the far edge", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, {0, 256, 256, 0},
     {0, 0, 192, 192}, {1, 1, 1, 1}, 0.1f, 0.05f, 1.4f, 1.3f},
    {"clamped across, wrapped down", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, {0, 256, 256, 0},
     {0, 0, 192, 192}, {1, 1, 1, 1}, -0.1f, -0.6f, 0.5f, 0.9f},
    {"point, clamped", D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, {0, 256, 256, 0}, {0, 0, 192, 192},
     {1, 1, 1, 1}, -0.05f, -0.1f, 0.4f, 0.45f},
    {"minified", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {10, 70, 70, 10}, {10, 10, 42, 42},
     {1, 1, 1, 1}, 0, 0, 1, 1},
    {"skewed", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {20.3f, 240.1f, 200.7f, 5.2f},
     {3.9f, 30.2f, 188.4f, 150.6f}, {1, 1, 1, 1}, -0.13f, -0.21f, 0.47f, 0.52f},
    {"perspective", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {60, 196, 250, 6}, {10, 10, 180, 180},
     {0.25f, 0.25f, 1, 1}, -0.4f, -0.2f, 0.9f, 0.8f},
    {"wrapped, all but reaching the seam", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {0, 256, 256, 0},
     {0, 0, 192, 192}, {1, 1, 1, 1}, -0.5f / 256, -0.5f / 128, 254.5f / 256, 126.5f / 128},
    {"wrapped, just over the seam", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {0, 256, 256, 0},
     {0, 0, 192, 192}, {1, 1, 1, 1}, -0.75f / 256, -0.75f / 128, 255.9f / 256, 127.9f / 128},
    {"magnified at the seam", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, {0, 256, 256, 0},
     {0, 0, 192, 192}, {1, 1, 1, 1}, 250.0f / 256, 0, 255.6f / 256, 0.3f},
    {"clamped, all but reaching the edge", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, {0, 256, 256, 0},
     {0, 0, 192, 192}, {1, 1, 1, 1}, 0.5f / 256, 0.5f / 128, 255.5f / 256, 127.5f / 128},
    {"mirrored: made whole", D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP, {0, 256, 256, 0},
     {0, 0, 192, 192}, {1, 1, 1, 1}, -0.6f, -0.3f, 0.7f, 0.9f},
};

class BoxDevice : public GLDevice {
protected:
    void TearDown() override
    {
        sd::SetTextureBoxes(true);
        GLDevice::TearDown();
    }
    IDirect3DTexture9* Canvas(const std::vector<uint32_t>& picture, int w, int h)
    {
        std::vector<uint32_t> canvas(size_t(kCanvasW) * kCanvasH, 0);
        for (int y = 0; y < h; ++y) std::memcpy(&canvas[size_t(y) * kCanvasW], &picture[size_t(y) * w], w * 4);
        return Texture(kCanvasW, kCanvasH, canvas.data());
    }
    void Draw(IDirect3DTexture9* t, const BoxDraw& d)
    {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF305070, 1, 0);
        dev->SetTexture(0, t);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetSamplerState(0, D3DSAMP_MINFILTER, d.filter);
        dev->SetSamplerState(0, D3DSAMP_MAGFILTER, d.filter);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSU, d.addressU);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSV, d.addressV);
        const float u[4] = {d.u0, d.u1, d.u1, d.u0}, v[4] = {d.v0, d.v0, d.v1, d.v1};
        Vertex q[4];
        for (int i = 0; i < 4; ++i) q[i] = {d.x[i], d.y[i], 0, d.rhw[i], 0xFFFFFFFF, u[i], v[i]};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(Vertex)), D3D_OK);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        dev->SetTexture(0, nullptr);
    }
    std::vector<uint32_t> Screen()
    {
        std::vector<uint32_t> out(size_t(kBoxScreenW) * kBoxScreenH);
        IDirect3DSurface9* bb = nullptr;
        dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < kBoxScreenH; ++y)
            std::memcpy(&out[size_t(y) * kBoxScreenW], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, kBoxScreenW * 4);
        bb->UnlockRect();
        bb->Release();
        return out;
    }
    // The texture's first level as locked (read back from the GPU).
    std::vector<uint32_t> Held(IDirect3DTexture9* t)
    {
        std::vector<uint32_t> out(kWholeTexels);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < kCanvasH; ++y)
            std::memcpy(&out[size_t(y) * kCanvasW], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, kCanvasW * 4);
        t->UnlockRect(0);
        return out;
    }
};

uint32_t g_box_seed = 7;
uint32_t box_random()
{
    g_box_seed = g_box_seed * 1103515245u + 12345u;
    return g_box_seed >> 8;
}

// A picture of w x h whose every texel is not zero, each of a colour (or a
// grey) of its own.
std::vector<uint32_t> box_picture(int w, int h, bool grey)
{
    std::vector<uint32_t> p(size_t(w) * h);
    for (uint32_t& texel : p) {
        const uint32_t r = box_random();
        const uint32_t colour = grey ? (r & 0xFF) * 0x010101u : (r & 0xFFFFFF);
        texel = ((r >> 16 & 0xFF) | 1) << 24 | colour;
    }
    return p;
}

}  // namespace

TEST_F(BoxDevice, BoxedPicturesDrawExactlyAsWholeOnes)
{
    Open(kBoxScreenW, kBoxScreenH, D3DFMT_X8R8G8B8);
    const struct Kind {
        const char* name;
        bool grey;
        size_t bytes;  // per texel on the GPU
    } kinds[] = {{"colour", false, 4}, {"grey", true, 2}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<uint32_t> picture = box_picture(kPictureW, kPictureH, kind.grey);
        std::vector<std::vector<uint32_t>> shots[2];
        for (int boxed = 0; boxed < 2; ++boxed) {
            sd::SetTextureBoxes(boxed != 0);
            IDirect3DTexture9* t = Canvas(picture, kPictureW, kPictureH);
            for (const BoxDraw& d : kBoxDraws) {
                Draw(t, d);
                shots[boxed].push_back(Screen());
                const bool whole = !boxed || d.addressU == D3DTADDRESS_MIRROR;
                EXPECT_EQ(sd::TextureGpuTexels(t), whole ? kWholeTexels : kBoxTexels) << d.name;
                // A box is stored as the whole picture would be; made whole, as RGBA.
                EXPECT_EQ(sd::TextureGpuTexelBytes(t), boxed && whole ? 4u : kind.bytes) << d.name;
            }
            t->Release();
        }
        for (size_t i = 0; i < std::size(kBoxDraws); ++i) {
            const std::vector<uint32_t>& whole = shots[0][i];
            const std::vector<uint32_t>& box = shots[1][i];
            size_t differ = 0, drawn = 0;
            for (size_t p = 0; p < whole.size(); ++p) {
                differ += whole[p] != box[p];
                drawn += (whole[p] & 0xFFFFFF) != 0x305070;
            }
            EXPECT_EQ(differ, 0u) << kBoxDraws[i].name;
            EXPECT_GT(drawn, 200u) << kBoxDraws[i].name;
        }
    }
}

// What keeps a picture whole, and what makes a box whole again: a lock
// reads the zero canvas around it back, drawing into it keeps what it held.
TEST_F(BoxDevice, BoxesAreKeptWhereTheyPayAndMadeWholeForOtherUses)
{
    Open(kBoxScreenW, kBoxScreenH, D3DFMT_X8R8G8B8);
    const struct Case {
        const char* name;
        int w, h;  // the picture at the top left of the canvas
        size_t texels;
    } cases[] = {
        {"a box", kPictureW, kPictureH, kBoxTexels},
        {"one zero column left", kCanvasW - 1, kPictureH, kWholeTexels},
        {"one zero row left", kPictureW, kCanvasH - 1, kWholeTexels},
        {"two zero columns and rows left", kCanvasW - 2, kCanvasH - 2, kWholeTexels},  // saves too little
        {"nothing but zero", 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> picture = box_picture(c.w, c.h, false);
        IDirect3DTexture9* t = Canvas(picture, c.w, c.h);
        Draw(t, kBoxDraws[0]);
        EXPECT_EQ(sd::TextureGpuTexels(t), c.texels);
        t->Release();
    }
    // A canvas that is no power of two stays whole.
    IDirect3DTexture9* odd = nullptr;
    ASSERT_EQ(dev->CreateTexture(kCanvasW - 16, kCanvasH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &odd, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(odd->LockRect(0, &lr, nullptr, 0), D3D_OK);
    std::memset(lr.pBits, 0, size_t(lr.Pitch) * kCanvasH);
    std::memset(lr.pBits, 0x7F, 16);
    odd->UnlockRect(0);
    Draw(odd, kBoxDraws[0]);
    EXPECT_EQ(sd::TextureGpuTexels(odd), size_t(kCanvasW - 16) * kCanvasH);
    odd->Release();

    // A lock reads the whole canvas back; written again, the box comes back.
    const std::vector<uint32_t> picture = box_picture(kPictureW, kPictureH, false);
    std::vector<uint32_t> canvas(kWholeTexels, 0);
    for (int y = 0; y < kPictureH; ++y) std::memcpy(&canvas[size_t(y) * kCanvasW], &picture[size_t(y) * kPictureW], kPictureW * 4);
    IDirect3DTexture9* t = Canvas(picture, kPictureW, kPictureH);
    Draw(t, kBoxDraws[1]);
    const std::vector<uint32_t> before = Screen();
    ASSERT_EQ(sd::TextureGpuTexels(t), kBoxTexels);
    EXPECT_TRUE(Held(t) == canvas);
    EXPECT_EQ(sd::TextureGpuTexels(t), kWholeTexels);
    Draw(t, kBoxDraws[1]);
    EXPECT_TRUE(Screen() == before);
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    t->UnlockRect(0);
    Draw(t, kBoxDraws[1]);
    EXPECT_EQ(sd::TextureGpuTexels(t), kBoxTexels);
    EXPECT_TRUE(Screen() == before);
    // A texel written past the box's rim keeps the texture whole.
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    const uint32_t far = 0xFF00FF00;
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + (kCanvasH - 1) * lr.Pitch + (kCanvasW - 1) * 4, &far, 4);
    t->UnlockRect(0);
    Draw(t, kBoxDraws[1]);
    EXPECT_EQ(sd::TextureGpuTexels(t), kWholeTexels);
    canvas.back() = far;
    EXPECT_TRUE(Held(t) == canvas);
    t->Release();
}

// A picture handed over band by band (as a decoder makes it) is kept as the
// same picture handed over whole is (box, storage, texels), and the device
// never asks for all of it at once; a format the GPU does not keep as it is
// goes through memory, converted as a whole picture is.
constexpr UINT W = 512, H = 512;  // four bands of rows or more

TEST_F(BoxDevice, PicturesHandedOverInBandsAreKeptAsWholeOnes)
{
    Open(kBoxScreenW, kBoxScreenH, D3DFMT_X8R8G8B8);
    struct Bands final : sd::PictureBands {
        explicit Bands(const std::vector<uint32_t>& words) : words(words) {}
        UINT Width() const override { return W; }
        UINT Height() const override { return H; }
        const uint8_t* Rows(UINT y, UINT rows, ptrdiff_t& step) override
        {
            most = std::max(most, rows);
            EXPECT_LE(y + rows, H);
            band.assign(words.begin() + ptrdiff_t(y) * W, words.begin() + ptrdiff_t(y + rows) * W);
            step = W * 4;
            return reinterpret_cast<const uint8_t*>(band.data());
        }
        const std::vector<uint32_t>& words;
        std::vector<uint32_t> band;
        UINT most = 0;
    };
    enum Kind { kColour, kGrey, kWhite };
    const struct Case {
        const char* name;
        int w, h;  // the picture at the top left of the canvas
        Kind kind;
        bool lastRow;  // and one texel on the canvas's last row
        bool narrowTail;  // its rows below the 20th only 10 texels wide
        D3DFORMAT format;
        size_t texels, bytes;
    } cases[] = {
        {"a colour box", 300, 200, kColour, false, false, D3DFMT_A8R8G8B8, 302 * 202, 4},
        {"a grey box down to the last band", 100, 450, kGrey, false, false, D3DFMT_A8R8G8B8, 102 * 452, 2},
        {"a wide top and a narrow tail", 300, 400, kColour, false, true, D3DFMT_A8R8G8B8, 302 * 402, 4},
        {"white throughout", int(W), int(H), kWhite, false, false, D3DFMT_A8R8G8B8, size_t(W) * H, 1},
        {"a colour box and a texel on the last row", 60, 30, kColour, true, false, D3DFMT_A8R8G8B8, size_t(W) * H, 4},
        {"sixteen bits a texel", 300, 200, kColour, false, false, D3DFMT_A4R4G4B4, size_t(W) * H, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> canvas(size_t(W) * H, 0);
        const std::vector<uint32_t> picture = box_picture(c.w, c.h, c.kind != kColour);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (!c.narrowTail || y < 20 || x < 10)
                    canvas[size_t(y) * W + x] = c.kind == kWhite ? picture[size_t(y) * c.w + x] | 0xFFFFFF : picture[size_t(y) * c.w + x];
        if (c.lastRow) canvas[size_t(H - 1) * W + 7] = 0x80102030;
        IDirect3DTexture9* t[2] = {};
        for (IDirect3DTexture9*& made : t)
            ASSERT_EQ(dev->CreateTexture(W, H, 1, 0, c.format, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
        IDirect3DSurface9* level[2] = {};
        for (int i = 0; i < 2; ++i) t[i]->GetSurfaceLevel(0, &level[i]);
        const RECT all{0, 0, LONG(W), LONG(H)};
        ASSERT_EQ(D3DXLoadSurfaceFromMemory(level[0], nullptr, nullptr, canvas.data(), D3DFMT_A8R8G8B8, W * 4, nullptr,
                                            &all, D3DX_FILTER_NONE, 0),
                  D3D_OK);
        Bands bands(canvas);
        ASSERT_EQ(sd::WriteSurfaceBands(level[1], bands), D3D_OK);
        EXPECT_LT(bands.most, H);
        for (IDirect3DSurface9* s : level) s->Release();
        if (c.format == D3DFMT_A8R8G8B8) {
            EXPECT_EQ(sd::TextureMemoryHeld(t[1]), 0u);
        }
        std::vector<uint32_t> shots[2];
        for (int i = 0; i < 2; ++i) {
            Draw(t[i], kBoxDraws[1]);
            shots[i] = Screen();
            EXPECT_EQ(sd::TextureGpuTexels(t[i]), c.texels) << i;
            EXPECT_EQ(sd::TextureGpuTexelBytes(t[i]), c.bytes) << i;
        }
        EXPECT_TRUE(shots[0] == shots[1]);
        // Read back, texel for texel.
        std::vector<uint8_t> held[2];
        for (int i = 0; i < 2; ++i) {
            D3DLOCKED_RECT lr;
            ASSERT_EQ(t[i]->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
            held[i].assign(static_cast<uint8_t*>(lr.pBits), static_cast<uint8_t*>(lr.pBits) + size_t(lr.Pitch) * H);
            t[i]->UnlockRect(0);
            t[i]->Release();
        }
        EXPECT_TRUE(held[0] == held[1]);
    }
    // A picture of another size than the surface's is refused.
    std::vector<uint32_t> small(size_t(W) * H, 0);
    Bands wrong(small);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(W / 2, H, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    IDirect3DSurface9* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    EXPECT_EQ(sd::WriteSurfaceBands(s, wrong), D3DERR_INVALIDCALL);
    s->Release();
    t->Release();
}
