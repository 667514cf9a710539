// Game3D device creation: the present parameters, the creation list with its
// fall-backs, and the engine's default device state, read into the caches at
// creation and written back after every reset.
#include <cstring>
#include <strings.h>

#include "app/sys_file.h"
#include "engine/ctexture.h"
#include "platform/game3d.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/startup.h"

// Creates the Direct3D 9 device and keeps the engine's default state able to survive a reset.
// Start builds two sets of present parameters, tries the NVPerfHUD adapter, then walks the
// creation list until a device comes up. InitDeviceState reads the new device's states into the
// shared caches, lays the engine's defaults over them and copies the result into
// g_DefaultRenderStates. RestoreDeviceState sends the caches back to the device, so it depends on
// InitDeviceState having filled them. The same three state tables drive the reading and the
// writing back.
void Game3DDeviceValueLines(const DeviceCapsDigest& c);

D3DPRESENT_PARAMETERS g_PresentParamsWindowed = {};
D3DPRESENT_PARAMETERS g_PresentParamsFullScreen = {};
// Chooses between the adapter's 32-bit and 16-bit full-screen formats. Start clears it when
// sys_file.mode16 is set and does not set it back.
bool g_FullScreen32Bit = true;
uint32_t g_TexMemAtStart = 0, g_TexMemAtStart2 = 0;
bool g_UseNVPerfHUD = false;

namespace {

struct CreationPair {
    D3DDEVTYPE type;
    DWORD flags;
    const char* line;
};

// Start enters this list at an index chosen from the caps and moves down it on failure. No entry
// asks for a pure device, and InitDeviceState relies on that: a pure device refuses the Get calls
// that fill the caches.
const CreationPair kCreationList[3] = {
    {D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING,
     "　　　Direct3Dデバイスを [ D3DDEVTYPE_HAL ] [ D3DCREATE_MIXED_VERTEXPROCESSING ] で生成"},
    {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
     "　　　Direct3Dデバイスを [ D3DDEVTYPE_HAL ] [ D3DCREATE_SOFTWARE_VERTEXPROCESSING ] で生成"},
    {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
     "　　　Direct3Dデバイスを [ D3DDEVTYPE_REF ] [ D3DCREATE_SOFTWARE_VERTEXPROCESSING ] で生成"},
};

// The caches are indexed by a state's own number, not by its position here, so D3DRS_BLENDOPALPHA,
// number 209, is what makes 210 entries necessary. A state missing from this table is neither read
// at creation nor written back after a reset.
const D3DRENDERSTATETYPE kRenderStates[103] = {
    D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHAREF, D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_SPECULARENABLE, D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY, D3DRS_RANGEFOGENABLE, D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILFUNC, D3DRS_STENCILREF,
    D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK, D3DRS_TEXTUREFACTOR, D3DRS_WRAP0, D3DRS_WRAP1, D3DRS_WRAP2,
    D3DRS_WRAP3, D3DRS_WRAP4, D3DRS_WRAP5, D3DRS_WRAP6, D3DRS_WRAP7, D3DRS_CLIPPING, D3DRS_LIGHTING, D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE, D3DRS_COLORVERTEX, D3DRS_LOCALVIEWER, D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_VERTEXBLEND, D3DRS_CLIPPLANEENABLE, D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE, D3DRS_POINTSCALEENABLE, D3DRS_POINTSCALE_A, D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS, D3DRS_MULTISAMPLEMASK, D3DRS_PATCHEDGESTYLE, D3DRS_DEBUGMONITORTOKEN,
    D3DRS_POINTSIZE_MAX, D3DRS_INDEXEDVERTEXBLENDENABLE, D3DRS_COLORWRITEENABLE, D3DRS_TWEENFACTOR, D3DRS_BLENDOP,
    D3DRS_POSITIONDEGREE, D3DRS_NORMALDEGREE, D3DRS_SCISSORTESTENABLE, D3DRS_SLOPESCALEDEPTHBIAS,
    D3DRS_ANTIALIASEDLINEENABLE, D3DRS_MINTESSELLATIONLEVEL, D3DRS_MAXTESSELLATIONLEVEL, D3DRS_ADAPTIVETESS_X,
    D3DRS_ADAPTIVETESS_Y, D3DRS_ADAPTIVETESS_Z, D3DRS_ADAPTIVETESS_W, D3DRS_ENABLEADAPTIVETESSELLATION,
    D3DRS_TWOSIDEDSTENCILMODE, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS,
    D3DRS_CCW_STENCILFUNC, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3,
    D3DRS_BLENDFACTOR, D3DRS_SRGBWRITEENABLE, D3DRS_DEPTHBIAS, D3DRS_WRAP8, D3DRS_WRAP9, D3DRS_WRAP10, D3DRS_WRAP11,
    D3DRS_WRAP12, D3DRS_WRAP13, D3DRS_WRAP14, D3DRS_WRAP15, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA,
    D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA,
};

// The numbers have gaps and run up to 32, hence a list instead of a counting loop.
// ApplyRenderStates keeps its own copy of these 18, so a state added here must be added there too.
const D3DTEXTURESTAGESTATETYPE kStageStates[18] = {
    D3DTSS_COLOROP,       D3DTSS_COLORARG1,     D3DTSS_COLORARG2,     D3DTSS_ALPHAOP,       D3DTSS_ALPHAARG1,
    D3DTSS_ALPHAARG2,     D3DTSS_BUMPENVMAT00,  D3DTSS_BUMPENVMAT01,  D3DTSS_BUMPENVMAT10,  D3DTSS_BUMPENVMAT11,
    D3DTSS_TEXCOORDINDEX, D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_COLORARG0,     D3DTSS_ALPHAARG0,     D3DTSS_RESULTARG,     D3DTSS_CONSTANT,
};

const D3DSAMPLERSTATETYPE kSamplerStates[13] = {
    D3DSAMP_ADDRESSU,  D3DSAMP_ADDRESSV,      D3DSAMP_ADDRESSW,    D3DSAMP_BORDERCOLOR,   D3DSAMP_MAGFILTER,
    D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER,     D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL, D3DSAMP_MAXANISOTROPY,
    D3DSAMP_SRGBTEXTURE, D3DSAMP_ELEMENTINDEX, D3DSAMP_DMAPOFFSET,
};

}  // namespace

