// The Direct3D object and its synthetic adapter: identity, display modes,
// accepted formats and capabilities come from a profile, so that every branch
// of the game's device start-up can be run on any machine; the back-end choice.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "d3d9/d3d9_internal.h"

namespace shim::d3d9 {

// Answers the adapter-level Direct3D 9 calls from one process-wide profile instead of the
// machine's hardware. Direct3DCreate9 makes the object, whose queries read that profile, and
// CreateDevice checks its arguments against the same caps before it passes them to
// CreateDeviceObject with the chosen back end. SetProfile and RefuseCreateDevice change what later
// calls answer, so they have to run before the start-up that is to see them. Each CreateDevice
// attempt that returns, refused or not, is logged until ResetProfile empties the log.
IDirect3DDevice9* CreateDeviceObject(IDirect3D9* d3d, Backend backend, D3DDEVTYPE type, HWND window, DWORD flags,
                                     D3DPRESENT_PARAMETERS& params, HRESULT& hr);

namespace {

int g_backendChoice = -1;  // -1 none, else Backend
bool g_createFails = false;
// A planned failure of CreateDevice. It applies when the device type is equal and the flags share
// at least one bit with mask, so a mask of 0 matches no call.
struct Refusal {
    D3DDEVTYPE type;
    DWORD mask;
    HRESULT hr;
};
std::vector<Refusal> g_refusals;
std::vector<CreateDeviceCall> g_createCalls;

AdapterProfile make_hal()
{
    AdapterProfile p;
    p.description = "Shim OpenGL 3.3 Adapter";
    p.driver = "shim_d3d9.dll";
    p.deviceName = "\\\\.\\DISPLAY1";
    // Each version word packs two 16-bit numbers, the first one shifted up: 6 and 14 here, 10 and
    // 1 in the next line, which reads as 6.14.10.1.
    p.driverVersionHigh = (6u << 16) | 14u;
    p.driverVersionLow = (10u << 16) | 1u;
    p.whqlLevel = 1;
    p.desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    static const UINT kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 768},
                                     {1280, 960},  {1280, 1024}, {1360, 768},  {1600, 900},  {1920, 1080}};
    // Ten sizes at two refresh rates give 20 modes for each format and 40 in all. EnumAdapterModes
    // numbers the modes of a format in this order.
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        for (const auto& s : kSizes)
            for (UINT hz : {60u, 75u}) p.modes.push_back({s[0], s[1], hz, f});
    p.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,  D3DFMT_X1R5G5B5,
                        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8};
    p.renderTargetFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                             D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F};
    p.depthFormats = {D3DFMT_D16, D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X8};

    D3DCAPS9& c = p.caps;
    c.DeviceType = D3DDEVTYPE_HAL;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    c.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP;
    c.RasterCaps = D3DPRASTERCAPS_DEPTHBIAS | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SCISSORTEST;
    c.ZCmpCaps = 0xFF;
    c.AlphaCmpCaps = 0xFF;
    c.SrcBlendCaps = 0x3FFF;
    c.DestBlendCaps = 0x3FFF;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_CUBEMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    c.TextureAddressCaps = 0x3F;
    c.MaxTextureWidth = 4096;
    c.MaxTextureHeight = 4096;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 8192;
    c.MaxAnisotropy = 16;
    c.MaxVertexW = 1e10f;
    c.GuardBandLeft = -32768.0f;
    c.GuardBandTop = -32768.0f;
    c.GuardBandRight = 32768.0f;
    c.GuardBandBottom = 32768.0f;
    c.StencilCaps = 0x1FF;
    c.MaxTextureBlendStages = 4;
    c.MaxSimultaneousTextures = 4;
    c.MaxActiveLights = 8;
    c.MaxVertexBlendMatrices = 4;
    c.MaxVertexBlendMatrixIndex = 0;
    c.MaxPointSize = 64.0f;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 255;
    c.VertexShaderVersion = D3DVS_VERSION(3, 0);
    c.MaxVertexShaderConst = 256;
    c.PixelShaderVersion = D3DPS_VERSION(3, 0);
    c.NumSimultaneousRTs = 1;
    c.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                              D3DPTFILTERCAPS_MAGFLINEAR;
    c.VS20Caps.DynamicFlowControlDepth = 24;
    c.VS20Caps.StaticFlowControlDepth = 4;
    return p;
}

// Built on first use and handed out by reference, so SetProfile and ResetProfile assign into the
// very object the queries read, and a reference from CurrentProfile sees the new values.
AdapterProfile& profile()
{
    static AdapterProfile p = make_hal();
    return p;
}

bool contains(const std::vector<D3DFORMAT>& list, D3DFORMAT f)
{
    for (D3DFORMAT x : list)
        if (x == f) return true;
    return false;
}

