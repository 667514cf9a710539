// Engine objects: lists, managers and the object tree; textures (size rule,
// sharing, locking, clearing per format, copies, saving, life across a reset);
// surfaces (names, pictures from files, copies clipped to the viewport).
#include "test_paths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/cdeviceobjectmgr.h"
#include "platform/game3d_fixture.h"

namespace sd = shim::d3d9;
using namespace game3d_test;

namespace {

// Reports its destruction and both device callbacks as lines in a log it does not own, so a test
// can compare the exact order of events. The log must outlive each probe that points at it.
struct Probe : CDeviceObject {
    // Passing the manager to the base constructor is what enters the probe in that manager's list;
    // the tests make no separate insert call.
    Probe(CBaseMgr* m, std::vector<std::string>* log, const char* tag) : CDeviceObject(m), log_(log) { SetName(tag); }
    // This body runs before the base destructor, so the name is still readable here. It also
    // explains why a dying parent logs its line before its children do.
    ~Probe() override { log_->push_back(std::string("dead ") + name); }
    void OnLostDevice() override { log_->push_back(std::string("lost ") + name); }
    void OnResetDevice() override { log_->push_back(std::string("reset ") + name); }
    std::vector<std::string>* log_;
};

// Follows the forward links only, so wrong prev or tail pointers would not show here; tests that
// care check those separately.
std::vector<std::string> names(const CBaseList& list)
{
    std::vector<std::string> out;
    for (CBaseObject* o = list.head; o; o = o->next) out.push_back(o->name);
    return out;
}

// Builds a picture whose column x holds argb + x, the same in each row, so a test can tell columns
// apart: 0xFF405060 gives 0xFF405061 at x = 1. It goes through D3DX and a file, which needs a live
// device. The file engine_probe.png stays on disk afterwards, and the surface test loads it by
// path.
std::vector<uint8_t> png_bytes(UINT w, UINT h, uint32_t argb)
{
    IDirect3DSurface9* s = nullptr;
    g_pDevice->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr);
    D3DLOCKED_RECT lr;
    s->LockRect(&lr, nullptr, 0);
    // Pitch counts bytes and may exceed w * 4, so the row offset is turned into a count of 32-bit
    // pixels before x is added.
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) static_cast<uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x] = argb + x;
    s->UnlockRect();
    const std::string path = std::string(TAV_BINARY_DIR) + "/engine_probe.png";
    D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, s, nullptr, nullptr);
    s->Release();
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    // When the file cannot be opened the loop ends at once and the caller gets an empty vector.
    // The result is kept in an int so that byte 0xFF is not mistaken for EOF.
    for (int c; f && (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<uint8_t>(c));
    if (f) std::fclose(f);
    return out;
}

// Starts and stops the whole game layer around each test, so device and managers are not carried
// from one test to the next. If start() fails, the test body is skipped, but gtest still calls
// TearDown, so stop() has to cope with a failed start.
struct EngineTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(start()); }
    void TearDown() override { stop(); }
};

}  // namespace