namespace Game3D {

// Reads the screen size and g_AdapterInfo, which must be filled in beforehand. Apart from the log,
// the windowed argument decides just the back buffer format: the desktop's current one for a
// window, otherwise that of the 32-bit or 16-bit mode.
D3DPRESENT_PARAMETERS MakePresentParams(HWND window, bool windowed, bool fullScreen32Bit)
{
    LogTxtPrintf("MPP 1 %d %d\n", windowed ? 1 : 0, fullScreen32Bit ? 1 : 0);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = static_cast<UINT>(g_ScreenWidth);
    p.BackBufferHeight = static_cast<UINT>(g_ScreenHeight);
    if (windowed) p.BackBufferFormat = g_AdapterInfo.currentMode.Format;
    else p.BackBufferFormat = fullScreen32Bit ? g_AdapterInfo.fullScreenMode32.Format : g_AdapterInfo.fullScreenMode16.Format;
    LogTxtPrintf("MPP 2\n");
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.MultiSampleQuality = 0;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window;
    // TRUE for both sets, so neither makes Direct3D switch the display mode. A windowed swap chain
    // also requires the refresh rate below to be 0.
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = FALSE;
    const D3DFORMAT f = p.BackBufferFormat;
    LogTxtPrintf("MPP 3\n");
    p.AutoDepthStencilFormat =
        (f == D3DFMT_X8R8G8B8 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_R5G6B5 || f == D3DFMT_UNKNOWN)
            ? static_cast<D3DFORMAT>(g_AdapterInfo.formats.depthFormats[0])
            : D3DFMT_UNKNOWN;
    // Direct3D allows a lockable back buffer only without multisampling, so MultiSampleType has to
    // stay D3DMULTISAMPLE_NONE while this flag is set.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    p.FullScreen_RefreshRateInHz = 0;
    p.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    LogTxtPrintf("MPP 4\n");
    return p;
}

// Searches the adapters by description and creates a reference device on the match. If the option
// is off, no adapter matches or creation fails, it returns false and Start goes on to the ordinary
// creation list.
bool CreateNVPerfHUDDevice(HWND window, D3DPRESENT_PARAMETERS& params)
{
    if (!g_UseNVPerfHUD || !g_pD3D) return false;
    for (UINT adapter = 0; adapter < g_pD3D->GetAdapterCount(); ++adapter) {
        D3DADAPTER_IDENTIFIER9 id{};
        g_pD3D->GetAdapterIdentifier(adapter, 0, &id);
        if (strcasecmp(id.Description, "NVIDIA NVPerfHUD") != 0) continue;
        if (SUCCEEDED(g_pD3D->CreateDevice(adapter, D3DDEVTYPE_REF, window,
                                           D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &params,
                                           &g_pDevice))) {
            HtmlLogPrint("　　　Direct3Dデバイスを [ NVPerfHUD用 ] で生成");
            HtmlLogBreak();
            return true;
        }
    }
    return false;
}

bool Start()
{
    LogTxtPrintf("START3D 1\n");
    if (sys_file.mode16) g_FullScreen32Bit = false;
    HtmlLogHeading("Game3Dクラスの起動");
    const DeviceCapsDigest& caps = g_AdapterInfo.caps;
    // Without hardware rasterization only entry 2, the reference device, is tried. With hardware
    // transform and lighting the walk starts at 0 and has three attempts; with rasterization alone
    // it starts at 1 and has two.
    const int start = !caps.hwRasterization ? 2 : caps.hwTransformLight ? 0 : 1;
    LogTxtPrintf("START3D 2 %d %d %d\n", 0, caps.hwRasterization, caps.hwTransformLight);
    LogTxtPrintf("START3D 3 %d\n", start);
    g_PresentParamsWindowed = MakePresentParams(g_hWnd, true, false);
    LogTxtPrintf("START3D 3a \n");
    g_PresentParamsFullScreen = MakePresentParams(g_hWnd, false, g_FullScreen32Bit);
    LogTxtPrintf("START3D 3b \n");
    // CreateDevice may write the size, format and buffer count it settled on into this structure,
    // so it gets a copy and the two global sets stay as built.
    D3DPRESENT_PARAMETERS params = g_Windowed ? g_PresentParamsWindowed : g_PresentParamsFullScreen;

    HtmlLogBold("　Direct3Dデバイスの生成");
    HtmlLogBreak();
    LogTxtPrintf("START3D 4\n");
    if (!CreateNVPerfHUDDevice(g_hWnd, params)) {
        LogTxtPrintf("START3D nn \n");
        HRESULT hr = D3DERR_NOTAVAILABLE;
        int index = start;
        // A success leaves index on the entry whose log line is printed below. If all attempts
        // fail, index ends at 3, past the table, and the early return keeps it from being used.
        for (; index < 3; ++index) {
            LogTxtPrintf("START3D nnc  %d \n", index);
            hr = g_pD3D ? g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, kCreationList[index].type, g_hWnd,
                                               kCreationList[index].flags | D3DCREATE_MULTITHREADED, &params, &g_pDevice)
                        : D3DERR_INVALIDCALL;
            LogTxtPrintf("START3D nnc  %d  ret:%d\n", index, static_cast<int>(hr));
            if (SUCCEEDED(hr)) break;
        }
        LogTxtPrintf("START3D chk %d \n", index);
        if (FAILED(hr) || !g_pDevice) {
            HtmlLogRed("　　　エラー：デバイスの作成に失敗 [ %s ]", GetErrorText(hr));
            HtmlLogBreak();
            HtmlLogRed("　　　　　　：DirectX側のエラーで無い場合は他のソフトがビデオカードを占有してる可能性があります。");
            HtmlLogBreak();
            return false;
        }
        HtmlLogPrint("%s", kCreationList[index].line);
        HtmlLogBreak();
    }

