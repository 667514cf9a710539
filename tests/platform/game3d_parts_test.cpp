// The device code's rules: the adapter report, device creation with its
// fall-backs and default state, the compare-then-set caches, format choice,
// clipping, the back-buffer lock and capture, and the texts.
#include <gtest/gtest.h>

#include "platform/game3d_fixture.h"
#include "platform/log.h"
#include "shim_hooks.h"
#include "win32/win_module.h"

namespace sd = shim::d3d9;
using namespace game3d_test;

namespace {

// Counts the state-setting calls recorded on the current device. A type of 0xFFFFFFFF means any
// type, so a call of exactly that type cannot be singled out.
size_t count_calls(sd::SetCall::Kind kind, DWORD type = 0xFFFFFFFF)
{
    size_t n = 0;
    for (const sd::SetCall& c : sd::SetCalls(g_pDevice)) n += c.kind == kind && (type == 0xFFFFFFFF || c.type == type);
    return n;
}

struct Game3DTest : ::testing::Test {
    // GoogleTest runs this even after a failed ASSERT, so a test may return early without cleaning
    // up. It also runs after tests whose Init or Start failed, so stop() is called with no device
    // made as well.
    void TearDown() override { stop(); }
};

}  // namespace

TEST_F(Game3DTest, AdapterReportMergesModesAndFallsBackToTheDesktopSize)
{
    sd::AdapterProfile p = sd::ProfileNamed("hal");
    // The three 800x600 entries differ only in refresh rate and become one. The highest rate
    // stands in the middle of the list, so keeping merely the first or the last would not give the
    // expected 85.
    p.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {800, 600, 85, D3DFMT_X8R8G8B8}, {800, 600, 75, D3DFMT_X8R8G8B8},
               {1920, 1080, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_R5G6B5}};
    // Every width is different, so none of these merge. Two 32-bit modes come before them in the
    // report, which leaves room for 254 of the 300 in its 256 entries.
    for (UINT i = 0; i < 300; ++i) p.modes.push_back({2000 + i, 100, 60, D3DFMT_X1R5G5B5});
    sd::SetBackend(sd::Backend::Null);
    sd::SetProfile(p);
    reset_globals(1024, 768);  // no mode of this size: the desktop's size is taken
    ASSERT_TRUE(Game3D::Init());
    const AdapterFormatReport& r = g_AdapterInfo.formats;
    EXPECT_EQ(r.modeCount, 256u);  // the 257th distinct mode and later are dropped
    EXPECT_EQ(r.modes[0].width, 800u);
    EXPECT_EQ(r.modes[0].refreshRate, 85u);
    EXPECT_EQ(r.modes[1].width, 1920u);
    EXPECT_EQ(g_AdapterInfo.fullScreenMode32.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(g_AdapterInfo.fullScreenMode32.Width, 1920u);
    // The 16-bit desktop-size mode came after the 256th entry: none, "UNKNOWN".
    EXPECT_EQ(g_AdapterInfo.fullScreenMode16.Format, D3DFMT_UNKNOWN);
    // Format lists measured against the profile, in the candidate order; the
    // first depth format is what the present parameters take.
    EXPECT_EQ(r.textureFormats[0], static_cast<uint32_t>(D3DFMT_R5G6B5));
    EXPECT_EQ(r.depthFormats[0], static_cast<uint32_t>(D3DFMT_D16));
    // The report is copied whole into the system file, so the two are compared byte for byte, not
    // field by field.
    EXPECT_EQ(std::memcmp(sys_file.adapter_report, &r, sizeof r), 0);
}