// Pins down who holds references to whom: each object holds one on its manager, and a parent holds
// one on each child. List links, callback order and destruction order are then checked against
// those rules.
TEST_F(EngineTest, ListsManagersAndTheObjectTree)
{
    std::vector<std::string> log;
    auto* mgr = new CDeviceObjectMgr(g_pDevice);
    mgr->OnLostDevice();  // empty: nothing happens
    auto* a = new Probe(mgr, &log, "a");
    auto* b = new Probe(mgr, &log, "b");
    auto* c = new Probe(mgr, &log, "c");
    // One reference from creating the manager plus one for each of the three probes.
    EXPECT_EQ(mgr->refCount, 4u);
    EXPECT_EQ(names(*mgr), (std::vector<std::string>{"a", "b", "c"}));
    b->Release();  // the middle one: neighbours joined
    EXPECT_EQ(names(*mgr), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(mgr->count, 2u);
    EXPECT_EQ(mgr->refCount, 3u);
    mgr->OnLostDevice();
    mgr->OnResetDevice();
    // Callbacks go from head to tail, and each pass finishes before the next starts. "dead b"
    // comes first because b was destroyed by its Release, before the device was reported lost.
    EXPECT_EQ(log, (std::vector<std::string>{"dead b", "lost a", "lost c", "reset a", "reset c"}));
    a->Release();  // the head
    EXPECT_EQ(mgr->head, c);
    EXPECT_EQ(c->prev, nullptr);
    // Destroying the manager takes one reference from each object: c is also
    // held elsewhere and survives, detached.
    c->AddRef();
    log.clear();
    // Deleted directly, not through Release, while c is still in the list. At this point c has two
    // references, its own and the added one; it loses one here, which is why the log stays empty.
    delete mgr;
    EXPECT_TRUE(log.empty());
    // The link has to be cleared, or c would be left pointing at freed memory when it dies after
    // its manager.
    EXPECT_EQ(c->manager, nullptr);
    c->Release();
    EXPECT_EQ(log, (std::vector<std::string>{"dead c"}));

    // A parent with three children, one held elsewhere.
    log.clear();
    auto* tree = new CDeviceObjectMgr(g_pDevice);
    auto* parent = new Probe(tree, &log, "parent");
    Probe* kids[3] = {new Probe(tree, &log, "k0"), new Probe(tree, &log, "k1"), new Probe(tree, &log, "k2")};
    // AddChild takes over the reference each child was created with: the test never releases k0 or
    // k1 itself, yet both die with the parent.
    for (Probe* k : kids) parent->AddChild(k);
    EXPECT_EQ(parent->childCount, 3u);
    // Raises k2 to two references, so the parent's death leaves it with one.
    kids[2]->AddRef();
    parent->Release();
    // The parent's own part ends first, then its children lose their reference.
    EXPECT_EQ(log, (std::vector<std::string>{"dead parent", "dead k0", "dead k1"}));
    EXPECT_EQ(kids[2]->parent, nullptr);
    kids[2]->Release();
    // Comes last, when no probe is left to hold the manager and only the creator's reference
    // remains.
    tree->Release();

    // Erasing an object that is not in the list changes nothing.
    CBaseList list;
    // These objects live on the stack and are destroyed before the list, which was declared first.
    // Both inserted ones must therefore be erased before the scope ends, or the list would hold
    // dangling pointers.
    CBaseObject first, second, stray;
    list.InsertTail(&first);
    list.InsertTail(&second);
    list.Erase(&stray);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.head, &first);
    EXPECT_EQ(list.tail, &second);
    // Erasing the tail and then the only remaining element covers both ends of the list;
    // afterwards head and tail must both be null again.
    list.Erase(&second);
    list.Erase(&first);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

TEST_F(EngineTest, TexturesSizeSharingLockingAndClearing)
{
    // A side is rounded up to a power of two and capped by the second argument: 300 becomes 512,
    // and 4096 under a limit of 2048 becomes 2048. A side of 0 still gives 1, so no texture is
    // asked for with an empty side.
    EXPECT_EQ(CTexture::SideFor(0, 4096), 1u);
    EXPECT_EQ(CTexture::SideFor(1, 4096), 1u);
    EXPECT_EQ(CTexture::SideFor(300, 4096), 512u);
    EXPECT_EQ(CTexture::SideFor(4096, 2048), 2048u);

    const std::vector<uint8_t> png = png_bytes(300, 200, 0xFF102030);
    // The same bytes are loaded twice and must give two separate textures. Textures made from
    // memory are not shared, unlike those from LAG archives.
    CTexture* a = CreateTextureFromMemory(png.data(), static_cast<uint32_t>(png.size()), FORMAT_KIND_TEXTURE32, 0, false);
    CTexture* b = CreateTextureFromMemory(png.data(), static_cast<uint32_t>(png.size()), FORMAT_KIND_TEXTURE32, 0, false);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    // The 300x200 picture gets a 512x256 texture, while ImageWidth still reports the picture's own
    // 300.
    EXPECT_EQ(a->Width(), 512u);
    EXPECT_EQ(a->Height(), 256u);
    EXPECT_EQ(a->ImageWidth(), 300u);
    // The coordinate is relative to the picture's width: 300 / 300 = 1.0, where dividing by the
    // texture's width would give about 0.59.
    EXPECT_FLOAT_EQ(a->PixelToU(300.0f), 1.0f);
    EXPECT_EQ(a->pool, D3DPOOL_MANAGED);
    // A managed texture is refused for saving; the reset test below shows a render target being
    // saved.
    EXPECT_FALSE(a->SaveToFile((std::string(TAV_BINARY_DIR) + "/managed.png").c_str(), D3DXIFF_PNG));
    ReleaseTexture(b);
    const uint8_t junk[16] = {1, 2, 3};
    EXPECT_EQ(CreateTextureFromMemory(junk, sizeof junk, FORMAT_KIND_TEXTURE32, 0, false), nullptr);
    EXPECT_EQ(g_pTextureMgr->count, 1u);  // the failed one left no trace

    // A second lock answers true and leaves the outputs alone.
    void* bits = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(a->Lock(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
    void* second = nullptr;
    // Because a repeated lock also returns true, the return value alone does not prove that the
    // outputs were filled. Callers have to start with a null pointer, as here, and look at it.
    EXPECT_TRUE(a->Lock(nullptr, &second, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(second, nullptr);
    a->Unlock();
    a->Unlock();  // not locked: nothing
    ReleaseTexture(a);

    struct Case {
        D3DFORMAT format;
        D3DCOLOR colour;
        uint16_t word;
    };
    // Each row gives an ARGB colour and the 16-bit word it must become. For A4R4G4B4 the top four
    // bits of each channel are kept: 0x80FF4020 gives 8, F, 4, 2. For A1R5G5B5 alpha survives only
    // as its top bit, so 0x80 sets bit 15 and 0x7F does not. The A8 row expects zero bytes even
    // for opaque white.
    const Case cases[] = {
        {D3DFMT_A1R5G5B5, 0x80FF0000, 0xFC00},
        {D3DFMT_A1R5G5B5, 0x7FFF0000, 0x7C00},
        {D3DFMT_R5G6B5, 0xFF00FF00, 0x07E0},
        {D3DFMT_A4R4G4B4, 0x80FF4020, 0x8F42},
        {D3DFMT_A8, 0xFFFFFFFF, 0x0000},
    };
    for (const Case& c : cases) {
        CTexture* t = g_pTextureMgr->CreateOffscreenEx(4, 2, 1, 0, c.format, D3DPOOL_MANAGED);
        ASSERT_NE(t, nullptr) << c.format;
        t->Clear(c.colour);
        ASSERT_TRUE(t->Lock(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
        const auto* p = static_cast<const uint8_t*>(bits);
        uint16_t got;
        // Reads from byte 2 of the second row, so a clear that filled only the first pixel or the
        // first row would be caught. In the 16-bit formats that is pixel (1, 1); in A8 it spans
        // pixels 2 and 3.
        std::memcpy(&got, p + pitch + 2, 2);
        EXPECT_EQ(got, c.word) << "format " << c.format;
        t->Unlock();
        ReleaseTexture(t);
    }
}

// The second colour is the one that matters: a lock that went on returning pixels from the first
// round would pass once and then fail. Its alpha of 0x80 also shows that alpha is stored as given.
TEST_F(EngineTest, ARenderTargetClearedAgainHoldsTheNewColourEverywhere)
{
    CTexture* target = g_pTextureMgr->CreateRenderTarget(8, 8, FORMAT_KIND_TEXTURE32);
    ASSERT_NE(target, nullptr);
    for (D3DCOLOR c : {0xFF00FF00u, 0x80102030u}) {
        target->Clear(c);
        void* bits = nullptr;
        uint32_t pitch = 0;
        ASSERT_TRUE(target->Lock(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
        const auto* p = static_cast<const uint8_t*>(bits);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                uint32_t got;
                std::memcpy(&got, p + y * pitch + x * 4, 4);
                ASSERT_EQ(got, c) << x << ", " << y;
            }
        target->Unlock();
    }
    ReleaseTexture(target);
}

// Takes three textures through one device loss: a managed one, a default-pool one and a render
// target. All must be usable objects afterwards, but only the managed one still has its pixels.
TEST_F(EngineTest, TexturesAcrossADeviceReset)
{
    const std::vector<uint8_t> png = png_bytes(4, 4, 0xFF405060);
    CTexture* managed = CreateTextureFromMemory(png.data(), static_cast<uint32_t>(png.size()), FORMAT_KIND_TEXTURE32, 0, false);
    // The last argument is what differs from the line above, and it puts the texture in the
    // default pool, whose contents do not survive a device reset.
    CTexture* inDefault = CreateTextureFromMemory(png.data(), static_cast<uint32_t>(png.size()), FORMAT_KIND_TEXTURE32, 0, true);
    CTexture* target = g_pTextureMgr->CreateRenderTarget(8, 8, FORMAT_KIND_TEXTURE32);
    ASSERT_TRUE(managed && inDefault && target);
    EXPECT_EQ(inDefault->pool, D3DPOOL_DEFAULT);
    target->Clear(0xFF00FF00);  // through the system copy
    const std::string saved = std::string(TAV_BINARY_DIR) + "/target.png";
    ASSERT_TRUE(target->SaveToFile(saved.c_str(), D3DXIFF_PNG));
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXGetImageInfoFromFileA(saved.c_str(), &info), D3D_OK);
    EXPECT_EQ(info.Width, 8u);
    CTexture* copy = g_pTextureMgr->CreateCopy(managed);
    EXPECT_EQ(copy, nullptr);  // a copy needs a render target as its source
    copy = g_pTextureMgr->CreateCopy(target);
    ASSERT_NE(copy, nullptr);
    // The name is made from the kind, the size and the format.
    EXPECT_STREQ(copy->name, "RENDER_TARGET [8x8] A8R8G8B8");
    ReleaseTexture(copy);

    sd::SimulateDeviceLoss(g_pDevice, 0);
    // Recovery happens inside Present: a single call must notice the loss and reset the device, so
    // the cooperative level is already D3D_OK on the next line.
    Game3D::Present();
    ASSERT_EQ(g_pDevice->TestCooperativeLevel(), D3D_OK);
    // The Direct3D texture must have been created anew with the old size and format, behind the
    // same CTexture pointer the caller still holds.
    ASSERT_NE(target->texture, nullptr);
    EXPECT_EQ(target->Width(), 8u);
    EXPECT_EQ(target->Format(), D3DFMT_A8R8G8B8);
    void* bits = nullptr;
    uint32_t pitch = 0;
    // The managed texture kept its pixels; the default-pool one without a
    // system copy came back empty; the render target holds no picture.
    ASSERT_TRUE(managed->Lock(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
    EXPECT_EQ(static_cast<uint32_t*>(bits)[1], 0xFF405061u);
    managed->Unlock();
    // A default-pool texture like this one cannot be locked, so its pixels take a detour:
    // StretchRect into a render target, GetRenderTargetData into a system-memory texture, then a
    // lock on that. GetRenderTargetData requires both sides to match in size and format, hence the
    // two 4x4 A8R8G8B8 textures.
    IDirect3DTexture9* sys = nullptr;
    g_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr);
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    inDefault->texture->GetSurfaceLevel(0, &from);
    sys->GetSurfaceLevel(0, &to);
    IDirect3DSurface9* rtSurface = nullptr;
    target->GetSurfaceLevel0(&rtSurface);
    ASSERT_TRUE(target->Lock(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
    // Before the reset this pixel was 0xFF00FF00, so zero shows that the old clear was not
    // replayed.
    EXPECT_EQ(static_cast<uint32_t*>(bits)[0], 0u);
    target->Unlock();
    IDirect3DTexture9* probe = nullptr;
    g_pDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &probe, nullptr);
    IDirect3DSurface9* ps = nullptr;
    probe->GetSurfaceLevel(0, &ps);
    ASSERT_EQ(g_pDevice->StretchRect(from, nullptr, ps, nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(g_pDevice->GetRenderTargetData(ps, to), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(sys->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Column 1 held 0xFF405061 before the loss, so a zero here cannot be mistaken for original
    // content.
    EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[1], 0u);
    sys->UnlockRect(0);
    ps->Release();
    probe->Release();
    // GetSurfaceLevel adds a reference for the caller, so each surface needs its own Release
    // besides that of its texture.
    for (IDirect3DSurface9* s : {from, to, rtSurface}) s->Release();
    sys->Release();
    for (CTexture* t : {managed, inDefault, target}) ReleaseTexture(t);
}

// The counterpart of the test above: a render target is empty after a reset, but a texture made by
// CreateCopy must get its picture back.
TEST_F(EngineTest, ACopyOfARenderTargetKeepsItsPictureThroughLocksAndADeviceReset)
{
    CTexture* target = g_pTextureMgr->CreateRenderTarget(8, 8, FORMAT_KIND_TEXTURE32);
    ASSERT_NE(target, nullptr);
    target->Clear(0xFF00FF00);
    CTexture* copy = g_pTextureMgr->CreateCopy(target);
    ASSERT_NE(copy, nullptr);
    const auto first_pixel = [&] {
        void* bits = nullptr;
        uint32_t pitch = 0;
        // A failed lock returns a value that differs from the expected colour, so it shows up as a
        // failed comparison in the caller.
        if (!copy->Lock(nullptr, &bits, &pitch, nullptr, nullptr, nullptr)) return 0xDEADu;
        const uint32_t pixel = static_cast<uint32_t*>(bits)[0];
        copy->Unlock();
        return pixel;
    };
    // Besides checking the copy, this puts a full lock and unlock before the reset, so the picture
    // restored later must also have survived those.
    EXPECT_EQ(first_pixel(), 0xFF00FF00u);
    sd::SimulateDeviceLoss(g_pDevice, 0);
    Game3D::Present();
    ASSERT_EQ(g_pDevice->TestCooperativeLevel(), D3D_OK);
    ASSERT_NE(copy->texture, nullptr);
    EXPECT_EQ(copy->Width(), 8u);
    EXPECT_EQ(first_pixel(), 0xFF00FF00u);  // the copy is not an empty render target after the reset
    for (CTexture* t : {copy, target}) ReleaseTexture(t);
}

TEST_F(EngineTest, OnlyADepthSurfaceIsTakenAsTheDepthStencil)
{
    CSurface* plain = g_pSurfaceMgr->CreateOffscreen(16, 16, FORMAT_KIND_TEXTURE32);
    CSurface* depth = g_pSurfaceMgr->CreateDepthStencil(16, 16, FORMAT_KIND_DEPTH16);
    ASSERT_TRUE(plain && depth);
    EXPECT_FALSE(plain->SetAsDepthStencil());
    EXPECT_TRUE(depth->SetAsDepthStencil());
    // The device holds a reference to the bound depth surface; unbinding it first lets the Release
    // below be the last one.
    g_pDevice->SetDepthStencilSurface(nullptr);
    plain->Release();
    depth->Release();
}

TEST_F(EngineTest, SurfacesNamesPicturesAndCopies)
{
    CSurface* vram = g_pSurfaceMgr->CreateVram(640, 480, FORMAT_KIND_TEXTURE32);
    ASSERT_NE(vram, nullptr);
    EXPECT_STREQ(vram->name, "OFFSCREEN [640x480] A8R8G8B8");
    // The side is rounded up from 640 to 1024, while the name keeps the size that was asked for.
    EXPECT_EQ(vram->Width(), 1024u);
    // Giving back a null context before one was taken must do no harm; the GetDC that follows has
    // to work.
    vram->ReleaseDC(nullptr);
    // GDI contexts over the pixels: the surface's, and a managed texture's
    // (its work surface), each given back once.
    HDC dc = vram->GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(vram->GetDC(), nullptr);  // one context at a time
    vram->ReleaseDC(dc);
    dc = vram->GetDC();
    EXPECT_NE(dc, nullptr);
    vram->ReleaseDC(dc);
    CTexture* managed = g_pTextureMgr->CreateOffscreenEx(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_NE(managed, nullptr);
    ASSERT_TRUE(managed->GetDC(&dc));
    managed->ReleaseDC(dc);
    ReleaseTexture(managed);

    // Called only for the file it writes. Column x of the picture is 0xFF000000 + x, which the
    // pixel check at the end relies on.
    const std::vector<uint8_t> png = png_bytes(300, 200, 0xFF000000);
    (void)png;
    const std::string path = std::string(TAV_BINARY_DIR) + "/engine_probe.png";
    // Loading one file twice gives two surfaces with the same name, so a name does not identify a
    // surface. The picture also keeps its width of 300, with no rounding to a power of two.
    CSurface* one = g_pSurfaceMgr->CreateFromFile(path.c_str(), FORMAT_KIND_TEXTURE32);
    CSurface* two = g_pSurfaceMgr->CreateFromFile(path.c_str(), FORMAT_KIND_TEXTURE32);
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    EXPECT_STREQ(one->name, two->name);
    EXPECT_EQ(one->Width(), 300u);
    CSurface* plain = g_pSurfaceMgr->CreateOffscreen(300, 200, FORMAT_KIND_TEXTURE32);
    ASSERT_NE(plain, nullptr);

    sd::SimulateDeviceLoss(g_pDevice, 0);
    Game3D::Present();
    ASSERT_EQ(g_pDevice->TestCooperativeLevel(), D3D_OK);
    // The picture came back from its system copy; copy it whole (clipped to
    // the 64x32 viewport) into the plain surface and read it.
    const RECT vp{0, 0, 300, 200};
    Game3D::SetViewport(&vp);
    EXPECT_TRUE(plain->StretchFrom(nullptr, one, nullptr));
    IDirect3DSurface9* sys = nullptr;
    g_pDevice->CreateOffscreenPlainSurface(300, 200, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr);
    IDirect3DSurface9* ps = nullptr;
    plain->GetSurface(&ps);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(ps->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Column 7 lies inside the clipped area and still holds the seventh step of the ramp, so the
    // copy was made one to one and not scaled down to fit.
    EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[7], 0xFF000007u);
    ps->UnlockRect();
    ps->Release();
    sys->Release();
    for (CSurface* s : {vram, one, two, plain}) s->Release();
}

#include "tools/lib/lag_writer.h"

// Asking twice for the same entry of the same archive must return the same texture with one more
// reference, and an unknown entry must give null.
TEST_F(EngineTest, TexturesFromLagArchivesAreSharedByArchiveAndEntry)
{
    lag_item item;
    item.name = "Pic";
    item.width = 4;
    item.height = 2;
    item.format = 1;  // B, G, R, A bytes
    // Pixel i gets the bytes 10i, 20i, 200 - i, 255; pixel 3, for example, is 30, 60, 197, 255. No
    // two pixels are equal, so swapped pixels or channels would show.
    for (int i = 0; i < 8; ++i)
        for (uint8_t b : {static_cast<uint8_t>(i * 10), static_cast<uint8_t>(i * 20), static_cast<uint8_t>(200 - i), uint8_t{255}})
            item.pixels.push_back(b);
    bytes_t lag;
    std::string error;
    ASSERT_TRUE(lag_write({item}, lag, error)) << error;
    const std::string path = std::string(TAV_BINARY_DIR) + "/engine_probe.lag";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(lag.data(), 1, lag.size(), f);
    std::fclose(f);

    CTexture* t = g_pTextureMgr->CreateFromLAG(path.c_str(), "Pic", FORMAT_KIND_TEXTURE32);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(g_pTextureMgr->CreateFromLAG(path.c_str(), "Pic", FORMAT_KIND_TEXTURE32), t);
    EXPECT_EQ(t->refCount, 2u);
    EXPECT_EQ(std::string(t->name), path + "[Pic]");
    EXPECT_EQ(t->Width(), 4u);
    void* bits = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(t->Lock(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
    for (int i = 0; i < 8; ++i) {
        // Steps by the locked pitch, since rows may be padded: pixel 6 is row 1, column 2, at
        // pitch + 8.
        const uint8_t* p = static_cast<const uint8_t*>(bits) + (i / 4) * pitch + (i % 4) * 4;
        EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>(item.pixels.begin() + i * 4, item.pixels.begin() + i * 4 + 4))
            << i;
    }
    t->Unlock();
    EXPECT_EQ(g_pTextureMgr->CreateFromLAG(path.c_str(), "Missing", FORMAT_KIND_TEXTURE32), nullptr);
    // Two releases for one pointer, because each of the two successful CreateFromLAG calls added a
    // reference.
    ReleaseTexture(t);
    ReleaseTexture(t);
}
