// The Direct3D 9 stand-in on its in-memory back end: initial states, the
// synthetic adapter, resources and copies on real bytes, clears limited to the
// viewport, draw recording and the lost-device rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d9.h"
#include "d3d9_shim.h"
#include "shim/alpha_probe.h"

namespace sd = shim::d3d9;

namespace {

// Each test owns one of these for its whole run. The constructor picks the back end, makes the
// interface and the device, and the destructor tears them down in reverse order. A test that still
// holds a device reference at the end fails there, because the last Release must return 0.
struct NullDevice {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    D3DPRESENT_PARAMETERS pp{};

    explicit NullDevice(UINT w = 64, UINT h = 32, D3DFORMAT f = D3DFMT_X8R8G8B8)
    {
        // The back end is chosen before the interface and the device are made. The choice is made
        // through a free function, not on an object, so it outlasts this struct unless the
        // destructor undoes it.
        sd::SetBackend(sd::Backend::Null);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        pp.BackBufferFormat = f;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        // Direct3D 9 refuses to lock a back buffer made without this flag. pixel() on the back
        // buffer and the direct lock in the repeated-fill test both depend on it.
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        // This has to be an EXPECT: gtest's ASSERT macros return from the enclosing function with
        // a void expression, which a constructor cannot do.
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                    D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp, &dev),
                  D3D_OK);
    }
    ~NullDevice()
    {
        if (dev) {
            EXPECT_EQ(dev->Release(), 0u);
        }
        d3d->Release();
        // The back-end choice and the profile are shared by all tests in the process, so both are
        // put back here and the next test starts from the defaults.
        sd::ClearBackendChoice();
        sd::ResetProfile();
    }
};

// Float render states travel through the API as the bit pattern of the float inside a DWORD, not
// as a converted integer: 1.0f becomes 0x3F800000, not 1. The memcpy keeps the bits without
// breaking the aliasing rules.
DWORD fbits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// Reads one pixel through its own read-only lock, so the surface must be lockable and must not be
// locked already. The offset assumes 4 bytes per pixel, so 16-bit surfaces have to be copied into
// a 32-bit one first. Rows are stepped by Pitch, which may exceed width * 4: (7, 9) lies at 9 *
// Pitch + 28.
uint32_t pixel(IDirect3DSurface9* s, int x, int y)
{
    D3DLOCKED_RECT lr;
    EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
    s->UnlockRect();
    return v;
}

}  // namespace