// Cuts the text to size - 1 bytes and ends it with a zero. The size must be at least 1, because
// size - 1 would wrap for 0. With a size of 4, "abcdef" is stored as "abc".
void copy_text(char* dst, size_t size, const std::string& src)
{
    size_t n = src.size() < size - 1 ? src.size() : size - 1;
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

class Direct3D final : public RefCounted<IDirect3D9> {
public:
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) override
    {
        if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
        std::memset(id, 0, sizeof *id);
        const AdapterProfile& p = profile();
        copy_text(id->Driver, sizeof id->Driver, p.driver);
        copy_text(id->Description, sizeof id->Description, p.description);
        copy_text(id->DeviceName, sizeof id->DeviceName, p.deviceName);
        id->DriverVersion.HighPart = static_cast<LONG>(p.driverVersionHigh);
        id->DriverVersion.LowPart = p.driverVersionLow;
        id->WHQLLevel = p.whqlLevel;
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        if (adapter != 0) return 0;
        UINT n = 0;
        for (const D3DDISPLAYMODE& m : profile().modes) n += m.Format == format;
        return n;
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override
    {
        if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
        UINT n = 0;
        for (const D3DDISPLAYMODE& m : profile().modes) {
            if (m.Format != format) continue;
            // n counts only modes of the wanted format, so mode is an index within that format. In
            // the default profile index 1 of X8R8G8B8 is 640x480 at 75 Hz, and index 20 ends in
            // the refusal below.
            if (n++ == mode) {
                *out = m;
                return D3D_OK;
            }
        }
        return D3DERR_INVALIDCALL;
    }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override
    {
        if (adapter != 0 || !out || profile().displayModeFails) return D3DERR_INVALIDCALL;
        *out = profile().desktop;
        return D3D_OK;
    }
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE rtype, D3DFORMAT format) override
    {
        if (adapter != 0) return D3DERR_INVALIDCALL;
        const AdapterProfile& p = profile();
        // The usage bits choose the list, depth before render target, and rtype counts only when
        // neither is set. In the default profile A16B16G16R16F is thus accepted as a render target
        // but not as a plain texture.
        if (usage & D3DUSAGE_DEPTHSTENCIL) return contains(p.depthFormats, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
        if (usage & D3DUSAGE_RENDERTARGET)
            return contains(p.renderTargetFormats, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
        if (rtype == D3DRTYPE_TEXTURE || rtype == D3DRTYPE_SURFACE)
            return contains(p.textureFormats, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
        *caps = profile().caps;
        // Only the caller's copy is adjusted, not the profile. A reference device reports hardware
        // transform and rasterization even where the profile lacks them, which agrees with
        // CreateDevice testing those bits for HAL alone.
        caps->DeviceType = type;
        if (type == D3DDEVTYPE_REF) caps->DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags, D3DPRESENT_PARAMETERS* params,
                         IDirect3DDevice9** out) override;

private:
};

}  // namespace

// The checks run in turn with hr as the gate, so the first failure is kept and later steps are
// skipped. There is a single way out at the bottom, so that the attempt is logged with its final
// result.
HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags, D3DPRESENT_PARAMETERS* params,
                               IDirect3DDevice9** out)
{
    HRESULT hr = D3D_OK;
    if (out) *out = nullptr;
    if (adapter != 0 || !params || !out || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) hr = D3DERR_INVALIDCALL;
    const DWORD vp = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                              D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one of the three bits has to be set: none of them, or two together such as software
    // and hardware, equals no single constant and is refused.
    if (hr == D3D_OK && vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
        hr = D3DERR_INVALIDCALL;
    const D3DCAPS9& caps = profile().caps;
    if (hr == D3D_OK && type == D3DDEVTYPE_HAL) {
        if (!(caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION)) hr = D3DERR_NOTAVAILABLE;
        else if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
            hr = D3DERR_INVALIDCALL;
    }
    if (hr == D3D_OK) {
        // The loop runs to its end, so of several matching refusals the one added last decides.
        for (const Refusal& r : g_refusals)
            if (r.type == type && (flags & r.mask)) hr = r.hr;
    }
    // hr goes in by reference and is set from the device's own Open, so a failure there is what
    // gets logged and returned.
    if (hr == D3D_OK) {
        *out = CreateDeviceObject(this, CurrentBackend(), type, window, flags, *params, hr);
    }
    g_createCalls.push_back({type, flags, hr});
    return hr;
}

bool EnvSwitch(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// This is not the opposite of EnvSwitch: only an explicit 0 counts, so an unset or empty variable
// makes both functions answer false.
bool EnvSwitchOff(const char* name)
{
    const char* v = std::getenv(name);
    return v && std::strcmp(v, "0") == 0;
}

void SetBackend(Backend backend) { g_backendChoice = static_cast<int>(backend); }
void ClearBackendChoice() { g_backendChoice = -1; }

// A choice made by SetBackend wins over the environment, which is read anew on each call. A value
// other than null, even a misspelt one, gives GL.
Backend CurrentBackend()
{
    if (g_backendChoice >= 0) return static_cast<Backend>(g_backendChoice);
    const char* env = std::getenv("TAV_D3D9_BACKEND");
    if (env && std::strcmp(env, "null") == 0) return Backend::Null;
    return Backend::GL;
}

// Starts from the default profile and takes bits away; a null or unknown name gives the default
// unchanged. The result has no effect until it is passed to SetProfile.
AdapterProfile ProfileNamed(const char* name)
{
    AdapterProfile p = make_hal();
    if (name && std::strcmp(name, "nohwtnl") == 0) {
        p.caps.DevCaps &= ~static_cast<DWORD>(D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    } else if (name && std::strcmp(name, "noraster") == 0) {
        p.caps.DevCaps &= ~static_cast<DWORD>(D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    }
    return p;
}

void SetProfile(const AdapterProfile& p) { profile() = p; }

// The back-end choice is left as it is; ClearBackendChoice resets that separately.
void ResetProfile()
{
    profile() = make_hal();
    g_createFails = false;
    g_refusals.clear();
    g_createCalls.clear();
}

const AdapterProfile& CurrentProfile() { return profile(); }
void SetDirect3DCreateFails(bool fails) { g_createFails = fails; }
void RefuseCreateDevice(D3DDEVTYPE type, DWORD mask, HRESULT hr) { g_refusals.push_back({type, mask, hr}); }
const std::vector<CreateDeviceCall>& CreateDeviceCalls() { return g_createCalls; }

}  // namespace shim::d3d9

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION || shim::d3d9::g_createFails) return nullptr;
    return new shim::d3d9::Direct3D();
}
