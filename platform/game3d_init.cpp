// Game3D start-up and release: the Direct3D library and object, and the
// measurement of the default adapter (identity, display modes, accepted
// formats, capabilities) into g_AdapterInfo and the system file.
#include <cstdio>
#include <cstring>

#include "app/sys_file.h"
#include "platform/game3d.h"
#include "platform/log.h"
#include "platform/startup.h"

// Loads d3d9.dll at run time, creates the Direct3D object from it and questions the default
// adapter through that object. Init runs three steps in a fixed order: LoadDirect3D fills g_pD3D,
// which ReportAdapter and ReportCaps then use without testing it. Both reports write into
// g_AdapterInfo, copy their part as raw bytes into sys_file and log what they find as they go.
// DigestCaps turns the raw capability words into the digest that ReportCaps logs. Release undoes
// the start-up in reverse, and also gives up the device and back buffer held in the globals here.
HMODULE g_hD3D9Dll = nullptr;
IDirect3D9* g_pD3D = nullptr;
IDirect3DDevice9* g_pDevice = nullptr;
IDirect3DSurface9* g_pBackBuffer = nullptr;
AdapterInfo g_AdapterInfo = {};

namespace {

// The formats tried for textures and render targets, in this order.
const D3DFORMAT kCandidateFormats[56] = {
    D3DFMT_R5G6B5,       D3DFMT_X1R5G5B5,      D3DFMT_A1R5G5B5,    D3DFMT_A4R4G4B4,     D3DFMT_R8G8B8,
    D3DFMT_A8R8G8B8,     D3DFMT_X8R8G8B8,      D3DFMT_R3G3B2,      D3DFMT_A8,           D3DFMT_A8R3G3B2,
    D3DFMT_X4R4G4B4,     D3DFMT_A2B10G10R10,   D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16, D3DFMT_A8P8,
    D3DFMT_P8,           D3DFMT_L8,            D3DFMT_L16,         D3DFMT_A8L8,         D3DFMT_A4L4,
    D3DFMT_V8U8,         D3DFMT_Q8W8V8U8,      D3DFMT_V16U16,      D3DFMT_Q16W16V16U16, D3DFMT_CxV8U8,
    D3DFMT_L6V5U5,       D3DFMT_X8L8V8U8,      D3DFMT_A2W10V10U10, D3DFMT_G8R8_G8B8,    D3DFMT_R8G8_B8G8,
    D3DFMT_DXT5,         D3DFMT_DXT4,          D3DFMT_DXT3,        D3DFMT_DXT2,         D3DFMT_DXT1,
    D3DFMT_UYVY,         D3DFMT_YUY2,          D3DFMT_D16_LOCKABLE, D3DFMT_D32,         D3DFMT_D15S1,
    D3DFMT_D24S8,        D3DFMT_D24X8,         D3DFMT_D24X4S4,     D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8,
    D3DFMT_D16,          D3DFMT_VERTEXDATA,    D3DFMT_INDEX16,     D3DFMT_INDEX32,      D3DFMT_R16F,
    D3DFMT_G16R16F,      D3DFMT_A16B16G16R16F, D3DFMT_R32F,        D3DFMT_G32R32F,      D3DFMT_A32B32G32R32F,
    D3DFMT_G16R16,
};

// Depth formats are tried in this order, which is also the order they take in the depth list. The
// two lockable depth formats appear only among the texture candidates above.
const D3DFORMAT kDepthFormats[7] = {D3DFMT_D16,    D3DFMT_D32,    D3DFMT_D24S8, D3DFMT_D24X8,
                                    D3DFMT_D24X4S4, D3DFMT_D24FS8, D3DFMT_D15S1};

// Copies at most 127 characters, so the last byte stays zero and the result is terminated even
// when the source is longer: a 200-character description keeps its first 127. Clearing the whole
// array first leaves nothing of an earlier, longer text behind the new one.
void copy_text(char (&dst)[128], const char* src)
{
    std::memset(dst, 0, sizeof dst);
    std::memcpy(dst, src, strnlen(src, sizeof dst - 1));
}

// Adds a value and advances the caller's count together, so the count is also the index of the
// next free slot. Once 256 values are stored, further ones are dropped without notice.
void append(uint32_t& count, uint32_t (&list)[256], uint32_t value)
{
    if (count < 256) list[count++] = value;
}

// Reduces a flag test to exactly 1 or 0. Returning the masked word itself would lose high flags in
// the narrowing to a byte: D3DPTFILTERCAPS_MAGFLINEAR is 0x02000000, whose low byte is 0.
uint8_t bit(DWORD word, DWORD flag) { return (word & flag) ? 1 : 0; }

// Writes one capability line to the log, with a circle for nonzero and a cross for zero. Where a
// flag stands for a restriction, the caller inverts it first.
void yes_no(uint8_t value, const char* label)
{
    HtmlLogPrint("　　　[ %s ] %s", value ? "○" : "×", label);
    HtmlLogBreak();
}

// Logs the numeric limits from an already filled digest and queries nothing itself. ReportCaps
// ends with it, and the wrapper below offers the same lines to callers outside this file.
void device_value_lines(const DeviceCapsDigest& c)
{
    HtmlLogPrint("　　　ポイントサイズ [ %.3lf ]", static_cast<double>(c.maxPointSize));
    HtmlLogBreak();
    const struct {
        const char* format;
        uint32_t value;
    } lines[] = {
        {"　　　最大プリミティブ数 [ %u ]", c.maxPrimitiveCount},
        {"　　　最大インデックス数 [ %u ]", c.maxVertexIndex},
        {"　　　最大テクスチャステージ数 [ %u ]", c.maxTextureBlendStages},
        {"　　　最大マルチテクスチャ数 [ %u ]", c.maxSimultaneousTextures},
        {"　　　最大ハードウェアライト数 [ %u ]", c.maxActiveLights},
        {"　　　最大ブレンドマトリックス数 [ %u ]", c.maxVertexBlendMatrices},
        {"　　　最大ブレンドインデックス数 [ %u ]", c.maxVertexBlendMatrixIndex},
        {"　　　最大頂点シェーダー定数数 [ %u ]", c.maxVertexShaderConst},
    };
    // Each format in the table must hold exactly one %u, since it is passed on with a single
    // 32-bit value.
    for (const auto& l : lines) {
        HtmlLogPrint(l.format, l.value);
        HtmlLogBreak();
    }
    // A shader version word carries the major number in bits 8 to 15 and the minor in bits 0 to 7,
    // with a type marker above them that the masks remove: 0xFFFE0300 prints as 3.0.
    HtmlLogPrint("　　　頂点シェーダーバージョン [ %u.%u ]", (c.vertexShaderVersion >> 8) & 0xFF, c.vertexShaderVersion & 0xFF);
    HtmlLogBreak();
    HtmlLogPrint("　　　ピクセルシェーダーバージョン[ %u.%u ]", (c.pixelShaderVersion >> 8) & 0xFF, c.pixelShaderVersion & 0xFF);
    HtmlLogBreak();
    HtmlLogPrint("　　　動的フロー制御命令のネスティング [ %u ]", c.dynamicFlowControlDepth);
    HtmlLogBreak();
    HtmlLogPrint("　　　静的フロー制御命令のネスティング [ %u ]", c.staticFlowControlDepth);
    HtmlLogBreak();
}

}  // namespace