TEST_F(Game3DTest, CapsDigestBytesAndTheSystemFileCopy)
{
    ASSERT_TRUE(start());
    // The digest is read as raw bytes, which pins the position of its fields as well as their
    // values. Moving or inserting a field breaks this test and the 184-byte copy in the system
    // file.
    const auto* d = reinterpret_cast<const uint8_t*>(&g_AdapterInfo.caps);
    EXPECT_EQ(d[0x00], 0);  // no pure device
    EXPECT_EQ(d[0x01], 1);
    EXPECT_EQ(d[0x02], 1);
    EXPECT_EQ(d[0x0B], 1);  // depth bias
    for (int i = 0x0E; i <= 0x31; ++i) EXPECT_EQ(d[i], 1) << i;
    EXPECT_EQ(d[0x35], 0);  // no power-of-two restriction
    // Or-ing the four bytes together gives 0 only if each of them is 0.
    EXPECT_EQ(d[0x3D] | d[0x3E] | d[0x3F] | d[0x03], 0);
    EXPECT_EQ(g_AdapterInfo.caps.maxAnisotropy, 16u);
    EXPECT_EQ(g_AdapterInfo.caps.vertexShaderVersion, 0xFFFE0300u);
    EXPECT_EQ(std::memcmp(sys_file.caps_digest, d, 184), 0);
}

TEST_F(Game3DTest, InitFailuresShowTheirBoxes)
{
    sd::SetBackend(sd::Backend::Null);
    reset_globals(64, 32);
    // The list of boxes may already hold entries, so the new ones are found by counting on from
    // its present size.
    const size_t before = shim_message_boxes().size();
    ShimHideModule("d3d9.dll", true);
    EXPECT_FALSE(Game3D::Init());
    // The module is put back before the first ASSERT, which could leave the test and keep the DLL
    // hidden for those that follow.
    ShimResetModules();
    ASSERT_EQ(shim_message_boxes().size(), before + 2);
    EXPECT_EQ(shim_message_boxes()[before].caption, "VodaZov");
    EXPECT_EQ(shim_message_boxes()[before + 1].caption, "Lib");
    EXPECT_EQ(shim_message_boxes()[before + 1].text, "アダプターの初期化に失敗");
    // Release is called after an Init that failed, and the next Init starts from what it leaves.
    Game3D::Release();
    // Here the DLL can be loaded and the failure comes one step later, at the creation of the
    // Direct3D object, whose pointer must then be null.
    sd::SetDirect3DCreateFails(true);
    EXPECT_FALSE(Game3D::Init());
    EXPECT_EQ(g_pD3D, nullptr);
}

TEST_F(Game3DTest, ReleaseLogsEachStepInOrder)
{
    ASSERT_TRUE(start());
    // The managers hold references to the device, so they go before Game3D::Release lets go of it.
    ReleaseEngineManagers();
    FILE* const before = g_pHtmlLog;
    // The log goes to a temporary file for the length of the call, so that it can be read back.
    // The earlier stream is put back before the results are checked.
    g_pHtmlLog = std::tmpfile();
    ASSERT_NE(g_pHtmlLog, nullptr);
    Game3D::Release();
    std::string log;
    // A stream that was written to must be repositioned before it is read, and the reading has to
    // start at the first byte anyway.
    std::rewind(g_pHtmlLog);
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(g_pHtmlLog)) != EOF;) log.push_back(static_cast<char>(c));
    std::fclose(g_pHtmlLog);
    g_pHtmlLog = before;
    EXPECT_EQ(g_pDevice, nullptr);
    EXPECT_EQ(g_pD3D, nullptr);
    size_t at = 0;
    for (const char* line : {"Game3Dクラスの解放", "Direct3Dデバイスを解放", "Direct3Dオブジェクトを解放", "DLLを解放"}) {
        // The search goes on from where the previous line was found, so a line that is present but
        // logged too early fails the test.
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
}