TEST(D3D9InitialStates, DocumentedValuesAfterCreationAndAfterReset)
{
    NullDevice d;
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // D3DRS_ZENABLE starts as D3DZB_FALSE only because the fixture asks for no automatic depth
    // buffer; with EnableAutoDepthStencil set, Direct3D starts it as D3DZB_TRUE.
    const Case cases[] = {
        {D3DRS_ZENABLE, D3DZB_FALSE},        {D3DRS_FILLMODE, D3DFILL_SOLID},    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, TRUE},          {D3DRS_ALPHATESTENABLE, FALSE},     {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},    {D3DRS_CULLMODE, D3DCULL_CCW},      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},    {D3DRS_ALPHABLENDENABLE, FALSE},    {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGSTART, fbits(0.0f)},       {D3DRS_FOGEND, fbits(1.0f)},        {D3DRS_FOGDENSITY, fbits(1.0f)},
        {D3DRS_LIGHTING, TRUE},              {D3DRS_CLIPPING, TRUE},             {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},  {D3DRS_COLORWRITEENABLE, 0xF},      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},     {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},  {D3DRS_POINTSIZE_MAX, fbits(64.0f)},
        {D3DRS_SEPARATEALPHABLENDENABLE, 0}, {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE}, {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
    };
    // Pass 0 sees the device as created, pass 1 sees it after the Reset that ends pass 0. The
    // lighting and cull changes made before that Reset are therefore checked by the table walk of
    // pass 1.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            // The filler matches no expected value, so a call that reports success without writing
            // its output still fails the comparison.
            DWORD v = 0xDEADBEEF;
            ASSERT_EQ(d.dev->GetRenderState(c.state, &v), D3D_OK) << c.state;
            EXPECT_EQ(v, c.value) << "state " << c.state << " pass " << pass;
        }
        // Exactly the 103 render states of Direct3D 9 exist.
        int known = 0;
        // State numbers have gaps, so the whole range is probed and each success adds 1. The count
        // holds only if the device refuses every number that is not a render state.
        for (DWORD s = 0; s < 256; ++s) {
            DWORD v;
            known += d.dev->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &v) == D3D_OK;
        }
        EXPECT_EQ(known, 103);
        // Stage 0 alone starts enabled: its colour operation is MODULATE and its alpha operation
        // SELECTARG1, while later stages start as DISABLE. The default texture coordinate index
        // equals the stage number, hence the comparison with stage itself.
        for (DWORD stage = 0; stage < 4; ++stage) {
            DWORD v;
            d.dev->GetTextureStageState(stage, D3DTSS_COLOROP, &v);
            EXPECT_EQ(v, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            d.dev->GetTextureStageState(stage, D3DTSS_ALPHAOP, &v);
            EXPECT_EQ(v, stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
            d.dev->GetTextureStageState(stage, D3DTSS_COLORARG1, &v);
            EXPECT_EQ(v, static_cast<DWORD>(D3DTA_TEXTURE));
            d.dev->GetTextureStageState(stage, D3DTSS_ALPHAARG2, &v);
            EXPECT_EQ(v, static_cast<DWORD>(D3DTA_CURRENT));
            d.dev->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &v);
            EXPECT_EQ(v, stage);
            d.dev->GetSamplerState(stage, D3DSAMP_ADDRESSU, &v);
            EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_WRAP));
            d.dev->GetSamplerState(stage, D3DSAMP_MAGFILTER, &v);
            EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));
            d.dev->GetSamplerState(stage, D3DSAMP_MIPFILTER, &v);
            EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_NONE));
            d.dev->GetSamplerState(stage, D3DSAMP_MAXANISOTROPY, &v);
            EXPECT_EQ(v, 1u);
        }
        // Same counting as for the render states. The highest stage state number is 32 and the
        // highest sampler state number is 13, so 40 covers both lists with room for numbers that
        // must be refused.
        int stageTypes = 0, samplerTypes = 0;
        for (DWORD t = 0; t < 40; ++t) {
            DWORD v;
            stageTypes += d.dev->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(t), &v) == D3D_OK;
            samplerTypes += d.dev->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(t), &v) == D3D_OK;
        }
        EXPECT_EQ(stageTypes, 18);
        EXPECT_EQ(samplerTypes, 13);
        // Change some, then reset: everything is back to the initial values.
        d.dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        d.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d.dev->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d.dev->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        // No default-pool object is alive here, so nothing stands in the way of the Reset. The two
        // reads after it cover the stage and sampler changes directly, on a stage and a sampler
        // other than 0.
        ASSERT_EQ(d.dev->Reset(&d.pp), D3D_OK);
        DWORD v;
        d.dev->GetTextureStageState(2, D3DTSS_COLOROP, &v);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));
        d.dev->GetSamplerState(1, D3DSAMP_MAGFILTER, &v);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));
    }
}