// Gives the helper above a name with external linkage, as the anonymous namespace hides the
// original from other source files.
void Game3DDeviceValueLines(const DeviceCapsDigest& c) { device_value_lines(c); }

namespace Game3D {


// The short-circuit keeps the order: once a step returns false, the later ones are not run. Only
// LoadDirect3D can return false here, since both reports end in true. A failed start is not undone
// on the spot; Release copes with it by testing each global.
bool Init()
{
    HtmlLogHeading("Game3Dクラスの初期化");
    if (!LoadDirect3D() || !ReportAdapter() || !ReportCaps()) {
        ErrorBox(MB_ICONERROR, "Lib", "アダプターの初期化に失敗");
        return false;
    }
    return true;
}

// Goes from the dependent object to what it rests on: back buffer, device, Direct3D object, DLL.
// Each global is tested and then nulled, so a start that stopped halfway is accepted and a second
// call releases nothing twice. The log lines are written even where there was nothing to release.
void Release()
{
    HtmlLogHeading("Game3Dクラスの解放");
    if (g_pBackBuffer) {
        g_pBackBuffer->Release();
        g_pBackBuffer = nullptr;
    }
    if (g_pDevice) {
        g_pDevice->Release();
        g_pDevice = nullptr;
    }
    HtmlLogPrint("Direct3Dデバイスを解放");
    HtmlLogBreak();
    if (g_pD3D) {
        g_pD3D->Release();
        g_pD3D = nullptr;
    }
    HtmlLogPrint("Direct3Dオブジェクトを解放");
    HtmlLogBreak();
    // The DLL must go last, because the Release calls above run code that lives inside it.
    if (g_hD3D9Dll) {
        FreeLibrary(g_hD3D9Dll);
        g_hD3D9Dll = nullptr;
    }
    HtmlLogPrint("DLLを解放");
    HtmlLogBreak();
}

// Resolves Direct3DCreate9 by name at run time, so a missing DLL or export can be reported in the
// log and a message box. Each failure returns at once and leaves g_pD3D unset, while the DLL
// handle, if already obtained, stays in g_hD3D9Dll for Release to free.
bool LoadDirect3D()
{
    g_hD3D9Dll = LoadLibraryA("d3d9.dll");
    if (!g_hD3D9Dll) {
        HtmlLogRed("　　　エラー : DLLの読み込みに失敗");
        HtmlLogBreak();
        HtmlLogRed("　　　DirectX9cが正しくインストールされているか確認して下さい");
        HtmlLogBreak();
        // The message is passed as an argument to %s, so its own text is not read as a format
        // string.
        ErrorBox(MB_ICONERROR, "VodaZov", "%s", "DLLの読み込みに失敗\nDirectX9.0cが正しくインストールされているか\n確認して下さい");
        return false;
    }
    using CreateFn = IDirect3D9* (*)(UINT);
    auto create = reinterpret_cast<CreateFn>(GetProcAddress(g_hD3D9Dll, "Direct3DCreate9"));
    if (!create) {
        HtmlLogRed("　　　エラー : DLLからの関数呼び出しに失敗");
        HtmlLogBreak();
        HtmlLogRed("　　　DirectX9.0cが正しくインストールされているか確認して下さい");
        HtmlLogBreak();
        ErrorBox(MB_ICONERROR, "VodaZov", "%s", "DLLからの関数呼び出しに失敗\nDirectX9cが正しくインストールされているか\n確認して下さい");
        return false;
    }
    // Direct3DCreate9 returns null when the runtime does not accept the header version passed in,
    // so a DLL that loads and has the export can still fail here.
    g_pD3D = create(D3D_SDK_VERSION);
    if (!g_pD3D) {
        HtmlLogRed("　　　エラー : Direct3Dオブジェクトの生成に失敗");
        HtmlLogBreak();
        HtmlLogRed("　　　DirectX9cが正しくインストールされているか確認して下さい");
        HtmlLogBreak();
        ErrorBox(MB_ICONERROR, "VodaZov", "%s",
                 "Direct3Dオブジェクトの生成に失敗\nDirectX9cが正しくインストールされているか\n確認して下さい");
        return false;
    }
    return true;
}

// Needs g_pD3D, and g_ScreenWidth and g_ScreenHeight set beforehand. The steps feed each other:
// the mode list of step 3 is searched in step 4, and the 32-bit mode found there decides the
// adapter format for the format checks. The report is copied to sys_file last, when its lists are
// complete.
bool ReportAdapter()
{
    AdapterInfo& a = g_AdapterInfo;
    // 1. Identity.
    HtmlLogBlue("アダプター情報");
    HtmlLogBreak();
    D3DADAPTER_IDENTIFIER9 id{};
    // If the identity can't be read, the text fields keep their earlier contents and the report
    // goes on with the display modes.
    if (SUCCEEDED(g_pD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id))) {
        copy_text(a.description, id.Description);
        copy_text(a.driver, id.Driver);
        // The driver version is four 16-bit numbers packed in two words. HighPart is signed, so it
        // is made unsigned before shifting. With hi 0x00090012 and lo 0x000D1234 the stored text
        // is 9.18.13.4660, while the log splits it into product 9 and version 18.13.4660.
        const uint32_t hi = static_cast<uint32_t>(id.DriverVersion.HighPart), lo = id.DriverVersion.LowPart;
        std::snprintf(a.driverVersion, sizeof a.driverVersion, "%u.%u.%u.%u", hi >> 16, hi & 0xFFFF, lo >> 16, lo & 0xFFFF);
        HtmlLogPrint("　　　Name [ %s ]", id.Description);
        HtmlLogBreak();
        HtmlLogPrint("　　　Device [ %s ]", id.DeviceName);
        HtmlLogBreak();
        HtmlLogPrint("　　　Driver [ %s ]", id.Driver);
        HtmlLogBreak();
        HtmlLogPrint("　　　Product [ %u ]", hi >> 16);
        HtmlLogBreak();
        HtmlLogPrint("　　　Version [ %u.%u.%u ]", hi & 0xFFFF, lo >> 16, lo & 0xFFFF);
        HtmlLogBreak();
        HtmlLogPrint("　Windows Hardware Quality Lab (WHQL) 認証レベル");
        HtmlLogBreak();
        // Values above 1 hold a date, with the year in the upper 16 bits, then a byte each for
        // month and day: 0x07D90A16 prints as 2009.10.22.
        if (id.WHQLLevel == 0) HtmlLogPrint("　　　認証されていない。");
        else if (id.WHQLLevel == 1) HtmlLogPrint("　　　WHQL の認証は受けているが、利用できる日付情報はない。");
        else HtmlLogPrint("　　　%u.%u.%u", id.WHQLLevel >> 16, (id.WHQLLevel >> 8) & 0xFF, id.WHQLLevel & 0xFF);
        HtmlLogBreak();
    }
    HtmlLogBreak();