TEST_F(Game3DTest, CreationListFollowsTheCapabilities)
{
    struct Case {
        const char* profile;
        DWORD refuseMixed;  // flags refused on the HAL device
        // The expected attempts in order, without D3DCREATE_MULTITHREADED, which the check below
        // adds to each of them.
        std::vector<std::pair<D3DDEVTYPE, DWORD>> tried;
        bool started;
    };
    // With "hal", mixed vertex processing comes first, and software processing on the same device
    // follows if that is refused. With "nohwtnl" the mixed attempt is left out, and the refused
    // software attempt leads to the REF device. With "noraster" the HAL device is not tried at
    // all.
    const Case cases[] = {
        {"hal", 0, {{D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING}}, true},
        {"hal", D3DCREATE_MIXED_VERTEXPROCESSING,
         {{D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING}, {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING}}, true},
        {"nohwtnl", D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         {{D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING}, {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING}}, true},
        {"noraster", 0, {{D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING}}, true},
    };
    for (const Case& c : cases) {
        sd::SetBackend(sd::Backend::Null);
        sd::ResetProfile();
        sd::SetProfile(sd::ProfileNamed(c.profile));
        // The real attempts also carry D3DCREATE_MULTITHREADED, so the refusal has to match on the
        // given bits and not on the whole flag word.
        if (c.refuseMixed) sd::RefuseCreateDevice(D3DDEVTYPE_HAL, c.refuseMixed, E_OUTOFMEMORY);
        reset_globals(64, 32);
        ASSERT_TRUE(Game3D::Init());
        EXPECT_EQ(Game3D::Start(), c.started) << c.profile;
        const auto& calls = sd::CreateDeviceCalls();
        // This must be an ASSERT, because the loop below indexes both lists with the same counter.
        ASSERT_EQ(calls.size(), c.tried.size()) << c.profile;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].type, c.tried[i].first) << c.profile << " " << i;
            EXPECT_EQ(calls[i].flags, c.tried[i].second | D3DCREATE_MULTITHREADED) << c.profile << " " << i;
        }
        // The device goes before the next round chooses another profile; TearDown would only clean
        // up after the last one.
        stop();
    }
    // Nothing can be made: Start answers false.
    sd::SetBackend(sd::Backend::Null);
    sd::RefuseCreateDevice(D3DDEVTYPE_HAL, 0xFFFFFFFF, E_FAIL);
    sd::RefuseCreateDevice(D3DDEVTYPE_REF, 0xFFFFFFFF, E_FAIL);
    reset_globals(64, 32);
    ASSERT_TRUE(Game3D::Init());
    EXPECT_FALSE(Game3D::Start());
    // The whole list was tried: HAL with mixed processing, HAL with software processing, then REF
    // with software processing.
    EXPECT_EQ(sd::CreateDeviceCalls().size(), 3u);
}

TEST_F(Game3DTest, CachesEqualTheDeviceAndDefaultStateIsSet)
{
    ASSERT_TRUE(start());
    // The device itself tells which numbers are render states. For a number it rejects, the cache
    // must hold all ones, a mark for "no value known".
    for (DWORD s = 0; s < 210; ++s) {
        DWORD v;
        if (g_pDevice->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &v) == D3D_OK) {
            EXPECT_EQ(g_RenderStateCache[s], v) << "render state " << s;
        } else {
            EXPECT_EQ(g_RenderStateCache[s], 0xFFFFFFFFu) << s;
        }
    }
    for (DWORD u = 0; u < 4; ++u) {
        for (DWORD t = 1; t < 33; ++t) {
            DWORD v;
            if (g_pDevice->GetTextureStageState(u, static_cast<D3DTEXTURESTAGESTATETYPE>(t), &v) == D3D_OK) {
                EXPECT_EQ(g_StageStateCache[u][t], v) << u << " " << t;
            }
        }
        // Sampler states are numbered from 1 to 13, so index 0 of each row belongs to no state.
        // The default block keeps 0 there, as checked below.
        for (DWORD t = 1; t < 14; ++t) {
            DWORD v;
            g_pDevice->GetSamplerState(u, static_cast<D3DSAMPLERSTATETYPE>(t), &v);
            EXPECT_EQ(g_SamplerStateCache[u][t], v) << u << " " << t;
        }
    }
    EXPECT_EQ(g_RenderStateCache[D3DRS_LIGHTING], static_cast<uint32_t>(FALSE));
    EXPECT_EQ(g_RenderStateCache[D3DRS_ALPHABLENDENABLE], static_cast<uint32_t>(TRUE));
    EXPECT_EQ(g_StageStateCache[0][D3DTSS_ALPHAOP], static_cast<uint32_t>(D3DTOP_MODULATE));
    EXPECT_EQ(g_SamplerStateCache[2][D3DSAMP_MIPFILTER], static_cast<uint32_t>(D3DTEXF_LINEAR));
    EXPECT_EQ(g_DefaultRenderStates.samplerStates[1][D3DSAMP_MAGFILTER], static_cast<uint32_t>(D3DTEXF_LINEAR));
    EXPECT_EQ(g_DefaultRenderStates.samplerStates[1][0], 0u);
    EXPECT_EQ(g_DefaultRenderStates.alphaTest, 1);
    uint32_t tiny;
    // The near depth is compared by its bits. It is a tiny positive number, about 1e-25, and not
    // zero, which a comparison with a tolerance would not notice.
    std::memcpy(&tiny, &g_Viewport.MinZ, 4);
    EXPECT_EQ(tiny, 0x15F79688u);
    EXPECT_NE(g_TexMemAtStart, 0u);
}