TEST(D3D9Adapter, ModesFormatsAndCreationProfiles)
{
    sd::ResetProfile();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // An SDK version of 31, which is not D3D_SDK_VERSION, must give no interface at all.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 20u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 20u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X1R5G5B5), 0u);
    bool has720 = false;
    // The bound relies on the count of 20 checked above. Each mode must also carry the format that
    // was asked for, not one fixed display format.
    for (UINT i = 0; i < 20; ++i) {
        D3DDISPLAYMODE m;
        ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, i, &m), D3D_OK);
        EXPECT_EQ(m.Format, D3DFMT_R5G6B5);
        has720 |= m.Width == 1280 && m.Height == 720;
    }
    EXPECT_TRUE(has720);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D16),
              D3D_OK);

    // The adapter queries above do not wait for this choice; the device creations below come after
    // it.
    sd::SetBackend(sd::Backend::Null);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 8;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    struct Case {
        const char* profile;
        D3DDEVTYPE type;
        DWORD flags;
        HRESULT expected;
    };
    // The rows follow the steps an application falls back through. Without hardware vertex
    // processing the mixed mode is an invalid call, but software processing works. Without a
    // rasterizer the HAL device is not available in software mode either, and the reference device
    // still is.
    const Case cases[] = {
        {"hal", D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING, D3D_OK},
        {"nohwtnl", D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"nohwtnl", D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
        {"noraster", D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_NOTAVAILABLE},
        {"noraster", D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
    };
    for (const Case& c : cases) {
        // The interface was made before the loop, so a profile has to take effect on interfaces
        // that already exist, at the time of the CreateDevice call.
        sd::SetProfile(sd::ProfileNamed(c.profile));
        IDirect3DDevice9* dev = nullptr;
        EXPECT_EQ(d3d->CreateDevice(0, c.type, nullptr, c.flags | D3DCREATE_MULTITHREADED, &pp, &dev), c.expected)
            << c.profile;
        // A refused creation must leave the pointer null, which also decides whether there is
        // anything to release.
        EXPECT_EQ(dev != nullptr, c.expected == D3D_OK);
        if (dev) dev->Release();
    }
    sd::ResetProfile();
    // A forced refusal replaces the normal answer for this device type and these flags: the
    // default profile would accept them, as the first row of the table shows for the multithreaded
    // variant.
    sd::RefuseCreateDevice(D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING, E_OUTOFMEMORY);
    IDirect3DDevice9* dev = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &dev), E_OUTOFMEMORY);
    // The loop above already made five creation calls, so a size of 1 also proves that the log was
    // emptied after it. The refused call itself is logged, with its result.
    ASSERT_EQ(sd::CreateDeviceCalls().size(), 1u);
    EXPECT_EQ(sd::CreateDeviceCalls()[0].result, E_OUTOFMEMORY);
    // This drops the forced refusal, so that it cannot reach a device made by a later test.
    sd::ResetProfile();
    sd::ClearBackendChoice();
    d3d->Release();
}

TEST(D3D9Resources, PatternsSurviveLockCopyAndReadBackPerFormat)
{
    NullDevice d;
    struct Case {
        D3DFORMAT format;
        uint32_t argb;      // written
        uint32_t readBack;  // after a round trip through the format
    };
    // Narrow formats lose low bits and widen again on reading. In R5G6B5 green 0x40 is kept as 16
    // of 63 and returns as (16 << 2) | (16 >> 4) = 0x41, and blue 0x20 is kept as 4 of 31 and
    // returns as 0x21. In A4R4G4B4 alpha 0x80 is kept as 8 and returns as 0x88. A format without
    // alpha reads back as opaque, whatever alpha was written.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80FF4020, 0x80FF4020},
        {D3DFMT_X8R8G8B8, 0x12345678, 0xFF345678},
        {D3DFMT_A4R4G4B4, 0x80FF4020, 0x88FF4422},
        {D3DFMT_R5G6B5, 0x00FF4020, 0xFFFF4121},
        {D3DFMT_A1R5G5B5, 0x80FF4020, 0xFFFF4221},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* managed = nullptr;
        IDirect3DTexture9* target = nullptr;
        IDirect3DTexture9* sys = nullptr;
        ASSERT_EQ(d.dev->CreateTexture(16, 16, 1, 0, c.format, D3DPOOL_SYSTEMMEM, &managed, nullptr), D3D_OK);
        ASSERT_EQ(d.dev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, c.format, D3DPOOL_DEFAULT, &target, nullptr),
                  D3D_OK)
            << c.format;
        ASSERT_EQ(d.dev->CreateTexture(16, 16, 1, 0, c.format, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
        // A default-pool render target cannot be locked.
        D3DLOCKED_RECT lr;
        EXPECT_EQ(target->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
        // Clear the target through the device, then copy back and compare.
        IDirect3DSurface9* rt = nullptr;
        IDirect3DSurface9* back = nullptr;
        target->GetSurfaceLevel(0, &rt);
        sys->GetSurfaceLevel(0, &back);
        ASSERT_EQ(d.dev->ColorFill(rt, nullptr, c.argb), D3D_OK);
        // GetRenderTargetData does no conversion: the destination must be a system-memory surface
        // of the same size and format, which is why sys is made with c.format.
        ASSERT_EQ(d.dev->GetRenderTargetData(rt, back), D3D_OK);
        ASSERT_EQ(back->LockRect(&lr, nullptr, 0), D3D_OK);
        uint32_t raw = 0;
        // Takes the first pixel of row 5 as stored, 4 or 2 bytes wide. raw starts at zero so that
        // a 16-bit value leaves no stray upper half; it only serves the failure message below.
        std::memcpy(&raw, static_cast<uint8_t*>(lr.pBits) + 5 * lr.Pitch, c.format == D3DFMT_A8R8G8B8 || c.format == D3DFMT_X8R8G8B8 ? 4 : 2);
        back->UnlockRect();
        // Into an A8R8G8B8 target through StretchRect: the stored value reads back as expected.
        IDirect3DTexture9* wide = nullptr;
        IDirect3DTexture9* wideSys = nullptr;
        d.dev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &wide, nullptr);
        d.dev->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &wideSys, nullptr);
        IDirect3DSurface9* ws = nullptr;
        IDirect3DSurface9* wss = nullptr;
        wide->GetSurfaceLevel(0, &ws);
        wideSys->GetSurfaceLevel(0, &wss);
        // The two surfaces differ in format for all but the first case, so StretchRect does the
        // conversion. Ending in A8R8G8B8 lets one expected value and pixel() serve the 16-bit
        // formats too.
        ASSERT_EQ(d.dev->StretchRect(rt, nullptr, ws, nullptr, D3DTEXF_NONE), D3D_OK);
        ASSERT_EQ(d.dev->GetRenderTargetData(ws, wss), D3D_OK);
        EXPECT_EQ(pixel(wss, 7, 9), c.readBack) << "format " << c.format << " raw " << std::hex << raw;
        // A level surface keeps its texture alive, so the surfaces go first; otherwise the texture
        // releases on the next line could not return 0.
        for (IDirect3DSurface9* s : {rt, back, ws, wss}) s->Release();
        for (IDirect3DTexture9* t : {managed, target, sys, wide, wideSys}) EXPECT_EQ(t->Release(), 0u);
    }
}