    // 2. The current display mode.
    HtmlLogBlue("現在の画面情報");
    HtmlLogBreak();
    const bool modeRead = SUCCEEDED(g_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &a.currentMode));
    // The copy supplies the fallback size for step 4. If the mode was not read and the structure
    // is still zero, that size is 0 x 0.
    a.desktopMode = a.currentMode;
    if (modeRead) {
        HtmlLogPrint("　　　Width [ %u ]", a.currentMode.Width);
        HtmlLogBreak();
        HtmlLogPrint("　　　Height [ %u ]", a.currentMode.Height);
        HtmlLogBreak();
        HtmlLogPrint("　　　RefreshRate [ %u ]", a.currentMode.RefreshRate);
        HtmlLogBreak();
        HtmlLogPrint("　　　Format [ %s ]", GetFormatName(a.currentMode.Format));
        HtmlLogBreak();
    }

    // 3. Full-screen modes, merged by size and format (highest refresh rate).
    HtmlLogBlue("使用可能な画面モードを列挙");
    HtmlLogBreak();
    AdapterFormatReport& r = a.formats;
    // The order of these formats carries into the mode list and matters to the search in step 4,
    // where a later match replaces an earlier one.
    for (D3DFORMAT bb : {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5}) {
        const UINT n = g_pD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, bb);
        if (n > 0) {
            HtmlLogBold("　BackBuffer Format [ %s ]", GetFormatName(bb));
            HtmlLogBreak();
        }
        for (UINT i = 0; i < n; ++i) {
            D3DDISPLAYMODE m{};
            if (FAILED(g_pD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, bb, i, &m))) continue;
            bool merged = false;
            // The adapter lists a size once per refresh rate. Finding 1920 x 1080 at 60, then 144,
            // then 120 Hz leaves one record holding 144. The same size in another format gets its
            // own record.
            for (uint32_t k = 0; k < r.modeCount; ++k) {
                DisplayModeRecord& e = r.modes[k];
                if (e.width == m.Width && e.height == m.Height && e.format == m.Format) {
                    if (m.RefreshRate > e.refreshRate) e.refreshRate = m.RefreshRate;
                    merged = true;
                    break;
                }
            }
            // With 256 records stored, new sizes are dropped, but the loop keeps running so that a
            // later entry can still raise the rate of a stored one.
            if (merged || r.modeCount >= 256) continue;
            r.modes[r.modeCount++] = {m.Width, m.Height, m.RefreshRate, static_cast<uint32_t>(m.Format)};
            HtmlLogPrint("　　　[ %u x %u ] [ %uHz ]", m.Width, m.Height, m.RefreshRate);
            HtmlLogBreak();
        }
        HtmlLogBreak();
    }

    // 4. The full-screen modes of the configured size (else the desktop's).
    HtmlLogBlue("フルスクリーン用ディスプレイモードの検索");
    HtmlLogBreak();
    // D3DFMT_UNKNOWN means "not found" from here on. Both fields must be set before the first
    // search, because the fallback and the choice of adapter format test for it.
    a.fullScreenMode16.Format = D3DFMT_UNKNOWN;
    a.fullScreenMode32.Format = D3DFMT_UNKNOWN;
    // Searches the merged list for an exact size and fills only the wanted colour depths, leaving
    // a field alone when nothing matches. The last match wins: if a size exists in both 16-bit
    // formats, R5G6B5 is kept, as it was listed after X1R5G5B5.
    auto pick = [&](uint32_t w, uint32_t h, bool want16, bool want32) {
        for (uint32_t k = 0; k < r.modeCount; ++k) {
            const DisplayModeRecord& e = r.modes[k];
            if (e.width != w || e.height != h) continue;
            const D3DDISPLAYMODE m{e.width, e.height, e.refreshRate, static_cast<D3DFORMAT>(e.format)};
            if (want32 && e.format == D3DFMT_X8R8G8B8) a.fullScreenMode32 = m;
            if (want16 && (e.format == D3DFMT_R5G6B5 || e.format == D3DFMT_X1R5G5B5)) a.fullScreenMode16 = m;
        }
    };
    pick(static_cast<uint32_t>(g_ScreenWidth), static_cast<uint32_t>(g_ScreenHeight), true, true);
    HtmlLogPrint("　　　16BitColor [ %s ]", GetFormatName(a.fullScreenMode16.Format));
    HtmlLogBreak();
    HtmlLogPrint("　　　32BitColor [ %s ]", GetFormatName(a.fullScreenMode32.Format));
    HtmlLogBreak();
    // Only a depth still missing is looked up at the desktop size, so a mode found at the
    // configured size is not overwritten. If 800 x 600 gave a 32-bit mode but no 16-bit one, just
    // the 16-bit mode is sought here. It can remain unknown.
    pick(a.desktopMode.Width, a.desktopMode.Height, a.fullScreenMode16.Format == D3DFMT_UNKNOWN,
         a.fullScreenMode32.Format == D3DFMT_UNKNOWN);

    // 5.-8. The format lists, checked against the adapter format.
    const D3DFORMAT adapterFormat = a.fullScreenMode32.Format != D3DFMT_UNKNOWN ? a.fullScreenMode32.Format
                                                                                : a.currentMode.Format;
    HtmlLogBlue("使用可能なテクスチャフォーマットを列挙");
    HtmlLogBreak();
    for (D3DFORMAT f : kCandidateFormats) {
        // Usage 0 asks for plain sampling as a texture. The answer holds for the adapter format
        // passed in: that of the 32-bit full-screen mode if one was found, otherwise that of the
        // current display mode.
        if (FAILED(g_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, 0, D3DRTYPE_TEXTURE, f)))
            continue;
        append(r.textureFormatCount, r.textureFormats, f);
        HtmlLogPrint("　　　[ %s ]", GetFormatName(f));
        HtmlLogBreak();
    }
    HtmlLogBlue("使用可能なレンダリングターゲットテクスチャフォーマットを列挙");
    HtmlLogBreak();
    for (D3DFORMAT f : kCandidateFormats) {
        // Runs the same candidates again with the render target usage, since a format that can be
        // sampled can't necessarily be drawn into.
        if (FAILED(g_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_RENDERTARGET,
                                             D3DRTYPE_TEXTURE, f)))
            continue;
        append(r.renderTargetFormatCount, r.renderTargetFormats, f);
        HtmlLogPrint("　　　[ %s ]", GetFormatName(f));
        HtmlLogBreak();
    }
    HtmlLogBlue("使用可能な深度バッファフォーマットを列挙");
    HtmlLogBreak();
    for (D3DFORMAT f : kDepthFormats) {
        // Depth formats are checked as surfaces, not textures, so this list says nothing about
        // sampling a depth buffer.
        if (FAILED(g_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, f)))
            continue;
        append(r.depthFormatCount, r.depthFormats, f);
        HtmlLogPrint("　　　[ %s ]", GetFormatName(f));
        HtmlLogBreak();
    }

    // 9. Into the system file.
    std::memcpy(sys_file.adapter_report, &r, sizeof r);
    // Queries that fail only leave gaps in the report; they don't stop the start-up.
    return true;
}