TEST_F(Game3DTest, CompareThenSetReachesTheDeviceOnlyOnAChange)
{
    ASSERT_TRUE(start());
    // Start has set many states already; without this their calls would be counted below.
    sd::ClearRecords(g_pDevice);
    Game3D::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);  // already so
    EXPECT_EQ(count_calls(sd::SetCall::RenderState), 0u);
    // The valid modes are 0 to 8, so 9 must be ignored without touching the device.
    Game3D::SetBlendMode(9);
    EXPECT_EQ(count_calls(sd::SetCall::RenderState), 0u);
    Game3D::SetBlendMode(BLEND_ADD);
    EXPECT_EQ(g_RenderStateCache[D3DRS_BLENDOP], static_cast<uint32_t>(D3DBLENDOP_ADD));
    EXPECT_EQ(g_RenderStateCache[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
    EXPECT_EQ(g_RenderStateCache[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
    // A blend mode writes three states. BLENDOP and SRCBLEND already held ADD and ONE, so the
    // comparison with the cache lets one call through.
    EXPECT_EQ(count_calls(sd::SetCall::RenderState), 1u);  // only DESTBLEND changed
    Game3D::SetBlendMode(BLEND_SUBTRACT_ALPHA);
    EXPECT_EQ(g_RenderStateCache[D3DRS_BLENDOP], static_cast<uint32_t>(D3DBLENDOP_REVSUBTRACT));

    // A material's block decides the filters; the texel offset stays the filter switch's.
    Game3D::SetTextureFilter(false);
    EXPECT_EQ(g_pTextureMgr->texelOffset, 0.0f);
    RenderStateBlock block = g_DefaultRenderStates;
    // The flag is off, yet the magnification filter ends up linear: the sampler states copied with
    // the default block decide it.
    block.linearFilter = 0;
    Game3D::ApplyRenderStates(block);
    EXPECT_EQ(g_SamplerStateCache[0][D3DSAMP_MAGFILTER], static_cast<uint32_t>(D3DTEXF_LINEAR));
    EXPECT_EQ(g_pTextureMgr->texelOffset, 0.0f);

    Game3D::SetFog(0xAB123456, 10.0f, 20.0f);
    // The top byte of the colour, 0xAB here, is dropped.
    EXPECT_EQ(g_RenderStateCache[D3DRS_FOGCOLOR], 0x00123456u);
    // These are the bits of 1.0f, not of the 20.0f passed in. The fog end given to the device is
    // fixed, and the real distance is kept in g_FogFar.
    EXPECT_EQ(g_RenderStateCache[D3DRS_FOGEND], 0x3F800000u);
    EXPECT_EQ(g_FogFar, 20.0f);

    // After a reset the cache was pushed back whole: the old value makes no call.
    Game3D::SetRenderState(D3DRS_TEXTUREFACTOR, 0x11223344);
    Game3D::Reset(true);
    DWORD v;
    // The value is read from the device, not the cache, since only that shows that the reset
    // pushed it back.
    g_pDevice->GetRenderState(D3DRS_TEXTUREFACTOR, &v);
    EXPECT_EQ(v, 0x11223344u);
    sd::ClearRecords(g_pDevice);
    Game3D::SetRenderState(D3DRS_TEXTUREFACTOR, 0x11223344);
    EXPECT_EQ(count_calls(sd::SetCall::RenderState), 0u);
    // A reset with force false on a working device does nothing at all.
    Game3D::Reset(false);
    EXPECT_TRUE(sd::SetCalls(g_pDevice).empty());
}

TEST_F(Game3DTest, FormatChoiceNamesAndTexts)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(Game3D::GetFormat(FORMAT_KIND_AS_GIVEN, D3DFMT_UNKNOWN), D3DFMT_UNKNOWN);
    // 16 lies outside the known kinds, so the answer is UNKNOWN even though a usable format was
    // passed along.
    EXPECT_EQ(Game3D::GetFormat(static_cast<FormatKind>(16), D3DFMT_A8R8G8B8), D3DFMT_UNKNOWN);
    EXPECT_EQ(Game3D::GetFormat(FORMAT_KIND_TEXTURE32, D3DFMT_UNKNOWN), D3DFMT_A8R8G8B8);
    EXPECT_EQ(Game3D::GetFormat(FORMAT_KIND_BACK_BUFFER, D3DFMT_UNKNOWN), D3DFMT_X8R8G8B8);
    // The measured list has no compressed format yet. The explicit kind then answers UNKNOWN,
    // while the kind that merely prefers compression falls back to A8R8G8B8.
    EXPECT_EQ(Game3D::GetFormat(FORMAT_KIND_COMPRESSED_EXPLICIT, D3DFMT_UNKNOWN), D3DFMT_UNKNOWN);
    EXPECT_EQ(Game3D::GetFormat(FORMAT_KIND_ANY_COMPRESSED_FIRST, D3DFMT_UNKNOWN), D3DFMT_A8R8G8B8);
    AdapterFormatReport& r = g_AdapterInfo.formats;
    // The list is edited directly to act as an adapter that supports DXT1, so the same request now
    // succeeds.
    r.textureFormats[r.textureFormatCount++] = D3DFMT_DXT1;
    EXPECT_EQ(Game3D::GetFormat(FORMAT_KIND_COMPRESSED_EXPLICIT, D3DFMT_UNKNOWN), D3DFMT_DXT1);
    // With A8R8G8B8 overwritten, the choice has to move on to the next candidate, A4R4G4B4.
    for (uint32_t i = 0; i < r.textureFormatCount; ++i)
        if (r.textureFormats[i] == D3DFMT_A8R8G8B8) r.textureFormats[i] = D3DFMT_L8;
    r.textureFormatCount--;  // drop DXT1 again
    EXPECT_EQ(Game3D::GetFormat(FORMAT_KIND_ANY_UNCOMPRESSED_FIRST, D3DFMT_UNKNOWN), D3DFMT_A4R4G4B4);
    // In a window the back buffer was X8R8G8B8. In full screen with 32-bit colour off, the format
    // comes from the 16-bit mode in the adapter report.
    g_Windowed = false;
    g_FullScreen32Bit = false;
    g_AdapterInfo.fullScreenMode16.Format = D3DFMT_R5G6B5;
    EXPECT_EQ(Game3D::GetFormat(FORMAT_KIND_BACK_BUFFER, D3DFMT_UNKNOWN), D3DFMT_R5G6B5);
    g_Windowed = true;

    EXPECT_STREQ(Game3D::GetFormatName(D3DFMT_UNKNOWN), "UNKNOWN");
    // A format without a name in the table gives an empty string; the text "UNKNOWN" is kept for
    // D3DFMT_UNKNOWN itself.
    EXPECT_STREQ(Game3D::GetFormatName(D3DFMT_D32_LOCKABLE), "");
    EXPECT_STREQ(Game3D::GetFormatName(D3DFMT_DXT5), "DXT5");
    EXPECT_STREQ(Game3D::GetErrorText(D3D_OK), "エラーは発生していない。");
    EXPECT_STREQ(Game3D::GetErrorText(D3DERR_DEVICELOST),
                 "デバイスが失われていて、現時点では復元できないため、レンダリングは不可能である。");
    // The space at the end is part of the text.
    EXPECT_STREQ(Game3D::GetErrorText(static_cast<HRESULT>(0x88760B58u)), "指定された影響が多すぎる。 ");
    EXPECT_STREQ(Game3D::GetErrorText(0x12345), "未知のエラー。");
}

TEST_F(Game3DTest, PresentParametersOfBothSets)
{
    ASSERT_TRUE(start(1280, 720));
    // The two settings contradict each other on purpose: Start must let mode16 win and clear
    // g_FullScreen32Bit.
    sys_file.mode16 = 1;
    g_FullScreen32Bit = true;
    // A second device, made after the first is let go (the managers hold it
    // too), to read the switch.
    ReleaseEngineManagers();
    g_pBackBuffer->Release();
    g_pBackBuffer = nullptr;
    // Release answers the number of references left. Zero proves that nothing else still holds the
    // first device when the second one is made.
    EXPECT_EQ(g_pDevice->Release(), 0u);
    g_pDevice = nullptr;
    ASSERT_TRUE(Game3D::Start());
    EXPECT_FALSE(g_FullScreen32Bit);
    EXPECT_EQ(g_PresentParamsFullScreen.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(g_PresentParamsWindowed.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(g_PresentParamsFullScreen.Windowed, TRUE);
    EXPECT_EQ(g_PresentParamsWindowed.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(g_PresentParamsWindowed.Flags, static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER));
    // With this format in the 32-bit mode no depth format is found and the answer is UNKNOWN,
    // although the windowed set above got D16.
    g_AdapterInfo.fullScreenMode32.Format = D3DFMT_A8R8G8B8;
    EXPECT_EQ(Game3D::MakePresentParams(nullptr, false, true).AutoDepthStencilFormat, D3DFMT_UNKNOWN);
}

TEST_F(Game3DTest, ClipToViewportShrinksTheSourceInProportion)
{
    ASSERT_TRUE(start());
    const RECT vp{10, 0, 60, 30};
    Game3D::SetViewport(&vp);
    // The destination loses 10 of its 40 pixels on the left, so the source loses the same quarter
    // of its 20 texels: 10 * 20 / 40 = 5.
    RECT dst{0, 0, 40, 20}, src{0, 0, 20, 10};  // twice as wide, 10 pixels left of the viewport
    EXPECT_TRUE(Game3D::ClipToViewport(dst, src));
    EXPECT_EQ(dst.left, 10);
    EXPECT_EQ(src.left, 5);
    // This rectangle lies inside the viewport but has no width, so there is nothing to draw and no
    // proportion to form. The source must stay as it was.
    RECT flat{20, 5, 20, 25}, s2{1, 2, 3, 4};
    EXPECT_FALSE(Game3D::ClipToViewport(flat, s2));
    EXPECT_EQ(s2.left, 1);
    // It starts at x = 100, and the viewport ends at 60.
    RECT out{100, 0, 120, 10}, s3{0, 0, 20, 10};
    EXPECT_FALSE(Game3D::ClipToViewport(out, s3));
}

TEST_F(Game3DTest, BackBufferLockTargetsAndCapture)
{
    ASSERT_TRUE(start(8, 4));
    void* bits = nullptr;
    uint32_t pitch = 0, w = 0, h = 0;
    D3DFORMAT f = D3DFMT_UNKNOWN;
    ASSERT_TRUE(Game3D::LockBackBuffer(&bits, &pitch, &f, &w, &h));
    EXPECT_EQ(f, D3DFMT_X8R8G8B8);
    EXPECT_EQ(w, 8u);
    // Eight pixels of four bytes each.
    EXPECT_EQ(pitch, 32u);
    // The pitch is 8 pixels, so index 8 + 3 is the fourth pixel of the second row. The capture
    // below must show this value at the same place.
    static_cast<uint32_t*>(bits)[8 + 3] = 0xFF123456;  // (3, 1)
    void* again = nullptr;
    // A lock while the buffer is already locked answers true but hands out no pointer, so a caller
    // cannot rely on the result alone.
    EXPECT_TRUE(Game3D::LockBackBuffer(&again, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(again, nullptr);  // outputs untouched
    IDirect3DSurface9* bb = nullptr;
    g_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    bb->UnlockRect();
    bb->Release();
    // The surface was unlocked directly through the device, which does not touch the engine's
    // flag. Left set, it would make the next lock take the early way out tested above.
    g_BackBufferLocked = false;

    CTexture* shot = Game3D::CaptureBackBuffer();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Format(), D3DFMT_X8R8G8B8);
    void* tb = nullptr;
    uint32_t tp = 0;
    ASSERT_TRUE(shot->Lock(nullptr, &tb, &tp, nullptr, nullptr, nullptr));
    // The pitch is in bytes, so it is divided by 4 to step one row in pixels. The texture's own
    // pitch is used, as it need not equal the back buffer's.
    EXPECT_EQ(static_cast<uint32_t*>(tb)[tp / 4 + 3], 0xFF123456u);
    shot->Unlock();
    ReleaseTexture(shot);
    // Without the back buffer's format among the target formats: A8R8G8B8.
    sd::AdapterProfile p = sd::CurrentProfile();
    p.renderTargetFormats = {D3DFMT_A8R8G8B8};
    sd::SetProfile(p);
    shot = Game3D::CaptureBackBuffer();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Format(), D3DFMT_A8R8G8B8);
    ReleaseTexture(shot);

    // Switching targets: the viewport follows, Z goes off, a dead target is forgotten.
    CTexture* rt = g_pTextureMgr->CreateRenderTarget(4, 4, FORMAT_KIND_TEXTURE32);
    ASSERT_TRUE(Game3D::SetRenderTarget(rt));
    EXPECT_EQ(g_Viewport.Width, 4u);
    EXPECT_EQ(g_pRenderTargetTex, rt);
    EXPECT_EQ(g_RenderStateCache[D3DRS_ZENABLE], 0u);
    // A reset while the texture is the target makes it the target again and
    // keeps the viewport and the z states that were set after the switch.
    const RECT part{1, 1, 3, 4};
    Game3D::SetViewport(&part);
    Game3D::SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    Game3D::Reset(true);
    EXPECT_EQ(g_Viewport.X, 1u);
    EXPECT_EQ(g_Viewport.Height, 3u);
    EXPECT_EQ(g_RenderStateCache[D3DRS_ZENABLE], static_cast<uint32_t>(D3DZB_TRUE));
    DWORD z = 0;
    g_pDevice->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, static_cast<DWORD>(D3DZB_TRUE));
    // The device's viewport is checked besides g_Viewport, because the reset has to restore both.
    D3DVIEWPORT9 vp{};
    g_pDevice->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 2u);
    IDirect3DSurface9* onDevice = nullptr;
    IDirect3DSurface9* level0 = nullptr;
    g_pDevice->GetRenderTarget(0, &onDevice);
    rt->GetSurfaceLevel0(&level0);
    // The reset makes default-pool surfaces anew, so the device must hold the texture's present
    // surface and not one from before.
    EXPECT_EQ(onDevice, level0);
    // Both getters added a reference. They are given back before the texture is released, so that
    // its surface is not kept alive.
    onDevice->Release();
    level0->Release();
    // The texture is released while it is still the target; g_pRenderTargetTex must not be left
    // pointing to it.
    ReleaseTexture(rt);
    EXPECT_EQ(g_pRenderTargetTex, nullptr);
    // A null target means the back buffer, and the viewport returns to the virtual screen's size.
    ASSERT_TRUE(Game3D::SetRenderTarget(nullptr));
    EXPECT_EQ(g_Viewport.Width, static_cast<DWORD>(g_VirtualWidth));
}