TEST(D3D9Resources, ClearIsLimitedToTheViewportAndStretchScales)
{
    NullDevice d(8, 8, D3DFMT_X8R8G8B8);
    d.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // X 2, Y 3, width 4, height 2: columns 2 to 5 and rows 3 to 4, eight pixels in all. A Clear
    // without rectangles covers just the viewport, so the other 56 must keep the black of the
    // first Clear, made while the viewport still spanned the target.
    D3DVIEWPORT9 vp{2, 3, 4, 2, 0.0f, 1.0f};
    ASSERT_EQ(d.dev->SetViewport(&vp), D3D_OK);
    d.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    IDirect3DSurface9* bb = nullptr;
    ASSERT_EQ(d.dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(pixel(bb, x, y), inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
        }
    // A 2x2 checker stretched to 8x8 with point sampling keeps its blocks.
    IDirect3DSurface9* small = nullptr;
    ASSERT_EQ(d.dev->CreateOffscreenPlainSurface(2, 2, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &small, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(small->LockRect(&lr, nullptr, 0), D3D_OK);
    const uint32_t checker[2][2] = {{0xFFFFFFFF, 0xFF000000}, {0xFF000000, 0xFFFFFFFF}};
    // Each row is 8 bytes, two pixels, and is copied on its own because Pitch may be larger than
    // that.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, checker[y], 8);
    small->UnlockRect();
    // The small viewport is still set, yet all 64 pixels must change: StretchRect ignores the
    // viewport. The scale is 4, so target pixel (5, 2) takes source pixel (1, 0), which is black.
    ASSERT_EQ(d.dev->StretchRect(small, nullptr, bb, nullptr, D3DTEXF_NONE), D3D_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(bb, x, y), checker[y / 4][x / 4] | 0xFF000000u);
    small->Release();
    bb->Release();
}

TEST(D3D9Draw, RecordsVerticesTexturesAndForgetsTheUserStream)
{
    NullDevice d;
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(d.dev->CreateVertexBuffer(4 * 20, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x44, D3DPOOL_DEFAULT, &vb,
                                        nullptr),
              D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 80, &p, D3DLOCK_DISCARD), D3D_OK);
    // Every byte holds its own offset, so the value 79 at index 79 of the recorded draw shows that
    // the data was taken in order up to the last byte.
    for (int i = 0; i < 80; ++i) static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(i);
    vb->Unlock();
    IDirect3DTexture9* tex = nullptr;
    d.dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
    d.dev->SetTexture(0, tex);
    d.dev->SetStreamSource(0, vb, 0, 20);
    d.dev->SetFVF(0x44);
    // A fan of 2 triangles needs 2 + 2 = 4 vertices, exactly the 80 bytes in the buffer. Starting
    // at vertex 1 would need bytes up to 100, so the next call is refused, and the single entry in
    // the log shows that a refused draw is not recorded.
    ASSERT_EQ(d.dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    EXPECT_EQ(d.dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 1, 2), D3DERR_INVALIDCALL);  // past the end
    // This is a reference to the device's own log, so the entry is examined before DrawPrimitiveUP
    // issues another draw.
    const auto& draws = sd::Draws(d.dev);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].fvf, 0x44u);
    EXPECT_EQ(draws[0].vertexCount, 4u);
    EXPECT_EQ(draws[0].vertices.size(), 80u);
    EXPECT_EQ(draws[0].vertices[79], 79);
    EXPECT_EQ(draws[0].textures[0], tex);
    const uint8_t up[3 * 20] = {};
    // Drawing from user memory leaves stream 0 unset in Direct3D 9. Code that goes back to its
    // vertex buffer afterwards must call SetStreamSource again.
    ASSERT_EQ(d.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, up, 20), D3D_OK);
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT off, stride;
    d.dev->GetStreamSource(0, &bound, &off, &stride);
    // GetStreamSource adds a reference to a buffer it returns; with the stream empty there is none
    // to release.
    EXPECT_EQ(bound, nullptr);
    // A texture in system memory cannot be bound.
    IDirect3DTexture9* sys = nullptr;
    d.dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr);
    EXPECT_EQ(d.dev->SetTexture(1, sys), D3DERR_INVALIDCALL);
    d.dev->SetTexture(0, nullptr);
    sys->Release();
    tex->Release();
    vb->Release();
}