    LogTxtPrintf("START3D 5 \n");
    HtmlLogBold("　推定残テクスチャメモリ容量 <%dMB>", static_cast<int>(g_pDevice->GetAvailableTextureMem() >> 20));
    HtmlLogBreak();
    LogTxtPrintf("START3D 6 %d\n", static_cast<int>(g_pDevice->GetAvailableTextureMem()));
    g_TexMemAtStart = g_TexMemAtStart2 = g_pDevice->GetAvailableTextureMem();
    LogTxtPrintf("START3D 6a\n");
    // GetRenderTarget adds a reference, so g_pBackBuffer must be released before the device can be
    // reset.
    g_pDevice->GetRenderTarget(0, &g_pBackBuffer);
    LogTxtPrintf("START3D 7\n");
    // The caches must be filled before RestoreDeviceState writes them out. That second call is
    // still needed at creation: it sends the viewport and the current camera to the device and
    // clears the target, which InitDeviceState does not do.
    InitDeviceState();
    LogTxtPrintf("START3D 8\n");
    RestoreDeviceState();
    LogTxtPrintf("START3D 9\n");
    LogTxtPrintf("START3D 10\n");
    D3DCAPS9 deviceCaps{};
    g_pDevice->GetDeviceCaps(&deviceCaps);
    LogTxtPrintf("START3D 11\n");
    // Overwrites the digest in place with the created device's figures. The start index and the
    // anisotropy set by InitDeviceState came from the values it held before.
    DigestCaps(deviceCaps, g_AdapterInfo.caps);
    LogTxtPrintf("START3D 12\n");
    HtmlLogBold("　現在のデバイス情報を取得");
    HtmlLogBreak();
    Game3DDeviceValueLines(g_AdapterInfo.caps);
    HtmlLogBreak();
    LogTxtPrintf("START3D 13\n");
    return true;
}