// Converts the capability words into one-byte flags and plain numbers, touching no globals. The
// position of each flag in the arrays is a contract with the label tables in ReportCaps, so a
// change of order here must be made there too.
void DigestCaps(const D3DCAPS9& c, DeviceCapsDigest& d)
{
    // Clears padding bytes as well as fields, which matters because ReportCaps copies the digest
    // out as raw bytes.
    std::memset(&d, 0, sizeof d);
    d.pureDevice = bit(c.DevCaps, D3DDEVCAPS_PUREDEVICE);
    d.hwTransformLight = bit(c.DevCaps, D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    d.hwRasterization = bit(c.DevCaps, D3DDEVCAPS_HWRASTERIZATION);
    d.deviceType = c.DeviceType;
    d.minfAnisotropic = bit(c.TextureFilterCaps, D3DPTFILTERCAPS_MINFANISOTROPIC);
    d.magfAnisotropic = bit(c.TextureFilterCaps, D3DPTFILTERCAPS_MAGFANISOTROPIC);
    d.dither = bit(c.RasterCaps, D3DPRASTERCAPS_DITHER);
    d.depthBias = bit(c.RasterCaps, D3DPRASTERCAPS_DEPTHBIAS);
    d.wBuffer = bit(c.RasterCaps, D3DPRASTERCAPS_WBUFFER);
    d.autoGenMipmap = bit(c.Caps2, D3DCAPS2_CANAUTOGENMIPMAP);
    const DWORD cmp[8] = {D3DPCMPCAPS_ALWAYS, D3DPCMPCAPS_EQUAL,     D3DPCMPCAPS_GREATER, D3DPCMPCAPS_GREATEREQUAL,
                          D3DPCMPCAPS_LESS,   D3DPCMPCAPS_LESSEQUAL, D3DPCMPCAPS_NEVER,   D3DPCMPCAPS_NOTEQUAL};
    // Slot i answers for cmp[i], so slot 0 is ALWAYS and slot 7 is NOTEQUAL, whatever the numeric
    // order of the flags.
    for (int i = 0; i < 8; ++i) d.zCompare[i] = bit(c.ZCmpCaps, cmp[i]);
    const DWORD blend[14] = {D3DPBLENDCAPS_BLENDFACTOR,  D3DPBLENDCAPS_BOTHINVSRCALPHA, D3DPBLENDCAPS_BOTHSRCALPHA,
                             D3DPBLENDCAPS_DESTALPHA,    D3DPBLENDCAPS_DESTCOLOR,       D3DPBLENDCAPS_INVDESTALPHA,
                             D3DPBLENDCAPS_INVDESTCOLOR, D3DPBLENDCAPS_INVSRCALPHA,     D3DPBLENDCAPS_INVSRCCOLOR,
                             D3DPBLENDCAPS_ONE,          D3DPBLENDCAPS_SRCALPHA,        D3DPBLENDCAPS_SRCALPHASAT,
                             D3DPBLENDCAPS_SRCCOLOR,     D3DPBLENDCAPS_ZERO};
    // One table serves both blend sides, as the source and destination words use the same flag
    // values; index 9, for example, is ONE in both arrays.
    for (int i = 0; i < 14; ++i) {
        d.srcBlend[i] = bit(c.SrcBlendCaps, blend[i]);
        d.destBlend[i] = bit(c.DestBlendCaps, blend[i]);
    }
    d.cubeMap = bit(c.TextureCaps, D3DPTEXTURECAPS_CUBEMAP);
    d.mipMap = bit(c.TextureCaps, D3DPTEXTURECAPS_MIPMAP);
    d.perspective = bit(c.TextureCaps, D3DPTEXTURECAPS_PERSPECTIVE);
    // This flag and the next are restrictions: 1 means that textures are held to power-of-two
    // sizes, or to squares. ReportCaps inverts both for the log.
    d.pow2 = bit(c.TextureCaps, D3DPTEXTURECAPS_POW2);
    d.squareOnly = bit(c.TextureCaps, D3DPTEXTURECAPS_SQUAREONLY);
    const DWORD address[6] = {D3DPTADDRESSCAPS_BORDER, D3DPTADDRESSCAPS_CLAMP,      D3DPTADDRESSCAPS_INDEPENDENTUV,
                              D3DPTADDRESSCAPS_MIRROR, D3DPTADDRESSCAPS_MIRRORONCE, D3DPTADDRESSCAPS_WRAP};
    for (int i = 0; i < 6; ++i) d.address[i] = bit(c.TextureAddressCaps, address[i]);
    d.maxAnisotropy = c.MaxAnisotropy;
    d.maxTextureWidth = c.MaxTextureWidth;
    d.maxTextureHeight = c.MaxTextureHeight;
    d.maxTextureRepeat = c.MaxTextureRepeat;
    d.maxTextureAspectRatio = c.MaxTextureAspectRatio;
    const DWORD stencil[9] = {D3DSTENCILCAPS_KEEP,   D3DSTENCILCAPS_ZERO, D3DSTENCILCAPS_REPLACE,
                              D3DSTENCILCAPS_INCRSAT, D3DSTENCILCAPS_DECRSAT, D3DSTENCILCAPS_INVERT,
                              D3DSTENCILCAPS_INCR,   D3DSTENCILCAPS_DECR, D3DSTENCILCAPS_TWOSIDED};
    // The first eight slots are stencil operations; the last tells whether two-sided stencil is
    // supported.
    for (int i = 0; i < 9; ++i) d.stencil[i] = bit(c.StencilCaps, stencil[i]);
    const DWORD mag[5] = {D3DPTFILTERCAPS_MAGFPOINT, D3DPTFILTERCAPS_MAGFLINEAR, D3DPTFILTERCAPS_MAGFANISOTROPIC,
                          D3DPTFILTERCAPS_MAGFPYRAMIDALQUAD, D3DPTFILTERCAPS_MAGFGAUSSIANQUAD};
    const DWORD min[5] = {D3DPTFILTERCAPS_MINFPOINT, D3DPTFILTERCAPS_MINFLINEAR, D3DPTFILTERCAPS_MINFANISOTROPIC,
                          D3DPTFILTERCAPS_MINFPYRAMIDALQUAD, D3DPTFILTERCAPS_MINFGAUSSIANQUAD};
    // The two tables list the same filter kinds in the same order, so one index means the same
    // kind in both arrays.
    for (int i = 0; i < 5; ++i) {
        d.magFilter[i] = bit(c.TextureFilterCaps, mag[i]);
        d.minFilter[i] = bit(c.TextureFilterCaps, min[i]);
    }
    d.mipFilter[0] = bit(c.TextureFilterCaps, D3DPTFILTERCAPS_MIPFPOINT);
    d.mipFilter[1] = bit(c.TextureFilterCaps, D3DPTFILTERCAPS_MIPFLINEAR);
    // Same flag names as the texture filters, but read from the separate StretchRect word. The
    // slots alternate between minify and magnify: point for both, then linear for both.
    d.stretchRect[0] = bit(c.StretchRectFilterCaps, D3DPTFILTERCAPS_MINFPOINT);
    d.stretchRect[1] = bit(c.StretchRectFilterCaps, D3DPTFILTERCAPS_MAGFPOINT);
    d.stretchRect[2] = bit(c.StretchRectFilterCaps, D3DPTFILTERCAPS_MINFLINEAR);
    d.stretchRect[3] = bit(c.StretchRectFilterCaps, D3DPTFILTERCAPS_MAGFLINEAR);
    d.maxVertexW = c.MaxVertexW;
    d.guardBand[0] = c.GuardBandLeft;
    d.guardBand[1] = c.GuardBandTop;
    d.guardBand[2] = c.GuardBandRight;
    d.guardBand[3] = c.GuardBandBottom;
    d.maxPointSize = c.MaxPointSize;
    d.maxPrimitiveCount = c.MaxPrimitiveCount;
    d.maxVertexIndex = c.MaxVertexIndex;
    d.maxTextureBlendStages = c.MaxTextureBlendStages;
    d.maxSimultaneousTextures = c.MaxSimultaneousTextures;
    d.maxActiveLights = c.MaxActiveLights;
    d.maxVertexBlendMatrices = c.MaxVertexBlendMatrices;
    d.maxVertexBlendMatrixIndex = c.MaxVertexBlendMatrixIndex;
    // Version words are stored whole; device_value_lines splits them into major and minor when
    // printing.
    d.vertexShaderVersion = c.VertexShaderVersion;
    d.pixelShaderVersion = c.PixelShaderVersion;
    d.maxVertexShaderConst = c.MaxVertexShaderConst;
    d.dynamicFlowControlDepth = static_cast<uint32_t>(c.VS20Caps.DynamicFlowControlDepth);
    d.staticFlowControlDepth = static_cast<uint32_t>(c.VS20Caps.StaticFlowControlDepth);
}

// Needs g_pD3D from LoadDirect3D. The digest is built in g_AdapterInfo and copied to sys_file
// before any logging, and the log is then written from the digest, not from the raw structure.
bool ReportCaps()
{
    HtmlLogBlue("デバイス能力の取得");
    HtmlLogBreak();
    D3DCAPS9 caps{};
    // Asks about the hardware device type, the same one ReportAdapter uses for its format checks.
    g_pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    DeviceCapsDigest& c = g_AdapterInfo.caps;
    DigestCaps(caps, c);
    std::memcpy(sys_file.caps_digest, &c, sizeof c);

    HtmlLogBold("　デバイス能力");
    HtmlLogBreak();
    const uint8_t device[9] = {c.pureDevice, c.hwTransformLight, c.hwRasterization, c.minfAnisotropic, c.magfAnisotropic,
                               c.dither,     c.depthBias,        c.wBuffer,         c.autoGenMipmap};
    const char* deviceLabels[9] = {"ピュアデバイス", "ハードウェアＴｎＬ", "ハードウェアラスタライズ",
                                   "縮小異方性フィルタリング", "拡大異方性フィルタリング", "ディザリング",
                                   "深度バイアス", "Ｗバッファ", "ミップマップ自動生成"};
    // Flags and labels are paired by index alone, so an entry added to one array needs its partner
    // at the same place in the other.
    for (int i = 0; i < 9; ++i) yes_no(device[i], deviceLabels[i]);
    HtmlLogBold("　深度テスト能力");
    HtmlLogBreak();
    const char* zLabels[8] = {"深度テスト ALWAYS", "深度テスト EQUAL", "深度テスト GREATER", "深度テスト GREATER EQUA",
                              "深度テスト LESS", "深度テスト LESS EQUAL", "深度テスト NEVER", "深度テスト NOT EQUAL"};
    for (int i = 0; i < 8; ++i) yes_no(c.zCompare[i], zLabels[i]);
    const char* blendNames[14] = {"BLEND FACTOR",  "BOTH INVSRC",   "BOTH SRC", "DEST ALPHA",    "DEST COLOR",
                                  "INV DEST ALPHA", "INV DEST COLOR", "INV SRC ALPHA", "INV SRC COLOR", "ONE",
                                  "SRC ALPHA",     "SRC ALPHA SAT", "SRC COLOR", "ZERO"};
    // One buffer serves the blend, address and stencil labels. Each label is logged before the
    // next overwrites it, and snprintf cuts anything beyond 63 bytes.
    char label[64];
    HtmlLogBold("　ソースブレンド能力");
    HtmlLogBreak();
    for (int i = 0; i < 14; ++i) {
        std::snprintf(label, sizeof label, "ソースブレンド %s", blendNames[i]);
        yes_no(c.srcBlend[i], label);
    }
    HtmlLogBold("　テストブレンド能力");
    HtmlLogBreak();
    for (int i = 0; i < 14; ++i) {
        std::snprintf(label, sizeof label, "テストブレンド %s", blendNames[i]);
        yes_no(c.destBlend[i], label);
    }
    HtmlLogBold("　テクスチャ能力");
    HtmlLogBreak();
    yes_no(c.cubeMap, "キューブマップ");
    yes_no(c.mipMap, "ミップマップ");
    yes_no(c.perspective, "パースペクティブコレクト");
    // The labels ask whether other sizes and non-square textures are possible, the opposite of
    // what the flags say, so a cleared flag shows as a circle.
    yes_no(c.pow2 == 0, "２のべき乗以外のテクスチャ");
    yes_no(c.squareOnly == 0, "正方形以外のテクスチャ");
    const char* addressNames[6] = {"BORDER", "CLAMP", "INDEPENDENT", "MIRROR", "MIRROR RONCE", "WRAP"};
    for (int i = 0; i < 6; ++i) {
        std::snprintf(label, sizeof label, "テクスチャ %s", addressNames[i]);
        yes_no(c.address[i], label);
    }
    const struct {
        const char* format;
        uint32_t value;
    } values[] = {{"　　　テクスチャ最大横幅 [ %u ]", c.maxTextureWidth},
                  {"　　　テクスチャ最大縦幅 [ %u ]", c.maxTextureHeight},
                  {"　　　テクスチャ最大リピート数 [ %u ]", c.maxTextureRepeat},
                  {"　　　テクスチャ最大アスペクト [ %u ]", c.maxTextureAspectRatio},
                  {"　　　テクスチャ異方性の次数 [ %u ]", c.maxAnisotropy}};
    for (const auto& v : values) {
        HtmlLogPrint(v.format, v.value);
        HtmlLogBreak();
    }
    HtmlLogBold("　ステンシル能力");
    HtmlLogBreak();
    // Must follow the order of the stencil table in DigestCaps, as must the address names above
    // for theirs.
    const char* stencilNames[9] = {"KEEP", "ZERO", "REPLACE", "INCRSAT", "DECRSAT", "INVERT", "INCR", "DECR", "TWO SIDED"};
    for (int i = 0; i < 9; ++i) {
        std::snprintf(label, sizeof label, "ステンシル %s", stencilNames[i]);
        yes_no(c.stencil[i], label);
    }
    HtmlLogBold("　その他");
    HtmlLogBreak();
    HtmlLogPrint("　　　最大ｗ値 [ %lf ]", static_cast<double>(c.maxVertexW));
    HtmlLogBreak();
    const char* sides[4] = {"左", "上", "右", "下"};
    // The sides follow the order in which DigestCaps stores the guard band: left, top, right,
    // bottom.
    for (int i = 0; i < 4; ++i) {
        HtmlLogPrint("　　　ガードバンド　%s [ %.3lf ]", sides[i], static_cast<double>(c.guardBand[i]));
        HtmlLogBreak();
    }
    // Finishes with the shared limit lines. The device type and the magnify, minify, mip and
    // StretchRect filter arrays are in the digest but are not logged.
    device_value_lines(c);
    return true;
}

}  // namespace Game3D