TEST(D3D9LostDevice, ResetFollowsTheRulesOfDirect3D)
{
    NullDevice d;
    IDirect3DTexture9* rt = nullptr;
    IDirect3DTexture9* managed = nullptr;
    // The pool decides how each texture behaves below: the default-pool target loses its contents
    // and blocks Reset, while the managed texture survives both the loss and the Reset.
    ASSERT_EQ(d.dev->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr), D3D_OK);
    ASSERT_EQ(d.dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    managed->LockRect(0, &lr, nullptr, 0);
    // Fills 16 pixels of 4 bytes in one run, which relies on the rows of this 4x4 level lying
    // directly behind one another.
    std::memset(lr.pBits, 0x5A, 16 * 4);
    managed->UnlockRect(0);
    IDirect3DSurface9* rts = nullptr;
    rt->GetSurfaceLevel(0, &rts);
    d.dev->ColorFill(rts, nullptr, 0xFF00FF00);
    d.dev->SetTexture(0, managed);
    // Measured while both textures exist, so the comparison at the end differs only by what is
    // released in between.
    const UINT memBefore = d.dev->GetAvailableTextureMem();

    EXPECT_EQ(d.dev->TestCooperativeLevel(), D3D_OK);
    // The 2 is the number of TestCooperativeLevel calls that still answer DEVICELOST; the third
    // answers DEVICENOTRESET. The Present and the Reset in between do not use any of them up, and
    // a Reset fails with DEVICELOST while the device is in that first state.
    sd::SimulateDeviceLoss(d.dev, 2);
    EXPECT_EQ(d.dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(d.dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(d.dev->Reset(&d.pp), D3DERR_DEVICELOST);
    EXPECT_EQ(d.dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(d.dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The render target's picture is gone; the managed texture keeps its own.
    IDirect3DTexture9* sys = nullptr;
    // A system-memory texture can be made even while the device waits for its Reset.
    d.dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr);
    IDirect3DSurface9* syss = nullptr;
    sys->GetSurfaceLevel(0, &syss);
    d.dev->GetRenderTargetData(rts, syss);
    // The target was filled with opaque green before the loss, so a zero here, alpha included,
    // shows that the picture was dropped.
    EXPECT_EQ(pixel(syss, 1, 1), 0u);
    managed->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
    // Byte 17 lies in the second row of the level, so more than the first row has to survive.
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[17], 0x5A);
    managed->UnlockRect(0);

    // Refused while the render target or a back-buffer reference lives.
    EXPECT_EQ(d.dev->Reset(&d.pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(sd::LiveDefaultPoolObjects(d.dev).size(), 1u);
    rts->Release();
    EXPECT_EQ(rt->Release(), 0u);
    IDirect3DSurface9* bb = nullptr;
    d.dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    // The target is gone, so the back-buffer reference alone must block this Reset. Callers have
    // to drop such references first, even though the device owns the buffer.
    EXPECT_EQ(d.dev->Reset(&d.pp), D3DERR_INVALIDCALL);
    bb->Release();
    EXPECT_TRUE(sd::LiveDefaultPoolObjects(d.dev).empty());
    // The injected failure is used up by one Reset. The device stays in the not-reset state after
    // it, so the same call can simply be repeated, and the second one succeeds.
    sd::FailNextReset(d.dev, E_FAIL);
    EXPECT_EQ(d.dev->Reset(&d.pp), E_FAIL);
    EXPECT_EQ(d.dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(d.dev->Reset(&d.pp), D3D_OK);
    EXPECT_EQ(d.dev->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(d.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The reset unbound the textures; the memory figure is back where it was
    // less the released render target.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    d.dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    // The target took 4 * 4 * 4 = 64 bytes. The system-memory texture was made after memBefore was
    // read and is still alive, so it must not count against the figure.
    EXPECT_EQ(d.dev->GetAvailableTextureMem(), memBefore + 64);

    // Comes last, after the device has recovered, because the test does not bring it back from
    // this state. Releasing the objects and the device must still work.
    sd::DriverInternalError(d.dev);
    EXPECT_EQ(d.dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DRIVERINTERNALERROR);
    syss->Release();
    sys->Release();
    managed->Release();
}

TEST(D3D9Resources, TargetsWithoutAlphaCopyOpaque)
{
    NullDevice d(8, 8);
    ExpectAlphaLessTargetsCopyOpaque(d.dev);
}

TEST(D3D9Resources, FrontBufferDataIsTheLastPresentedPicture)
{
    NullDevice d(8, 4);
    IDirect3DSurface9* mem = nullptr;
    ASSERT_EQ(d.dev->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &mem, nullptr), D3D_OK);
    ASSERT_EQ(d.dev->GetFrontBufferData(0, mem), D3D_OK);  // nothing presented yet: black
    EXPECT_EQ(pixel(mem, 2, 1), 0u);
    d.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    ASSERT_EQ(d.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Without this second Clear the test could not tell a picture copied at Present from one read
    // straight out of the current back buffer.
    d.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);  // the next frame, not yet presented
    ASSERT_EQ(d.dev->GetFrontBufferData(0, mem), D3D_OK);
    EXPECT_EQ(pixel(mem, 2, 1), 0xFF204060u);
    mem->Release();
}

// Fills over a surface that already holds the same pixel everywhere are
// cheap, but a write between two fills (a lock, a partial fill) must never be
// left standing, and the front buffer must follow every presented frame.
TEST(D3D9Resources, RepeatedFillsNeverKeepAStaleWrite)
{
    struct Case {
        D3DFORMAT format;
        D3DCOLOR fill;       // the repeated whole-surface fill
        D3DCOLOR part;       // a fill of the rectangle (1,1)-(3,2)
        uint32_t fillRead;   // fill and part as the pixels read back (32-bit formats)
        uint32_t partRead;
    };
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, 0xFF000000, 0xFF102030, 0xFF000000, 0xFF102030},
        {D3DFMT_X8R8G8B8, 0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
        {D3DFMT_A8R8G8B8, 0x00000000, 0x80402010, 0x00000000, 0x80402010},
        {D3DFMT_A8R8G8B8, 0x11223344, 0x55667788, 0x11223344, 0x55667788},
        {D3DFMT_R5G6B5, 0x00000000, 0xFFFFFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " fill " << std::hex << c.fill);
        // A fresh device for each case, released at the end of the pass even when it leaves
        // through continue. The 16-bit case gets a 32-bit back buffer and skips the front-buffer
        // part.
        NullDevice d(8, 4, c.format == D3DFMT_R5G6B5 ? D3DFMT_X8R8G8B8 : c.format);
        IDirect3DSurface9* s = nullptr;
        // With an odd width, a 16-bit row holds 5 * 2 = 10 bytes and may be padded, so the helpers
        // below step rows by Pitch and columns by bpp.
        ASSERT_EQ(d.dev->CreateOffscreenPlainSurface(5, 3, c.format, D3DPOOL_DEFAULT, &s, nullptr), D3D_OK);
        const UINT bpp = c.format == D3DFMT_R5G6B5 ? 2 : 4;
        std::vector<uint8_t> fillPx(bpp), partPx(bpp);
        // Returns the stored bytes of one pixel without interpreting them, so the same comparison
        // works for 2 and 4 bytes. With bpp 2, pixel (1, 1) is the bytes from Pitch + 2 up to
        // Pitch + 4.
        auto raw = [&](int x, int y) {
            D3DLOCKED_RECT lr;
            EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
            std::vector<uint8_t> v(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * bpp,
                                   static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + (x + 1) * bpp);
            s->UnlockRect();
            return v;
        };
        // Changes one pixel through a writable lock, without any fill call. A fill that remembers
        // the surface's colour has to forget it after such a lock.
        auto poke = [&](int x, int y) {
            D3DLOCKED_RECT lr;
            ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
            std::memset(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * bpp, 0x5A, bpp);
            s->UnlockRect();
        };
        // Compares against fillPx and partPx as they are at the time of the call, so both must
        // have been captured first. The right and bottom edges of the rectangle are exclusive: it
        // covers just (1, 1) and (2, 1).
        auto expect_all = [&](const char* when, bool withPart) {
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    const bool in = withPart && x >= 1 && x < 3 && y == 1;
                    EXPECT_EQ(raw(x, y), in ? partPx : fillPx) << when << " at " << x << "," << y;
                }
        };
        // A new surface (zeros) written before its first fill.
        poke(4, 2);
        ASSERT_EQ(d.dev->ColorFill(s, nullptr, c.fill), D3D_OK);
        // The reference comes from (0, 0), away from the pixel poked at (4, 2), so a stale write
        // shows up as a difference instead of becoming the reference.
        fillPx = raw(0, 0);
        expect_all("first fill", false);
        poke(2, 1);
        ASSERT_EQ(d.dev->ColorFill(s, nullptr, c.fill), D3D_OK);
        expect_all("fill after a locked write", false);
        const RECT part{1, 1, 3, 2};
        ASSERT_EQ(d.dev->ColorFill(s, &part, c.part), D3D_OK);
        partPx = raw(1, 1);
        expect_all("partial fill", true);
        // The colour equals that of the last whole fill, but the partial fill has come between, so
        // the two pixels of the rectangle must be overwritten.
        ASSERT_EQ(d.dev->ColorFill(s, nullptr, c.fill), D3D_OK);
        expect_all("fill after a partial fill", false);
        if (bpp == 4) {
            uint32_t v = 0;
            std::memcpy(&v, partPx.data(), 4);
            // The top byte of X8R8G8B8 carries no meaning, so it is forced to 0xFF before
            // comparing: a fill of 0x00000000 is expected as 0xFF000000. A8R8G8B8 is compared with
            // its real alpha.
            EXPECT_EQ(v | (c.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u), c.partRead);
            std::memcpy(&v, fillPx.data(), 4);
            EXPECT_EQ(v | (c.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u), c.fillRead);
        }
        s->Release();
        if (bpp != 4)
            continue;
        // The front buffer: a cleared frame, a frame with a pixel drawn
        // through a lock, then a cleared frame again.
        IDirect3DSurface9* bb = nullptr;
        IDirect3DSurface9* mem = nullptr;
        ASSERT_EQ(d.dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
        ASSERT_EQ(d.dev->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &mem, nullptr), D3D_OK);
        // Frames 0 and 2 are cleared to the same colour, with one marked pixel in between. Frame 1
        // fails if Present treats the frame as unchanged after the lock, and frame 2 fails if the
        // mark outlives the repeated Clear or the next Present.
        for (int frame = 0; frame < 3; ++frame) {
            d.dev->Clear(0, nullptr, D3DCLEAR_TARGET, c.fill, 1.0f, 0);
            if (frame == 1) {
                D3DLOCKED_RECT lr;
                ASSERT_EQ(bb->LockRect(&lr, nullptr, 0), D3D_OK);
                const uint32_t mark = c.partRead;
                // Row 2, column 3, the pixel singled out in the loop below. partRead can be stored
                // as it is: for X8R8G8B8 its alpha is already 0xFF, the value that comes back.
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + 2 * lr.Pitch + 3 * 4, &mark, 4);
                bb->UnlockRect();
            }
            ASSERT_EQ(d.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(d.dev->GetFrontBufferData(0, mem), D3D_OK);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(pixel(mem, x, y), frame == 1 && x == 3 && y == 2 ? c.partRead : c.fillRead)
                        << "frame " << frame << " at " << x << "," << y;
        }
        mem->Release();
        bb->Release();
    }
}

// A surface's GDI context draws text into its bytes; the surface is locked
// while the context is out, and formats GDI cannot draw refuse a context.
TEST(D3D9Resources, SurfaceContextsDrawTextIntoThePixels)
{
    NullDevice d;
    struct Case {
        D3DFORMAT format;
        uint32_t white;  // the format's white, read as the surface stores it
        bool drawable;
    };
    // The 32-bit whites have a zero top byte and all four bytes are compared later, so a pixel
    // whose top byte alone changed would also count as drawn on.
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, 0x00FFFFFF, true},
        {D3DFMT_A8R8G8B8, 0x00FFFFFF, true},
        {D3DFMT_R5G6B5, 0xFFFF, true},
        {D3DFMT_X1R5G5B5, 0x7FFF, true},
        {D3DFMT_A8, 0, false},
        {D3DFMT_A4R4G4B4, 0, false},
    };
    // A positive height asks for a cell 20 pixels high. The character set makes TextOutA read the
    // two bytes below as one Shift-JIS character. GDI substitutes another font if the named one is
    // not installed, so a non-null handle does not prove that this face is in use.
    HFONT font = CreateFontA(20, 0, 0, 0, 0, FALSE, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             PROOF_QUALITY, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
    ASSERT_NE(font, nullptr);
    for (const Case& c : cases) {
        IDirect3DSurface9* s = nullptr;
        ASSERT_EQ(d.dev->CreateOffscreenPlainSurface(24, 24, c.format, D3DPOOL_SYSTEMMEM, &s, nullptr), D3D_OK);
        HDC dc = nullptr;
        if (!c.drawable) {
            EXPECT_EQ(s->GetDC(&dc), D3DERR_INVALIDCALL) << c.format;
            EXPECT_EQ(dc, nullptr);
            s->Release();
            continue;
        }
        const UINT bpp = c.format == D3DFMT_R5G6B5 || c.format == D3DFMT_X1R5G5B5 ? 2 : 4;
        D3DLOCKED_RECT lr;
        ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
        // Copies the low bpp bytes of white, which come first on a little-endian machine, so
        // 0xFFFF or 0x7FFF goes in correctly as 2 bytes.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * bpp, &c.white, bpp);
        s->UnlockRect();
        ASSERT_EQ(s->GetDC(&dc), D3D_OK) << c.format;
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(s->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // held by the context
        HDC again = nullptr;
        // A surface lends out one context at a time; the second request must fail without
        // disturbing the first.
        EXPECT_EQ(s->GetDC(&again), D3DERR_INVALIDCALL);
        HGDIOBJ previous = SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, 0));
        // With a transparent background only the stroke itself is painted, not the whole character
        // cell.
        SetBkMode(dc, TRANSPARENT);
        EXPECT_TRUE(TextOutA(dc, 2, 2, "\x88\xea", 2));  // 一: one horizontal stroke
        // The old font goes back in before the context is returned, since GDI does not delete a
        // font that is still selected into a context.
        SelectObject(dc, previous);
        // A handle other than the one lent out is refused, and the surface stays held until the
        // real context comes back on the next line.
        EXPECT_EQ(s->ReleaseDC(nullptr), D3DERR_INVALIDCALL);
        ASSERT_EQ(s->ReleaseDC(dc), D3D_OK);
        ASSERT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        int dark = 0, darkOutsideCell = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // Starts at zero because a 16-bit copy fills only the low half, and the comparison
                // with white uses all 32 bits.
                uint32_t v = 0;
                std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * bpp, bpp);
                if (v == c.white) continue;
                ++dark;
                // Text placed at (2, 2) with a 20-pixel cell may touch columns and rows 2 to 21.
                // Drawing beyond that would point to a wrong pitch or origin.
                darkOutsideCell += x < 2 || y < 2 || x >= 22 || y >= 22;
            }
        s->UnlockRect();
        EXPECT_GT(dark, 10) << c.format;  // the stroke
        // The limit is 576 / 3 = 192 pixels, so a cell painted solid, 20 * 20 = 400 pixels, fails
        // as well as a missing stroke does.
        EXPECT_LT(dark, 24 * 24 / 3) << c.format;
        EXPECT_EQ(darkOutsideCell, 0) << c.format;
        s->Release();
    }
    DeleteObject(font);
}