// Needs a live g_pDevice, which it calls without a check. The queries come before the setters
// because a setter compares with the cache and skips a value it finds there; over an unfilled
// cache it could skip a real change.
void InitDeviceState()
{
    LogTxtPrintf("IDS 1\n");
    g_Viewport.X = 0;
    g_Viewport.Y = 0;
    g_Viewport.Width = static_cast<DWORD>(g_ScreenWidth);
    g_Viewport.Height = static_cast<DWORD>(g_ScreenHeight);
    // Built from its bit pattern, so MinZ starts as a tiny positive number instead of zero.
    // Game3D::SetViewport later replaces it with 0.0f.
    const uint32_t tinyBits = 0x15F79688;  // 1.0e-25f
    std::memcpy(&g_Viewport.MinZ, &tinyBits, 4);
    g_Viewport.MaxZ = 1.0f;
    g_pRenderTargetTex = nullptr;
    g_CurrentCamera = -1;
    LogTxtPrintf("IDS 2\n");
    // Slots whose numbers are not in the table stay at 0xFFFFFFFF, so the first SetRenderState
    // with a different value gets through to the device.
    std::memset(g_RenderStateCache, 0xFF, sizeof g_RenderStateCache);
    for (D3DRENDERSTATETYPE s : kRenderStates) {
        DWORD v = 0xFFFFFFFF;
        g_pDevice->GetRenderState(s, &v);
        g_RenderStateCache[s] = v;
    }
    LogTxtPrintf("IDS 3\n");
    std::memset(g_StageStateCache, 0xFF, sizeof g_StageStateCache);
    for (uint32_t stage = 0; stage < 4; ++stage)
        for (D3DTEXTURESTAGESTATETYPE t : kStageStates) {
            DWORD v = 0xFFFFFFFF;
            g_pDevice->GetTextureStageState(stage, t, &v);
            g_StageStateCache[stage][t] = v;
        }
    LogTxtPrintf("IDS 4\n");
    std::memset(g_SamplerStateCache, 0xFF, sizeof g_SamplerStateCache);
    for (uint32_t unit = 0; unit < 4; ++unit)
        for (D3DSAMPLERSTATETYPE t : kSamplerStates) {
            DWORD v = 0xFFFFFFFF;
            g_pDevice->GetSamplerState(unit, t, &v);
            g_SamplerStateCache[unit][t] = v;
        }
    LogTxtPrintf("IDS 5\n");
    SetRenderState(D3DRS_LIGHTING, FALSE);
    SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    LogTxtPrintf("IDS 6\n");
    // Unit 0 multiplies the texture by the current colour, which at the first stage is the diffuse
    // colour: texture 0.5 and diffuse 0.8 give 0.4. Units 1 to 3 are disabled.
    for (uint32_t unit = 0; unit < 4; ++unit) {
        SetSamplerState(unit, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        SetSamplerState(unit, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        SetSamplerState(unit, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        SetSamplerState(unit, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        SetSamplerState(unit, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        SetSamplerState(unit, D3DSAMP_MAXANISOTROPY, g_AdapterInfo.caps.maxAnisotropy);
        SetTextureStageState(unit, D3DTSS_COLOROP, unit == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        SetTextureStageState(unit, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        SetTextureStageState(unit, D3DTSS_COLORARG2, D3DTA_CURRENT);
        SetTextureStageState(unit, D3DTSS_ALPHAOP, unit == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        SetTextureStageState(unit, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SetTextureStageState(unit, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    LogTxtPrintf("IDS 7\n");
    RenderStateBlock& b = g_DefaultRenderStates;
    std::memset(&b, 0, sizeof b);
    for (uint32_t unit = 0; unit < 4; ++unit) {
        for (D3DSAMPLERSTATETYPE t : kSamplerStates) b.samplerStates[unit][t] = g_SamplerStateCache[unit][t];
        for (D3DTEXTURESTAGESTATETYPE t : kStageStates) b.stageStates[unit][t] = g_StageStateCache[unit][t];
    }
    // These fields are not taken from the caches: alpha test, z test and z writing were switched
    // off above, yet the block holds them on. They reach the device when the block is passed to
    // ApplyRenderStates.
    b.blendMode = BLEND_OPAQUE;
    b.alphaTest = 1;
    b.linearFilter = 1;
    b.zEnable = 1;
    b.zWrite = 1;
    LogTxtPrintf("IDS 9\n");
}

// Calls the device directly, because the caching setters would find each value equal to its cache
// entry and send nothing. Needs a live g_pDevice.
void RestoreDeviceState()
{
    LogTxtPrintf("RDS 1\n");
    g_pDevice->SetViewport(&g_Viewport);
    LogTxtPrintf("RDS 2\n");
    // The texture's own switch, so the cached viewport and z states stay as
    // they were before the reset; the device's switch set its viewport to the
    // whole texture, so the remembered one goes back on.
    if (g_pRenderTargetTex && g_pRenderTargetTex->SetAsRenderTarget()) g_pDevice->SetViewport(&g_Viewport);
    LogTxtPrintf("RDS 3\n");
    ApplyCurrentCamera();
    LogTxtPrintf("RDS 4\n");
    for (D3DRENDERSTATETYPE s : kRenderStates) g_pDevice->SetRenderState(s, g_RenderStateCache[s]);
    LogTxtPrintf("RDS 5\n");
    for (uint32_t stage = 0; stage < 4; ++stage) {
        for (D3DTEXTURESTAGESTATETYPE t : kStageStates) g_pDevice->SetTextureStageState(stage, t, g_StageStateCache[stage][t]);
        // A new or reset device has no textures bound, so the record is emptied as well; otherwise
        // SetStageTexture would skip a texture it took to be still bound.
        g_StageTextures[stage] = nullptr;
    }
    LogTxtPrintf("RDS 6\n");
    for (uint32_t unit = 0; unit < 4; ++unit)
        for (D3DSAMPLERSTATETYPE t : kSamplerStates) g_pDevice->SetSamplerState(unit, t, g_SamplerStateCache[unit][t]);
    LogTxtPrintf("RDS 7\n");
    // Clears just the colour, within the current viewport; the depth and stencil arguments have no
    // effect without their flags.
    g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    LogTxtPrintf("RDS 10\n");
}

}  // namespace Game3D
