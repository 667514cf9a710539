// The Direct3D 9 device of the stand-in: creation checks, resources, state
// tables, clears, copies, draws, presentation and the lost-device rules
// (Present reports the loss, TestCooperativeLevel walks lost -> not reset,
// Reset refuses while any default-pool object is alive).
#include "d3d9/d3d9_device.h"
#include "d3dx/effect_pass.h"
#include "shim_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace shim::d3d9 {

namespace {

// Keeps the state of one emulated Direct3D 9 device and turns its calls into work for a back end
// or into changes of the surfaces' bytes. A surface can be current in memory or on the GPU, so
// code that touches one side calls SyncToMemory or SyncToGpu before it and a Mark function after
// it. Clears, copies and draws that concern the back buffer may be held by the Hold functions, and
// Present settles the frame through FinishFrame before showing it. Reset and destruction drop the
// held frame and the bindings before the back buffer goes. The free functions near the end let
// outside code drive and inspect a device.
D3DMATRIX identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Gives the number of vertices a draw consumes. Strips and fans share vertices between neighbours,
// so 4 triangles take 6 vertices as a strip and 12 as a list. Zero primitives and unknown types
// give 0, which the draw calls refuse.
UINT vertex_count(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives ? primitives + 1 : 0;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives ? primitives + 2 : 0;
    default: return 0;
    }
}

bool contains(const std::vector<D3DFORMAT>& list, D3DFORMAT f)
{
    return std::find(list.begin(), list.end(), f) != list.end();
}

// Narrows r in place and tells whether anything is left. r is changed even when the answer is
// false, so it is no usable area then. The rectangle {-5, 2, 10, 8} on a 6 by 6 surface becomes
// {0, 2, 6, 6}.
bool clip_rect(RECT& r, LONG w, LONG h)
{
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, w);
    r.bottom = std::min<LONG>(r.bottom, h);
    return r.left < r.right && r.top < r.bottom;
}

// Fills rectangle r of a store whose rows are `pitch` bytes apart with the
// pixel of `bpp` bytes at px: one memset where the pixel's bytes are all
// alike, else the first row by doubling copies and the others copied from it;
// whole rows that follow each other are filled as one run.
void fill_pixels(uint8_t* base, size_t pitch, const RECT& r, UINT bpp, const uint8_t* px)
{
    // Empty and inverted rectangles have to stop here, because the differences below are converted
    // to size_t and a negative one would become huge.
    if (r.left >= r.right || r.top >= r.bottom || bpp == 0) return;
    const size_t rowBytes = static_cast<size_t>(r.right - r.left) * bpp;
    size_t rows = static_cast<size_t>(r.bottom - r.top);
    uint8_t* first = base + static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * bpp;
    size_t run = rowBytes;
    // Rows can be joined only if the rectangle fills the pitch completely; otherwise the run would
    // overwrite the bytes between one row's end and the next row's start. Ten pixels of 4 bytes
    // with a pitch of 40 and 3 rows become one run of 120 bytes.
    if (rowBytes == pitch) {
        run = rowBytes * rows;
        rows = 1;
    }
    const bool alike = std::all_of(px, px + bpp, [&](uint8_t b) { return b == px[0]; });
    if (alike) {
        for (size_t y = 0; y < rows; ++y) std::memset(first + y * pitch, px[0], run);
        return;
    }
    std::memcpy(first, px, bpp);
    // Each pass copies the finished part to just behind itself, so source and target do not
    // overlap. With 4-byte pixels and a run of 20 bytes, done goes 4, 8, 16, 20; the min keeps the
    // last copy inside the run.
    for (size_t done = bpp; done < run;) {
        const size_t n = std::min(done, run - done);
        std::memcpy(first + done, first, n);
        done += n;
    }
    for (size_t y = 1; y < rows; ++y) std::memcpy(first + y * pitch, first, run);
}

// Fills r of the surface's store with the pixel px. A fill that would
// change nothing is skipped (the store's untouched pages stay untouched); one
// over the whole surface is remembered for that.
void fill_store(Surface& s, const RECT& r, const uint8_t* px)
{
    if (s.HoldsOnly(px)) return;
    const UINT bpp = BytesPerPixel(s.format);
    fill_pixels(s.bytes.data(), s.pitch, r, bpp, px);
    s.MarkMemoryWritten();
    if (r.left == 0 && r.top == 0 && r.right == static_cast<LONG>(s.width) && r.bottom == static_cast<LONG>(s.height)) {
        // The note holds for an exact cover only, since s.fill is a single pixel that stands for
        // the whole surface. Present uses it to keep one pixel instead of a full picture.
        s.filled = true;
        std::memcpy(s.fill, px, bpp);
    }
}

// An unchecked downcast, here and for textures: it relies on the object being of this
// implementation's own class. Null stays null, so callers can test the result.
Surface* as_surface(IDirect3DSurface9* s) { return static_cast<Surface*>(s); }
Texture* as_texture(IDirect3DBaseTexture9* t) { return static_cast<Texture*>(t); }

// A back end that draws nothing. Its false from UsesGpu keeps the device on the memory paths, and
// false from Clear, ClearDepth and Stretch means not done, so the caller does the work on the
// bytes. Draws leave no pixels, only the records that Device::Draw makes.
class NullBackend final : public BackendImpl {
public:
    bool Open(HWND, const D3DPRESENT_PARAMETERS&) override { return true; }
    bool UsesGpu() const override { return false; }
    void Upload(Surface&) override {}
    void Download(Surface&) override {}
    void Forget(Surface&) override {}
    bool Clear(Surface&, const RECT&, D3DCOLOR) override { return false; }
    bool ClearDepth(Surface&, const RECT&, float) override { return false; }
    void Draw(const DrawCall&) override {}
    bool Stretch(Surface&, const RECT&, Surface&, const RECT&, bool) override { return false; }
    void Present(Surface&, const RECT&, const RECT&, bool, const std::vector<RECT>*) override {}
    std::string Renderer() const override { return ""; }
};

}  // namespace

std::unique_ptr<BackendImpl> MakeNullBackend() { return std::make_unique<NullBackend>(); }

// A constructed device is of no use until Open has succeeded. On failure it is given up through
// Release and the caller gets null, with the reason in hr. params is passed on by reference so
// that the defaults filled in by ValidateParams reach the application.
IDirect3DDevice9* CreateDeviceObject(IDirect3D9* d3d, Backend backend, D3DDEVTYPE type, HWND window, DWORD flags,
                                     D3DPRESENT_PARAMETERS& params, HRESULT& hr)
{
    auto* device = new Device(d3d, backend, type, window, flags);
    hr = device->Open(params);
    if (FAILED(hr)) {
        device->Release();
        return nullptr;
    }
    return device;
}

// The reference on the Direct3D object is held until the destructor gives it back, because
// GetDeviceCaps and GetDisplayMode forward to that object.
Device::Device(IDirect3D9* d3d, Backend kind, D3DDEVTYPE type, HWND window, DWORD flags) : d3d_(d3d), kind_(kind)
{
    d3d_->AddRef();
    creation_ = {0, type, window, flags};
    backend_ = kind == Backend::GL ? MakeGLBackend() : MakeNullBackend();
    // With the null back end a draw leaves nothing but its record, so recording is on from the
    // start. SetRecording and KeepFrontImage can change these two flags later.
    recording = kind == Backend::Null;
    keepFront = kind == Backend::Null || EnvSwitch("TAV_D3D9_KEEP_FRONT");
    softwareVP_ = (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    fullFrames = EnvSwitch("TAV_D3D9_FULL_FRAMES");
    frameDebug_ = EnvSwitch("TAV_D3D9_FRAME_DEBUG");
    frameCheck_ = EnvSwitch("TAV_D3D9_FRAME_CHECK");
    // The file is truncated for each new device that uses it, and only the GL back end writes one.
    // If fopen fails the pointer stays null, which WriteFrameStats takes to mean no record.
    if (const char* stats = std::getenv("TAV_D3D9_FRAME_STATS"); stats && *stats && kind == Backend::GL)
        frameStats_ = std::fopen(stats, "w");
    // A line at a time, so that the record can be followed while the game runs.
    if (frameStats_)
        std::setvbuf(frameStats_, nullptr, _IOLBF, 0);
}

// Writes four numbers per frame: processor time in microseconds, 1 for an unchanged frame,
// resident memory in KiB and wall time in microseconds. Processor time is the difference from the
// previous call, so a call that finds lastCpuMicros_ negative writes no line and only sets the
// starting point.
void Device::WriteFrameStats(bool skipped)
{
    if (!frameStats_) return;
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    const int64_t now = static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    // The resident set too, in KiB (the second field of statm, in pages).
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // An incomplete read counts as 0 rather than as a half-read figure. With pages of 4096
        // bytes, 2500 resident pages are written as 10000 KiB.
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    // The frame's work on the clock: from the last Present's return, or from
    // the end of the pacing's wait when that came after it, to this one's.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    const int64_t wall_ns = counter.QuadPart;
    const int64_t start_ns = std::max<int64_t>(lastPresentNs_, shim_pacing_woke());
    if (lastCpuMicros_ >= 0)
        std::fprintf(frameStats_, "%lld %d %ld %lld\n", static_cast<long long>(now - lastCpuMicros_), skipped ? 1 : 0,
                     resident * (sysconf(_SC_PAGESIZE) / 1024), static_cast<long long>((wall_ns - start_ns) / 1000));
    lastCpuMicros_ = now;
    // The time of the record's own reads is not the next frame's.
    QueryPerformanceCounter(&counter);
    lastPresentNs_ = counter.QuadPart;
}

// Held work and bindings go first, while the surfaces they name still exist. The front copy and
// the back buffer go before the back end, which their clean-up may still need, and the Direct3D
// object is released last.
Device::~Device()
{
    DropFrame();
    frameOn_ = holding_ = false;
    frontInBack_ = false;
    checkTarget_.reset();
    UnbindAll();
    if (frameStats_) std::fclose(frameStats_);
    frontCopy_.reset();
    if (backBuffer_) {
        delete backBuffer_;
        backBuffer_ = nullptr;
    }
    backend_.reset();
    d3d_->Release();
}

// Checks the parameters and completes them in place: a count of 0 becomes 1, an unknown format
// becomes the desktop's if windowed, and each zero side gets its own default, so 800 by 0 becomes
// 800 by 480. On failure p may already be partly filled in; Reset therefore passes a copy.
HRESULT Device::ValidateParams(D3DPRESENT_PARAMETERS& p)
{
    if (p.BackBufferCount > 1 || p.SwapEffect != D3DSWAPEFFECT_DISCARD || p.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) {
        if (!p.Windowed) return D3DERR_INVALIDCALL;
        p.BackBufferFormat = CurrentProfile().desktop.Format;
    }
    const D3DFORMAT f = p.BackBufferFormat;
    if (f != D3DFMT_X8R8G8B8 && f != D3DFMT_A8R8G8B8 && f != D3DFMT_R5G6B5 && f != D3DFMT_X1R5G5B5 &&
        f != D3DFMT_A1R5G5B5)
        return D3DERR_INVALIDCALL;
    if (p.BackBufferWidth == 0) p.BackBufferWidth = 640;
    if (p.BackBufferHeight == 0) p.BackBufferHeight = 480;
    if (p.EnableAutoDepthStencil && !contains(CurrentProfile().depthFormats, p.AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// params_ is stored only after the checks, so MakeBackBuffer reads completed sizes and formats.
// The back buffer has to exist before ResetToInitialState, which makes it the render target.
HRESULT Device::Open(D3DPRESENT_PARAMETERS& params)
{
    HRESULT hr = ValidateParams(params);
    if (FAILED(hr)) return hr;
    params_ = params;
    HWND window = params.hDeviceWindow ? params.hDeviceWindow : creation_.hFocusWindow;
    if (!backend_->Open(window, params_)) return D3DERR_NOTAVAILABLE;
    MakeBackBuffer();
    ResetToInitialState();
    StartFrame();
    return D3D_OK;
}

// Deletes the old back buffer outright, whatever references are left, so the caller has to rule
// those out first. Reset does that through LiveDefaultPoolObjects, and through UnbindAll for the
// device's own target_.
void Device::MakeBackBuffer()
{
    if (backBuffer_) {
        delete backBuffer_;
        backBuffer_ = nullptr;
    }
    backBuffer_ = new Surface(this, nullptr, params_.BackBufferWidth, params_.BackBufferHeight,
                              params_.BackBufferFormat, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
                              (params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    backBuffer_->isBackBuffer = true;
    // The application has not asked for the surface yet, so it holds no reference. GetBackBuffer
    // adds one, and while any is left LiveDefaultPoolObjects reports it and Reset refuses.
    backBuffer_->core.publicRefs = 0;
    backBuffer_->core.bindRefs = 1;  // owned by the device
    backBuffer_->core.tag = "back buffer";
    if (params_.EnableAutoDepthStencil) {
        // Unlike a surface from CreateDepthStencilSurface, this one is not passed to Register and
        // has no public reference. The device's Bind is what holds it, until UnbindAll or
        // SetDepthStencilSurface lets it go.
        auto* d = new Surface(this, nullptr, params_.BackBufferWidth, params_.BackBufferHeight,
                              params_.AutoDepthStencilFormat, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, false);
        d->core.publicRefs = 0;
        d->core.tag = "automatic depth buffer";
        d->Bind();
        depth_ = d;
    }
}

// Each slot is nulled after its release, so a second call does nothing. Resources are counted with
// Bind and Unbind, the declaration with AddRef and Release, and the setters have to match. The
// back buffer is passed over because SetRenderTarget does not bind it.
void Device::UnbindAll()
{
    for (Texture*& t : stageTextures_) {
        if (t) t->Unbind();
        t = nullptr;
    }
    if (stream_) stream_->Unbind();
    stream_ = nullptr;
    if (indices_) indices_->Unbind();
    indices_ = nullptr;
    if (decl_) decl_->Release();
    decl_ = nullptr;
    if (target_ && target_ != backBuffer_) target_->Unbind();
    target_ = nullptr;
    if (depth_) depth_->Unbind();
    depth_ = nullptr;
}

// Overwrites target_ without an Unbind, so UnbindAll has to come first once anything has been
// bound; otherwise an off-screen target would keep its bind reference for good.
void Device::ResetToInitialState()
{
    InitialStates(states_);
    // Depth testing starts switched on only if there is an automatic depth buffer to test against.
    states_.render[D3DRS_ZENABLE] = params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    target_ = backBuffer_;
    viewport_ = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
    transforms_[0] = transforms_[1] = transforms_[2] = identity();
    StatesChanged();
    otherTransforms_.clear();
    material_ = {};
    lights_.clear();
    fvf_ = 0;
    streamOffset_ = streamStride_ = 0;
    inScene_ = false;
}

// Logs accepted set calls, including those that repeat the value already held. StatesChanged, in
// contrast, is raised by the state setters for a real change only.
void Device::Record(SetCall::Kind kind, DWORD unit, DWORD type, DWORD value)
{
    if (recording) setCalls.push_back({kind, unit, type, value});
}

// The first case that fits decides. Depth surfaces depend on their format, the back buffer on its
// creation flag, surfaces outside the default pool can be locked, and a default-pool texture level
// has to be dynamic. What remains are standalone default-pool surfaces, which carry the answer
// given when they were made.
bool Device::Lockable(const Surface& s) const
{
    if (IsDepthFormat(s.format))
        return s.format == D3DFMT_D16_LOCKABLE || s.format == D3DFMT_D32F_LOCKABLE;
    if (s.isBackBuffer) return s.lockable;
    if (s.pool != D3DPOOL_DEFAULT) return true;
    if (s.container) return (s.usage & D3DUSAGE_DYNAMIC) != 0;
    return s.lockable;
}

// ---- device state and presentation ----

HRESULT Device::TestCooperativeLevel()
{
    // Each call while the device is lost uses up one poll. After LoseDevice with 2 the answers are
    // DEVICELOST, DEVICELOST and DEVICENOTRESET, and the last one repeats until a Reset succeeds.
    switch (lost_) {
    case Lost::No: return D3D_OK;
    case Lost::Lost:
        if (lostPolls_ > 0) {
            --lostPolls_;
            return D3DERR_DEVICELOST;
        }
        lost_ = Lost::NotReset;
        return D3DERR_DEVICENOTRESET;
    case Lost::NotReset: return D3DERR_DEVICENOTRESET;
    }
    return D3D_OK;
}

// Standalone surfaces cannot be managed, hence their shorter test. The sum is kept in 64 bits and
// compared before the subtraction, because a sum above the profile's total would otherwise wrap to
// a huge free amount.
UINT Device::GetAvailableTextureMem()
{
    uint64_t used = 0;
    for (Texture* t : textures_)
        if (t->core.pool == D3DPOOL_DEFAULT || t->core.pool == D3DPOOL_MANAGED) used += t->core.memoryBytes;
    for (Surface* s : surfaces_)
        if (s->pool == D3DPOOL_DEFAULT) used += s->core.memoryBytes;
    for (Buffer* b : buffers_)
        if (b->core.pool == D3DPOOL_DEFAULT || b->core.pool == D3DPOOL_MANAGED) used += b->core.memoryBytes;
    const uint64_t total = CurrentProfile().textureMemory;
    return used >= total ? 0 : static_cast<UINT>(total - used);
}

HRESULT Device::GetDirect3D(IDirect3D9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    d3d_->AddRef();
    *out = d3d_;
    return D3D_OK;
}

// Asks with the type the device was made with, so a reference device gets the caps as the Direct3D
// object widens them for that type.
HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) { return d3d_->GetDeviceCaps(0, creation_.DeviceType, caps); }

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (swapChain != 0) return D3DERR_INVALIDCALL;
    return d3d_->GetAdapterDisplayMode(0, mode);
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params)
{
    if (!params) return D3DERR_INVALIDCALL;
    *params = creation_;
    return D3D_OK;
}

// Lists what stands in the way of a Reset, one readable line per object; Reset itself only looks
// at whether the list is empty. The back buffer is listed only while the application holds
// references to it.
std::vector<std::string> Device::LiveDefaultPoolObjects() const
{
    std::vector<std::string> out;
    // snprintf cuts a line that does not fit, for example one with a long tag, so the text is for
    // reading and not for exact matching.
    char line[160];
    for (Texture* t : textures_)
        if (t->core.pool == D3DPOOL_DEFAULT) {
            std::snprintf(line, sizeof line, "texture %ux%u format %u%s%s", t->levels[0]->width, t->levels[0]->height,
                          static_cast<unsigned>(t->format), t->core.tag.empty() ? "" : " ", t->core.tag.c_str());
            out.push_back(line);
        }
    for (Surface* s : surfaces_)
        if (s->pool == D3DPOOL_DEFAULT) {
            std::snprintf(line, sizeof line, "surface %ux%u format %u", s->width, s->height,
                          static_cast<unsigned>(s->format));
            out.push_back(line);
        }
    for (Buffer* b : buffers_)
        if (b->core.pool == D3DPOOL_DEFAULT) {
            std::snprintf(line, sizeof line, "%s buffer of %zu bytes", b->isIndex ? "index" : "vertex", b->bytes.size());
            out.push_back(line);
        }
    if (backBuffer_ && backBuffer_->core.publicRefs > 0) {
        std::snprintf(line, sizeof line, "%u reference(s) to the back buffer",
                      static_cast<unsigned>(backBuffer_->core.publicRefs));
        out.push_back(line);
    }
    return out;
}

// Starts the loss that TestCooperativeLevel counts down. A negative count is taken as 0, so that
// the first poll already answers DEVICENOTRESET.
void Device::LoseDevice(int lostPolls)
{
    lost_ = Lost::Lost;
    lostPolls_ = lostPolls < 0 ? 0 : lostPolls;
    // The contents of every default-pool resource are gone.
    auto wipe = [](Surface& s) { s.Wipe(); };
    // Managed and system-memory resources are passed over and keep their contents, as Direct3D
    // promises for them.
    for (Texture* t : textures_)
        if (t->core.pool == D3DPOOL_DEFAULT)
            for (auto& level : t->levels) wipe(*level);
    for (Surface* s : surfaces_)
        if (s->pool == D3DPOOL_DEFAULT) wipe(*s);
    for (Buffer* b : buffers_)
        if (b->core.pool == D3DPOOL_DEFAULT) std::fill(b->bytes.begin(), b->bytes.end(), 0);
    if (backBuffer_) wipe(*backBuffer_);
}

// A refused Reset leaves the old back buffer and bindings as they were. Except for a null pointer
// or a device that still has lost polls to go, a refusal also puts the device in the not-reset
// state, from which another Reset can be tried.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params)
{
    if (!params) return D3DERR_INVALIDCALL;
    if (lost_ == Lost::Lost && lostPolls_ > 0) return D3DERR_DEVICELOST;
    // The planned failure is used up by this call, so the next Reset goes through the normal
    // checks.
    if (failNextReset_ != D3D_OK) {
        HRESULT hr = failNextReset_;
        failNextReset_ = D3D_OK;
        lost_ = Lost::NotReset;
        return hr;
    }
    if (!LiveDefaultPoolObjects().empty()) {
        lost_ = Lost::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // The caller's structure is written back only after all checks have passed, so a refused call
    // does not change it.
    D3DPRESENT_PARAMETERS p = *params;
    HRESULT hr = ValidateParams(p);
    if (FAILED(hr)) {
        lost_ = Lost::NotReset;
        return hr;
    }
    // The order counts. SaveFront copies the shown picture out while the old back buffer still
    // exists, then held work and bindings are dropped because MakeBackBuffer deletes that surface,
    // and only then are the states and a new frame set up on the new one.
    SaveFront();
    DropFrame();
    UnbindAll();
    params_ = p;
    *params = p;
    MakeBackBuffer();
    ResetToInitialState();
    StartFrame();
    lost_ = Lost::No;
    lostPolls_ = 0;
    return D3D_OK;
}

// A planned internal error is reported once, then a loss, and only after both is the frame ended.
// FinishFrame has to run before the back buffer is shown or read, as draws may still be held. Its
// answer goes on to the back end and into the statistics.
HRESULT Device::Present(const RECT* src, const RECT* dst, HWND, const void*)
{
    if (internalError_) {
        internalError_ = false;
        return D3DERR_DRIVERINTERNALERROR;
    }
    if (lost_ != Lost::No) return D3DERR_DEVICELOST;
    const bool unchanged = FinishFrame();
    const LONG w = static_cast<LONG>(backBuffer_->width), h = static_cast<LONG>(backBuffer_->height);
    RECT s = src ? *src : RECT{0, 0, w, h};
    if (!clip_rect(s, w, h)) {
        // Nothing shown: the next frame's boxes would miss this one's.
        presentSkipped_ = true;
        return D3D_OK;
    }
    RECT d = dst ? *dst : RECT{0, 0, -1, -1};  // -1: the whole window
    // A null list tells the back end that the changed boxes are not known. A Present that showed
    // nothing sets presentSkipped_, which withholds the boxes until a frame has been shown again.
    backend_->Present(*backBuffer_, s, d, unchanged, frameDamageKnown_ && !presentSkipped_ ? &frameDamage_ : nullptr);
    presentSkipped_ = false;
    // Keep the presented picture for GetFrontBufferData: on the GPU it stays
    // in the back buffer until that changes or it is asked for (SaveFront);
    // for tests and without a GPU its words are kept in memory.
    if (!keepFront && backend_->UsesGpu()) {
        // Only the rectangle is noted and no pixel is copied. Code about to change the back buffer
        // has to call SaveFront first, as Clear and Draw do when their work is not held.
        frontInBack_ = true;
        frontRect_ = s;
        frontOnGpu_ = true;
        frontWidth = static_cast<UINT>(s.right - s.left);
        frontHeight = static_cast<UINT>(s.bottom - s.top);
        hasFront = true;
    } else {
        frontOnGpu_ = false;
        backBuffer_->SyncToMemory();
        // The bytes as they stand; they become words only when read.
        frontWidth = static_cast<UINT>(s.right - s.left);
        frontHeight = static_cast<UINT>(s.bottom - s.top);
        // A back buffer of one pixel value everywhere is not copied at all.
        frontFormat_ = backBuffer_->format;
        const UINT bpp = BytesPerPixel(frontFormat_);
        // A locked buffer may be written through its pointer without blank or filled being
        // updated, so the two flags count only while it is not locked.
        frontFilled_ = !backBuffer_->locked && (backBuffer_->blank || backBuffer_->filled);
        // A blank buffer has no fill pixel to take over, so zero bytes stand for it.
        if (backBuffer_->blank) std::memset(frontFill_, 0, sizeof frontFill_);
        else std::memcpy(frontFill_, backBuffer_->fill, sizeof frontFill_);
        const size_t row = static_cast<size_t>(frontWidth) * bpp;
        if (!frontFilled_) {
            // The kept copy is packed without padding. One memcpy is enough if its rows are as
            // long as the back buffer's pitch. Otherwise it goes row by row: a rectangle 100
            // pixels wide at 4 bytes, with a pitch of 3200, copies 400 bytes and then steps 3200
            // in the source.
            frontBytes_.resize(row * frontHeight);
            const uint8_t* from = backBuffer_->bytes.data() + static_cast<size_t>(s.top) * backBuffer_->pitch + s.left * bpp;
            if (row == backBuffer_->pitch) {
                std::memcpy(frontBytes_.data(), from, row * frontHeight);
            } else {
                for (UINT y = 0; y < frontHeight; ++y)
                    std::memcpy(frontBytes_.data() + y * row, from + static_cast<size_t>(y) * backBuffer_->pitch, row);
            }
        }
        hasFront = true;
    }
    WriteFrameStats(unchanged);
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // There is one swap chain with one back buffer. The reference handed out here blocks Reset
    // until the application releases it.
    if (swapChain != 0 || index != 0 || !backBuffer_) return D3DERR_INVALIDCALL;
    backBuffer_->AddRef();
    *out = backBuffer_;
    return D3D_OK;
}

// ---- resources ----

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** out, HANDLE*)
{
    // The create calls for resources share one pattern: null the out pointer, check, construct,
    // Register, and take a reference on the device for the new object. With the checks ahead of
    // the construction, a refused call leaves nothing to undo.
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    const AdapterProfile& prof = CurrentProfile();
    if (width == 0 || height == 0 || width > prof.caps.MaxTextureWidth || height > prof.caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // A pixel size of 0 marks a format that cannot be stored here, and depth formats have a create
    // call of their own.
    if (BytesPerPixel(format) == 0 || IsDepthFormat(format)) return D3DERR_INVALIDCALL;
    if (pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // Render targets have their own format list and must be in the default pool. Scratch textures
    // skip the list of texture formats, and SetTexture refuses to bind them.
    if (usage & D3DUSAGE_RENDERTARGET) {
        if (pool != D3DPOOL_DEFAULT || !contains(prof.renderTargetFormats, format)) return D3DERR_INVALIDCALL;
    } else if (pool != D3DPOOL_SCRATCH && !contains(prof.textureFormats, format)) {
        return D3DERR_INVALIDCALL;
    }
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    // Counts the levels down to 1 by 1, where each side halves but stays at least 1: 256 by 64
    // gives 9. A request for 0 levels gets the full chain and one above the limit is cut to it.
    UINT maxLevels = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++maxLevels;
    if (levels == 0 || levels > maxLevels) levels = levels == 0 ? maxLevels : maxLevels;
    auto* t = new Texture(this, width, height, levels, usage, format, pool);
    Register(t);
    AddRef();
    *out = t;
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                   HANDLE*)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (length == 0 || pool > D3DPOOL_SCRATCH || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    // Vertex and index buffers are one class, told apart by the second argument. A vertex buffer
    // carries its FVF; an index buffer carries 0 there and a real index format, from which
    // DrawIndexedPrimitive takes the index size.
    auto* b = new Buffer(this, false, length, usage, fvf, D3DFMT_VERTEXDATA, pool);
    Register(b);
    AddRef();
    *out = b;
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** out, HANDLE*)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (length == 0 || pool > D3DPOOL_SCRATCH || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
        ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    auto* b = new Buffer(this, true, length, usage, 0, format, pool);
    Register(b);
    AddRef();
    *out = b;
    return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms, DWORD,
                                   BOOL lockable, IDirect3DSurface9** out, HANDLE*)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (width == 0 || height == 0 || ms != D3DMULTISAMPLE_NONE || !contains(CurrentProfile().renderTargetFormats, format))
        return D3DERR_INVALIDCALL;
    // The lockable wish is stored on the surface, and Lockable returns it for such a target
    // because it has no container.
    auto* s = new Surface(this, nullptr, width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, lockable != 0);
    Register(s);
    AddRef();
    *out = s;
    return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms, DWORD,
                                          BOOL, IDirect3DSurface9** out, HANDLE*)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (width == 0 || height == 0 || ms != D3DMULTISAMPLE_NONE || !contains(CurrentProfile().depthFormats, format))
        return D3DERR_INVALIDCALL;
    // The last argument can be false for each format, because Lockable judges depth surfaces by
    // their format before it looks at this flag.
    auto* s = new Surface(this, nullptr, width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, false);
    Register(s);
    AddRef();
    *out = s;
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** out, HANDLE*)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (width == 0 || height == 0 || pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH ||
        BytesPerPixel(format) == 0 || IsDepthFormat(format))
        return D3DERR_INVALIDCALL;
    // Plain surfaces are made lockable, in the default pool too, where Lockable falls through to
    // this flag.
    auto* s = new Surface(this, nullptr, width, height, format, pool, 0, true);
    Register(s);
    AddRef();
    *out = s;
    return D3D_OK;
}

HRESULT Device::UpdateSurface(IDirect3DSurface9* src_, const RECT* srcRect, IDirect3DSurface9* dst_,
                              const POINT* dstPoint)
{
    // There is no scaling, conversion or clipping: the rectangle has to lie inside the source and
    // fit into the destination at the given point, or the call is refused before a byte has moved.
    Surface* src = as_surface(src_);
    Surface* dst = as_surface(dst_);
    if (!src || !dst || src->pool != D3DPOOL_SYSTEMMEM || dst->pool != D3DPOOL_DEFAULT || src->format != dst->format)
        return D3DERR_INVALIDCALL;
    RECT r = srcRect ? *srcRect : RECT{0, 0, static_cast<LONG>(src->width), static_cast<LONG>(src->height)};
    POINT p = dstPoint ? *dstPoint : POINT{0, 0};
    if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(src->width) || r.bottom > static_cast<LONG>(src->height) ||
        r.left >= r.right || r.top >= r.bottom || p.x < 0 || p.y < 0 ||
        p.x + (r.right - r.left) > static_cast<LONG>(dst->width) || p.y + (r.bottom - r.top) > static_cast<LONG>(dst->height))
        return D3DERR_INVALIDCALL;
    // The copy may cover just a part of the destination, so the rest has to be current in memory
    // before memory is marked as the newer side.
    dst->SyncToMemory();
    const UINT bpp = BytesPerPixel(src->format);
    const size_t rowBytes = static_cast<size_t>(r.right - r.left) * bpp;
    // Rows are copied singly because the two pitches may differ. Source rows are counted from
    // r.top and land from p.y on: with r.top 10 and p.y 3, source row 12 goes to row 5.
    for (LONG y = r.top; y < r.bottom; ++y)
        std::memcpy(dst->bytes.data() + static_cast<size_t>(p.y + y - r.top) * dst->pitch + static_cast<size_t>(p.x) * bpp,
                    src->bytes.data() + static_cast<size_t>(y) * src->pitch + static_cast<size_t>(r.left) * bpp, rowBytes);
    dst->MarkMemoryWritten();
    return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* src_, IDirect3DBaseTexture9* dst_)
{
    Texture* src = as_texture(src_);
    Texture* dst = as_texture(dst_);
    if (!src || !dst || src->core.pool != D3DPOOL_SYSTEMMEM || dst->core.pool != D3DPOOL_DEFAULT ||
        src->format != dst->format || src->levels[0]->width != dst->levels[0]->width ||
        src->levels[0]->height != dst->levels[0]->height)
        return D3DERR_INVALIDCALL;
    // Copies as many levels as both textures have. Equal format and top size give level i the same
    // layout on both sides, so its store can be assigned whole, and nothing has to be fetched from
    // the GPU for a level that is replaced completely.
    const size_t n = std::min(src->levels.size(), dst->levels.size());
    for (size_t i = 0; i < n; ++i) {
        dst->levels[i]->bytes = src->levels[i]->bytes;
        dst->levels[i]->MarkMemoryWritten();
    }
    return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* rt_, IDirect3DSurface9* dst_)
{
    Surface* rt = as_surface(rt_);
    Surface* dst = as_surface(dst_);
    if (!rt || !dst || !rt->IsRenderTarget() || dst->pool != D3DPOOL_SYSTEMMEM || rt->format != dst->format ||
        rt->width != dst->width || rt->height != dst->height)
        return D3DERR_INVALIDCALL;
    // The newest pixels of the target may be on the GPU, so they are fetched before the bytes are
    // copied. Equal size and format allow the whole store to be assigned.
    rt->SyncToMemory();
    dst->bytes = rt->bytes;
    dst->MarkMemoryWritten();
    return D3D_OK;
}

// Copies the presented rectangle into a surface of its own, which is reused while the size stays
// the same. That surface is A8R8G8B8 whatever the back buffer's format is, and FrontImage depends
// on this when it converts.
bool Device::KeepFrontOnGpu(const RECT& presented)
{
    if (!backend_->UsesGpu()) return false;
    const UINT w = static_cast<UINT>(presented.right - presented.left);
    const UINT h = static_cast<UINT>(presented.bottom - presented.top);
    if (!frontCopy_ || frontCopy_->width != w || frontCopy_->height != h)
        frontCopy_ = std::make_unique<Surface>(this, nullptr, w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, 0, true);
    backBuffer_->SyncToGpu();
    const RECT all{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    if (!backend_->Stretch(*backBuffer_, presented, *frontCopy_, all, false)) return false;
    frontCopy_->MarkGpuWritten();
    frontWidth = w;
    frontHeight = h;
    frontOnGpu_ = true;
    hasFront = true;
    return true;
}

// Acts only while the shown picture is still in the back buffer. The flag is cleared first, so
// calling this before each change of the back buffer costs at most one copy per Present.
void Device::SaveFront()
{
    if (!frontInBack_) return;
    frontInBack_ = false;
    KeepFrontOnGpu(frontRect_);
}

// Gives the last presented picture as packed 0xAARRGGBB words, width times height of them, or
// false if nothing has been presented yet. The picture comes from kept bytes or from frontCopy_,
// depending on which way Present stored it.
bool Device::FrontImage(std::vector<uint32_t>& argb, UINT& width, UINT& height)
{
    if (!hasFront) return false;
    width = frontWidth;
    height = frontHeight;
    if (!frontOnGpu_) {
        // A picture of one colour was kept as a single pixel and is spread out on the first read.
        // Clearing the flag lets later reads use the bytes directly.
        if (frontFilled_) {
            const UINT bpp = BytesPerPixel(frontFormat_);
            frontBytes_.resize(static_cast<size_t>(width) * height * bpp);
            fill_pixels(frontBytes_.data(), static_cast<size_t>(width) * bpp,
                        RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)}, bpp, frontFill_);
            frontFilled_ = false;
        }
        argb.resize(static_cast<size_t>(width) * height);
        ToArgb(frontFormat_, frontBytes_.data(), argb.data(), width * height);
        return true;
    }
    // The picture may still be in the back buffer, so it is moved to frontCopy_ before that
    // surface is read.
    SaveFront();
    frontCopy_->SyncToMemory();
    argb.resize(static_cast<size_t>(width) * height);
    ToArgb(D3DFMT_A8R8G8B8, frontCopy_->bytes.data(), argb.data(), width * height);
    return true;
}

HRESULT Device::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dst_)
{
    Surface* dst = as_surface(dst_);
    if (swapChain != 0 || !dst || dst->pool != D3DPOOL_SYSTEMMEM || dst->format != D3DFMT_A8R8G8B8)
        return D3DERR_INVALIDCALL;
    // Before the first Present the front buffer holds nothing: black.
    std::fill(dst->bytes.begin(), dst->bytes.end(), 0);
    std::vector<uint32_t> picture;
    UINT pw = 0, ph = 0;
    if (FrontImage(picture, pw, ph)) {
        // Only the overlap is copied, without scaling. A destination larger than the picture stays
        // black to the right and below, and a smaller one gets the top left part.
        const UINT w = std::min(dst->width, pw), h = std::min(dst->height, ph);
        for (UINT y = 0; y < h; ++y)
            std::memcpy(dst->bytes.data() + static_cast<size_t>(y) * dst->pitch, picture.data() + static_cast<size_t>(y) * pw,
                        static_cast<size_t>(w) * 4);
    }
    dst->MarkMemoryWritten();
    return D3D_OK;
}

HRESULT Device::StretchRect(IDirect3DSurface9* src_, const RECT* srcRect, IDirect3DSurface9* dst_, const RECT* dstRect,
                            D3DTEXTUREFILTERTYPE filter)
{
    // Three ways are tried in turn: hold the copy together with the frame, copy on the GPU,
    // convert in memory. A later way is reached only when the earlier one does not apply or has
    // declined.
    Surface* src = as_surface(src_);
    Surface* dst = as_surface(dst_);
    if (!src || !dst || src == dst || src->pool != D3DPOOL_DEFAULT || dst->pool != D3DPOOL_DEFAULT ||
        IsDepthFormat(src->format) || IsDepthFormat(dst->format))
        return D3DERR_INVALIDCALL;
    if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
    const RECT s = srcRect ? *srcRect : RECT{0, 0, static_cast<LONG>(src->width), static_cast<LONG>(src->height)};
    const RECT d = dstRect ? *dstRect : RECT{0, 0, static_cast<LONG>(dst->width), static_cast<LONG>(dst->height)};
    auto inside = [](const RECT& r, const Surface& x) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= static_cast<LONG>(x.width) && r.bottom <= static_cast<LONG>(x.height);
    };
    if (!inside(s, *src) || !inside(d, *dst)) return D3DERR_INVALIDCALL;
    const LONG sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    // At equal size each destination centre falls on a source pixel, so filtering would change
    // nothing and point sampling is used.
    const bool linear = filter == D3DTEXF_LINEAR && (sw != dw || sh != dh);
    // A copy of the frame being drawn is made when the frame is.
    if (src->isBackBuffer && backend_->UsesGpu() && HoldCopy(*dst, s, d, linear)) return D3D_OK;
    if (src->isBackBuffer) BeforeBackBufferRead();
    // Announces both accesses before any pixel moves, so that held work which depends on either
    // surface can be settled first.
    BeforeRead(*src);
    BeforeWrite(*dst);
    // On the GPU the copy stays there: nothing is read back or converted. A
    // copy over the whole destination needs nothing of what it held.
    if (backend_->UsesGpu()) {
        src->SyncToGpu();
        const bool whole = d.left == 0 && d.top == 0 && dw == static_cast<LONG>(dst->width) &&
                           dh == static_cast<LONG>(dst->height);
        if (!whole) dst->SyncToGpu();
        if (backend_->Stretch(*src, s, *dst, d, linear)) {
            dst->MarkGpuWritten();
            return D3D_OK;
        }
    }
    return StretchInMemory(*src, s, *dst, d, linear);
}

// The copy of StretchRect on the bytes: each pixel through 0xAARRGGBB words,
// point-sampled or bilinear.
HRESULT Device::StretchInMemory(Surface& srcSurface, const RECT& s, Surface& dstSurface, const RECT& d, bool linear)
{
    Surface* src = &srcSurface;
    Surface* dst = &dstSurface;
    src->SyncToMemory();
    dst->SyncToMemory();
    const LONG sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    // Both buffers hold just their rectangle, indexed from its own corner. The offsets of s and d
    // therefore appear only where surface bytes are addressed.
    std::vector<uint32_t> in(static_cast<size_t>(sw) * sh), out(static_cast<size_t>(dw) * dh);
    const UINT sb = BytesPerPixel(src->format), db = BytesPerPixel(dst->format);
    for (LONG y = 0; y < sh; ++y)
        ToArgb(src->format, src->bytes.data() + static_cast<size_t>(s.top + y) * src->pitch + static_cast<size_t>(s.left) * sb,
               in.data() + static_cast<size_t>(y) * sw, static_cast<UINT>(sw));
    for (LONG y = 0; y < dh; ++y) {
        for (LONG x = 0; x < dw; ++x) {
            uint32_t v;
            if (!linear) {
                // Takes the source pixel under the centre of the destination pixel, in whole
                // numbers. Going from 4 to 2 pixels this picks 1 and 3, and from 2 to 4 it picks
                // 0, 0, 1, 1. The 64-bit product keeps large sizes from overflowing.
                LONG sx = static_cast<LONG>((static_cast<int64_t>(x) * 2 + 1) * sw / (2 * dw));
                LONG sy = static_cast<LONG>((static_cast<int64_t>(y) * 2 + 1) * sh / (2 * dh));
                v = in[static_cast<size_t>(sy) * sw + sx];
            } else {
                // The half-pixel shifts line up the centres of the two grids. From 2 to 4 pixels,
                // x = 1 gives fx = 0.25, so three quarters of pixel 0 and one quarter of pixel 1;
                // x = 0 gives -0.25, which is clamped to the edge.
                float fx = (x + 0.5f) * sw / dw - 0.5f, fy = (y + 0.5f) * sh / dh - 0.5f;
                fx = std::clamp(fx, 0.0f, static_cast<float>(sw - 1));
                fy = std::clamp(fy, 0.0f, static_cast<float>(sh - 1));
                LONG x0 = static_cast<LONG>(fx), y0 = static_cast<LONG>(fy);
                // At the last column or row the neighbour is the pixel itself, so no read leaves
                // the source rectangle.
                LONG x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
                float ax = fx - x0, ay = fy - y0;
                v = 0;
                // The four 8-bit channels are blended one by one, first across and then down, and
                // put back at their own shift. Blending the packed word would let one channel
                // carry into the next.
                for (int c = 0; c < 32; c += 8) {
                    auto ch = [&](LONG px, LONG py) { return static_cast<float>((in[static_cast<size_t>(py) * sw + px] >> c) & 0xFF); };
                    float top = ch(x0, y0) * (1 - ax) + ch(x1, y0) * ax;
                    float bot = ch(x0, y1) * (1 - ax) + ch(x1, y1) * ax;
                    v |= static_cast<uint32_t>(std::lround(top * (1 - ay) + bot * ay)) << c;
                }
            }
            out[static_cast<size_t>(y) * dw + x] = v;
        }
    }
    for (LONG y = 0; y < dh; ++y)
        FromArgb(dst->format, out.data() + static_cast<size_t>(y) * dw,
                 dst->bytes.data() + static_cast<size_t>(d.top + y) * dst->pitch + static_cast<size_t>(d.left) * db,
                 static_cast<UINT>(dw));
    dst->MarkMemoryWritten();
    return D3D_OK;
}

// Uses the first means that applies: a note for later, a clear by the back end, or bytes in
// memory. r has to be clipped by the caller, as ColorFill and ClearAreas do, because fill_store
// writes it as given.
void Device::FillRect(Surface& s, const RECT& r, D3DCOLOR color)
{
    if (s.IsRenderTarget() && backend_->UsesGpu()) {
        // A fill of a whole target other than the back buffer waits for the
        // target's next use: a window's targets are filled when they are
        // made and again when their text is drawn, and each fill drawn at
        // once was a change of target, which a software rasterizer pays
        // for as a batch of its own.
        const bool whole = r.left <= 0 && r.top <= 0 && r.right >= static_cast<LONG>(s.width) &&
                           r.bottom >= static_cast<LONG>(s.height);
        // The back buffer and locked surfaces are left out and filled at once. A second whole fill
        // before the target's next use just replaces the colour, so the first one need not be
        // drawn.
        if (whole && !s.isBackBuffer && !s.locked) {
            TargetFilled(s, r, color);
            s.fillPending = true;
            s.pendingColor = color;
            return;
        }
        s.SyncToGpu();
        if (backend_->Clear(s, r, color)) {
            TargetFilled(s, r, color);
            return;
        }
    }
    s.SyncToMemory();
    // One pixel in the surface's own format. The 16 bytes are room for the widest format in the
    // target list, four 32-bit floats.
    uint8_t px[16] = {};
    FromArgb(s.format, &color, px, 1);
    fill_store(s, r, px);
}

HRESULT Device::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    Surface* s = as_surface(surface);
    if (!s || s->pool != D3DPOOL_DEFAULT || IsDepthFormat(s->format)) return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(s->width), static_cast<LONG>(s->height)};
    // An area wholly outside the surface is a success with nothing to do, not an error.
    if (!clip_rect(r, static_cast<LONG>(s->width), static_cast<LONG>(s->height))) return D3D_OK;
    BeforeWrite(*s);
    FillRect(*s, r, color);
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    Surface* s = as_surface(surface);
    if (index != 0 || !s || !s->IsRenderTarget()) return D3DERR_INVALIDCALL;
    // The pointer is cut to 32 bits to fit the record, so it serves for comparing and cannot be
    // turned back into a pointer. SetTexture records its texture the same way.
    Record(SetCall::RenderTarget, 0, 0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(s)));
    // The new surface is bound before the old one is let go, so that setting the same surface
    // again cannot drop its last reference in between. The setters for depth, textures, stream and
    // indices keep this order. The back buffer is left out on both sides, as the device owns it.
    if (s != backBuffer_) s->Bind();
    if (target_ && target_ != backBuffer_) target_->Unbind();
    target_ = s;
    // As in Direct3D, a new target resets the viewport to its full size, so an application that
    // wants a smaller one has to call SetViewport after this.
    viewport_ = {0, 0, s->width, s->height, 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (index != 0 || !target_) return D3DERR_NOTFOUND;
    target_->AddRef();
    *out = target_;
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    Surface* s = as_surface(surface);
    if (s && !IsDepthFormat(s->format)) return D3DERR_INVALIDCALL;
    // Null is accepted and leaves the device without a depth buffer. An automatic depth buffer
    // that is replaced here loses the device's hold, and the device makes a new one only in
    // MakeBackBuffer.
    if (s) s->Bind();
    if (depth_) depth_->Unbind();
    depth_ = s;
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = depth_;
    if (!depth_) return D3DERR_NOTFOUND;
    depth_->AddRef();
    return D3D_OK;
}

// ---- scene, states ----

HRESULT Device::BeginScene()
{
    // Scenes do not nest: a second BeginScene fails until EndScene is called, or until
    // ResetToInitialState closes the scene during a Reset.
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD)
{
    if ((count && !rects) || !target_) return D3DERR_INVALIDCALL;
    // A lost device accepts the call and does nothing. The application learns of the loss from
    // Present or TestCooperativeLevel.
    if (lost_ != Lost::No) return D3D_OK;
    // Direct3D clears the viewport rectangle (and only that), intersected
    // with the given rectangles.
    RECT vp{static_cast<LONG>(viewport_.X), static_cast<LONG>(viewport_.Y),
            static_cast<LONG>(viewport_.X + viewport_.Width), static_cast<LONG>(viewport_.Y + viewport_.Height)};
    std::vector<RECT> areas;
    if (count == 0) areas.push_back(vp);
    for (DWORD i = 0; i < count; ++i) {
        // A rectangle outside the viewport comes out inverted here. It stays in the list, and
        // clip_rect in ClearAreas turns it away.
        RECT r{std::max(rects[i].x1, vp.left), std::max(rects[i].y1, vp.top), std::min(rects[i].x2, vp.right),
               std::min(rects[i].y2, vp.bottom)};
        areas.push_back(r);
    }
    // On the GPU a clear of the back buffer may be held with the frame. If it is not held, it
    // changes pixels now, so the shown picture has to be saved first.
    if (backend_->UsesGpu() && target_ == backBuffer_) {
        if (HoldClear(areas, flags, color, z)) return D3D_OK;
        SaveFront();
    } else if (flags & D3DCLEAR_TARGET) {
        BeforeWrite(*target_);
    }
    if (depth_ && (flags & D3DCLEAR_ZBUFFER)) BeforeWrite(*depth_);
    ClearAreas(*target_, depth_, areas.data(), areas.size(), flags, color, z);
    return D3D_OK;
}

// Target and depth are arguments and not read from the device, so the result does not depend on
// what is bound when this runs.
void Device::ClearAreas(Surface& target, Surface* depth, const RECT* areas, size_t count, DWORD flags,
                        D3DCOLOR color, float z)
{
    for (size_t i = 0; i < count; ++i) {
        RECT r = areas[i];
        if ((flags & D3DCLEAR_TARGET) && clip_rect(r, static_cast<LONG>(target.width), static_cast<LONG>(target.height)))
            FillRect(target, r, color);
        // r may already be clipped to the target, so with both flags set the depth area is bounded
        // by both surfaces.
        RECT rd = r;
        if ((flags & D3DCLEAR_ZBUFFER) && depth &&
            clip_rect(rd, static_cast<LONG>(depth->width), static_cast<LONG>(depth->height)) &&
            !backend_->ClearDepth(*depth, rd, z)) {
            const UINT bpp = BytesPerPixel(depth->format);
            // Two-byte depth is rounded to 0..65535. Wider formats get 24 bits of depth in the
            // upper bytes and a low byte of 0. A z of 1.0 becomes 0xFFFF or 0xFFFFFF00, and 0.5
            // becomes 0x8000 or 0x7FFFFF00.
            const uint32_t v = bpp == 2 ? static_cast<uint32_t>(std::lround(std::clamp(z, 0.0f, 1.0f) * 65535.0f))
                                        : static_cast<uint32_t>(std::clamp(z, 0.0f, 1.0f) * 16777215.0f) << 8;
            uint8_t px[16] = {};
            // fill_store uses the first bytes of px, as many as the format has. For a two-byte
            // format these are the low half of v on a little-endian machine.
            std::memcpy(px, &v, sizeof v);
            fill_store(*depth, rd, px);
        }
    }
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m)
{
    if (!m) return D3DERR_INVALIDCALL;
    // World, view and projection have fixed slots, in the order in which Draw hands them on. Any
    // other state gets an entry in the map, made when it is first set.
    D3DMATRIX* slot = state == D3DTS_WORLD ? &transforms_[0]
                      : state == D3DTS_VIEW ? &transforms_[1]
                      : state == D3DTS_PROJECTION ? &transforms_[2]
                                                  : &otherTransforms_[state];
    if (std::memcmp(slot, m, sizeof *m) != 0) StatesChanged();
    *slot = *m;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m)
{
    if (!m) return D3DERR_INVALIDCALL;
    if (state == D3DTS_WORLD) *m = transforms_[0];
    else if (state == D3DTS_VIEW) *m = transforms_[1];
    else if (state == D3DTS_PROJECTION) *m = transforms_[2];
    else {
        // find is used instead of operator[] so that a query adds no entry. A state that was never
        // set reads as the identity matrix.
        auto it = otherTransforms_.find(state);
        *m = it == otherTransforms_.end() ? identity() : it->second;
    }
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* v)
{
    if (!v || v->Width == 0 || v->Height == 0 || v->MinZ < 0.0f || v->MaxZ > 1.0f || v->MinZ > v->MaxZ)
        return D3DERR_INVALIDCALL;
    // Two values share each word with 16 bits apiece, so a size of 800 by 600 is logged as 800 |
    // 600 << 16. Values above 65535 would run into each other.
    Record(SetCall::Viewport, 0, v->X | v->Y << 16, v->Width | v->Height << 16);
    viewport_ = *v;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* v)
{
    if (!v) return D3DERR_INVALIDCALL;
    *v = viewport_;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* m)
{
    if (!m) return D3DERR_INVALIDCALL;
    material_ = *m;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* m)
{
    if (!m) return D3DERR_INVALIDCALL;
    *m = material_;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (!light) return D3DERR_INVALIDCALL;
    // The entry is made if it is missing, so a light can be described before or after LightEnable.
    // first is the description and second the switch.
    lights_[index].first = *light;
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light)
{
    auto it = lights_.find(index);
    if (!light || it == lights_.end()) return D3DERR_INVALIDCALL;
    *light = it->second.first;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable)
{
    lights_[index].second = enable;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // The bound is tested first because state indexes both tables, and 210 must not exceed their
    // size. The stage and sampler calls guard their tables in the same way.
    if (state >= 210 || !states_.renderValid[state]) return D3DERR_INVALIDCALL;
    Record(SetCall::RenderState, 0, state, value);
    // Only a different value counts as a change, so an application that repeats its states on each
    // draw does not raise StatesChanged again and again.
    if (states_.render[state] != value) StatesChanged();
    states_.render[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= 210 || !states_.renderValid[state]) return D3DERR_INVALIDCALL;
    *value = states_.render[state];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** out)
{
    if (!out || stage >= 8) return D3DERR_INVALIDCALL;
    *out = stageTextures_[stage];
    // The caller gets a reference of its own and has to release it; an empty stage gives null and
    // success.
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= 8) return D3DERR_INVALIDCALL;
    Texture* t = as_texture(texture);
    // The device cannot sample from these pools. The refusal comes before anything is recorded or
    // bound, so the stage keeps its old texture.
    if (t && (t->core.pool == D3DPOOL_SYSTEMMEM || t->core.pool == D3DPOOL_SCRATCH)) return D3DERR_INVALIDCALL;
    Record(SetCall::Texture, stage, 0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(t)));
    if (t) t->Bind();
    if (stageTextures_[stage]) stageTextures_[stage]->Unbind();
    stageTextures_[stage] = t;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= 8 || type >= 33 || !states_.stageValid[type]) return D3DERR_INVALIDCALL;
    *value = states_.stage[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= 8 || type >= 33 || !states_.stageValid[type]) return D3DERR_INVALIDCALL;
    Record(SetCall::StageState, stage, type, value);
    if (states_.stage[stage][type] != value) StatesChanged();
    states_.stage[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (!value || sampler >= 16 || type >= 14 || !states_.samplerValid[type]) return D3DERR_INVALIDCALL;
    *value = states_.sampler[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= 16 || type >= 14 || !states_.samplerValid[type]) return D3DERR_INVALIDCALL;
    Record(SetCall::SamplerState, sampler, type, value);
    if (states_.sampler[sampler][type] != value) StatesChanged();
    states_.sampler[sampler][type] = value;
    return D3D_OK;
}

HRESULT Device::SetSoftwareVertexProcessing(BOOL software)
{
    // Only a device made with mixed vertex processing may switch.
    if (!(creation_.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING)) {
        // Repeating the current mode is accepted on any device. The double negation compares truth
        // values, since any non-zero BOOL counts as true.
        if (!!software != !!softwareVP_) return D3DERR_INVALIDCALL;
    }
    Record(SetCall::SoftwareVertexProcessing, 0, 0, static_cast<DWORD>(software));
    softwareVP_ = software;
    return D3D_OK;
}

// ---- drawing ----

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT vertexCount, UINT stride)
{
    // The four draw calls end here. vertices may point into a buffer that the caller frees or
    // reuses after the return, so whatever has to outlive this call needs its own copy, as the
    // record makes one.
    if (!target_) return D3DERR_INVALIDCALL;
    if (lost_ != Lost::No || vertexCount == 0) return D3D_OK;
    DrawCall call{};
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = vertexCount;
    call.vertices = vertices;
    call.stride = stride;
    call.fvf = fvf_;
    call.decl = decl_;
    call.target = target_;
    call.depth = depth_;
    // A draw refers to level 0 of each texture. The call holds plain pointers and takes no
    // references.
    for (int i = 0; i < 8; ++i) call.textures[i] = stageTextures_[i] ? stageTextures_[i]->levels[0].get() : nullptr;
    // states and transforms point into the device, so the call describes the current draw only
    // until the next set call changes them.
    call.states = &states_;
    call.viewport = viewport_;
    call.transforms = transforms_;
    call.pass = fx::DevicePass(this);
    if (call.pass) BindEffectSamplers(call);
    // The record copies vertices, states and matrices, so later calls cannot change it. Textures
    // and target are kept as bare pointers without a reference, so they tell which object was used
    // but do not keep it alive. Of the stages only the first four are kept.
    if (recording) {
        DrawRecord rec{};
        rec.type = type;
        rec.primitiveCount = primitiveCount;
        rec.vertexCount = vertexCount;
        rec.fvf = fvf_;
        rec.stride = stride;
        rec.vertices.assign(vertices, vertices + static_cast<size_t>(vertexCount) * stride);
        for (int i = 0; i < 4; ++i) rec.textures[i] = stageTextures_[i];
        rec.target = target_;
        rec.viewport = viewport_;
        std::memcpy(rec.transforms, transforms_, sizeof rec.transforms);
        std::memcpy(rec.renderStates, states_.render, sizeof rec.renderStates);
        for (int i = 0; i < 4; ++i) {
            std::memcpy(rec.stageStates[i], states_.stage[i], sizeof rec.stageStates[i]);
            std::memcpy(rec.samplerStates[i], states_.sampler[i], sizeof rec.samplerStates[i]);
        }
        if (call.pass) {
            rec.effectPass = call.pass->id;
            rec.technique = call.pass->technique;
            rec.pass = call.pass->pass;
        }
        draws.push_back(std::move(rec));
    }
    // Without a GPU the draw ends with its record. On the back buffer HoldDraw may take the draw
    // into the frame; if it declines, the pixels change now and the shown picture is saved first.
    if (backend_->UsesGpu()) {
        if (target_ == backBuffer_) {
            if (HoldDraw(call)) return D3D_OK;
            SaveFront();
        } else {
            BeforeWrite(*target_);
            if (call.depth) BeforeWrite(*call.depth);
            if (frameDebug_) {
                const RECT box = DrawBox(call);
                // Each side is cut at 0 before the product, because an inverted box with two
                // negative sides would otherwise count as a positive area.
                debugTargetPixels_ += std::max<int64_t>(0, int64_t(box.right - box.left)) * std::max<int64_t>(0, box.bottom - box.top);
                ++debugTargetDraws_;
            }
        }
        DrawNow(call);
    }
    return D3D_OK;
}

// All reads are announced before the first surface is brought to the GPU, so that work settled for
// one texture is done before this draw is prepared. TargetDrawn comes last, when the back end has
// been given the draw.
void Device::DrawNow(const DrawCall& call)
{
    for (const Surface* s : call.textures)
        if (s) BeforeRead(*s);
    for (const Surface* s : call.samplers)
        if (s) BeforeRead(*s);
    call.target->SyncToGpu();
    for (Surface* s : call.textures)
        if (s) s->SyncToGpu();
    for (Surface* s : call.samplers)
        if (s) s->SyncToGpu();
    backend_->Draw(call);
    TargetDrawn(call);
}

// What each sampler of the pass reads: a texture set on the sampler itself,
// else the texture parameter its sampler_state names, else the texture of
// the device stage of its unit.
void Device::BindEffectSamplers(DrawCall& call) const
{
    const std::vector<fx::Parameter>* params = call.pass->parameters;
    if (!params) return;
    // Takes level 0 of a texture, and null for the pools that SetTexture refuses as well, so an
    // effect cannot bring in a texture the device could not bind.
    auto level0 = [](void* texture) -> Surface* {
        Texture* t = as_texture(static_cast<IDirect3DBaseTexture9*>(texture));
        if (!t || t->levels.empty() || t->core.pool == D3DPOOL_SYSTEMMEM || t->core.pool == D3DPOOL_SCRATCH)
            return nullptr;
        return t->levels[0].get();
    };
    for (const fx::Parameter& p : *params) {
        if (p.type != fx::ParamType::Sampler || p.samplerUnit < 0 || p.samplerUnit >= 16) continue;
        Surface*& slot = call.samplers[p.samplerUnit];
        if (p.texture) {
            slot = level0(p.texture);
        } else if (!p.samplerTexture.empty()) {
            // Once the sampler names a texture there is no way back to the device stage: a name
            // that is not found, or a texture that cannot be used, leaves the slot empty. If
            // several parameters share the name, the last one decides.
            slot = nullptr;
            for (const fx::Parameter& q : *params)
                if (q.type == fx::ParamType::Texture && q.name == p.samplerTexture) slot = level0(q.texture);
        } else if (p.samplerUnit < 8 && stageTextures_[p.samplerUnit]) {
            slot = stageTextures_[p.samplerUnit]->levels[0].get();
        }
    }
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const UINT n = vertex_count(type, primitiveCount);
    if (!stream_ || streamStride_ == 0 || n == 0) return D3DERR_INVALIDCALL;
    // The byte range is computed in 64 bits and checked before use, so large start numbers cannot
    // wrap round. Start 10, stride 20, offset 0 and 2 listed triangles use the bytes from 200 up
    // to 320.
    const uint64_t begin = streamOffset_ + static_cast<uint64_t>(startVertex) * streamStride_;
    const uint64_t end = begin + static_cast<uint64_t>(n) * streamStride_;
    if (end > stream_->bytes.size()) return D3DERR_INVALIDCALL;
    return Draw(type, primitiveCount, stream_->bytes.data() + begin, n, streamStride_);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT, UINT startIndex,
                                     UINT primitiveCount)
{
    const UINT n = vertex_count(type, primitiveCount);
    if (!stream_ || !indices_ || streamStride_ == 0 || n == 0) return D3DERR_INVALIDCALL;
    const UINT isize = indices_->format == D3DFMT_INDEX32 ? 4 : 2;
    if ((static_cast<uint64_t>(startIndex) + n) * isize > indices_->bytes.size()) return D3DERR_INVALIDCALL;
    // Indices are resolved here: each one is replaced by a copy of its vertex, so Draw gets plain
    // vertices in drawing order. A quad of 4 vertices and 6 indices becomes 6 vertices. expanded_
    // is a member, so it is overwritten by the next indexed draw.
    expanded_.resize(static_cast<size_t>(n) * streamStride_);
    for (UINT i = 0; i < n; ++i) {
        // Zeroed on each turn, since a 16-bit index fills only two of the four bytes.
        uint32_t idx = 0;
        std::memcpy(&idx, indices_->bytes.data() + static_cast<size_t>(startIndex + i) * isize, isize);
        // baseVertex may be negative, hence the signed 64-bit sums. Index 3 with base -4 gives
        // vertex -1 and refuses the whole draw before anything has been drawn or recorded.
        const int64_t v = static_cast<int64_t>(idx) + baseVertex;
        const int64_t off = static_cast<int64_t>(streamOffset_) + v * streamStride_;
        if (v < 0 || off + streamStride_ > static_cast<int64_t>(stream_->bytes.size())) return D3DERR_INVALIDCALL;
        std::memcpy(expanded_.data() + static_cast<size_t>(i) * streamStride_, stream_->bytes.data() + off, streamStride_);
    }
    return Draw(type, primitiveCount, expanded_.data(), n, streamStride_);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride)
{
    const UINT n = vertex_count(type, primitiveCount);
    if (!data || stride == 0 || n == 0) return D3DERR_INVALIDCALL;
    // Direct3D forgets stream 0 after a draw from user memory.
    if (stream_) stream_->Unbind();
    stream_ = nullptr;
    streamOffset_ = streamStride_ = 0;
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + static_cast<size_t>(n) * stride);
    return Draw(type, primitiveCount, copy.data(), n, stride);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT, UINT numVertices, UINT primitiveCount,
                                       const void* indices, D3DFORMAT indexFormat, const void* data, UINT stride)
{
    const UINT n = vertex_count(type, primitiveCount);
    if (!data || !indices || stride == 0 || n == 0) return D3DERR_INVALIDCALL;
    if (stream_) stream_->Unbind();
    stream_ = nullptr;
    // As in Direct3D, this call forgets the index buffer as well as stream 0, so the application
    // has to set both again before its next draw from buffers.
    if (indices_) indices_->Unbind();
    indices_ = nullptr;
    const UINT isize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    std::vector<uint8_t> out(static_cast<size_t>(n) * stride);
    for (UINT i = 0; i < n; ++i) {
        uint32_t idx = 0;
        std::memcpy(&idx, static_cast<const uint8_t*>(indices) + static_cast<size_t>(i) * isize, isize);
        // numVertices is the only size known for the application's array, so an index at or above
        // it cannot be followed.
        if (idx >= numVertices) return D3DERR_INVALIDCALL;
        std::memcpy(out.data() + static_cast<size_t>(i) * stride, static_cast<const uint8_t*>(data) + static_cast<size_t>(idx) * stride, stride);
    }
    return Draw(type, primitiveCount, out.data(), n, stride);
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out)
{
    if (!elements || !out) return D3DERR_INVALIDCALL;
    *out = new VertexDeclaration(elements);
    return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl)
{
    auto* d = static_cast<VertexDeclaration*>(decl);
    // AddRef comes before Release so that setting the same declaration again cannot free it in
    // between.
    if (d) d->AddRef();
    if (decl_) decl_->Release();
    decl_ = d;
    // A declaration and an FVF exclude each other. Each setter clears the other's value, so a
    // DrawCall carries at most one of the two.
    fvf_ = 0;
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = decl_;
    if (decl_) decl_->AddRef();
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf)
{
    if (decl_) decl_->Release();
    decl_ = nullptr;
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf)
{
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = fvf_;
    return D3D_OK;
}

// No shader object can be bound on this device, so null, which means no shader, is the one
// accepted value. The same holds for pixel shaders.
HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) { return shader ? D3DERR_INVALIDCALL : D3D_OK; }
HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) { return shader ? D3DERR_INVALIDCALL : D3D_OK; }

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* vb, UINT offset, UINT stride)
{
    // Stream 0 is the only one there is. Offset and stride are stored unchecked, and the draw
    // calls test them against the buffer.
    if (stream != 0) return D3DERR_INVALIDCALL;
    auto* b = static_cast<Buffer*>(vb);
    if (b) b->Bind();
    if (stream_) stream_->Unbind();
    stream_ = b;
    streamOffset_ = offset;
    streamStride_ = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** vb, UINT* offset, UINT* stride)
{
    if (stream != 0 || !vb || !offset || !stride) return D3DERR_INVALIDCALL;
    *vb = stream_;
    if (stream_) stream_->AddRef();
    *offset = streamOffset_;
    *stride = streamStride_;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* ib)
{
    auto* b = static_cast<Buffer*>(ib);
    if (b) b->Bind();
    if (indices_) indices_->Unbind();
    indices_ = b;
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** ib)
{
    if (!ib) return D3DERR_INVALIDCALL;
    *ib = indices_;
    if (indices_) indices_->AddRef();
    return D3D_OK;
}

// ---- test hooks ----

namespace {
// An unchecked cast that needs a device made by CreateDeviceObject. Hooks that use the result
// directly must not be given null.
Device* dev(IDirect3DDevice9* d) { return static_cast<Device*>(d); }
}  // namespace

void SimulateDeviceLoss(IDirect3DDevice9* device, int lostPolls) { dev(device)->LoseDevice(lostPolls); }
void FailNextReset(IDirect3DDevice9* device, HRESULT hr) { dev(device)->FailNextReset(hr); }
void DriverInternalError(IDirect3DDevice9* device) { dev(device)->DriverInternalError(); }
std::vector<std::string> LiveDefaultPoolObjects(IDirect3DDevice9* device) { return dev(device)->LiveDefaultPoolObjects(); }
// Switching off keeps what is already recorded; ClearRecords is what empties it.
void SetRecording(IDirect3DDevice9* device, bool on) { dev(device)->recording = on; }
// Takes effect with the next Present, which then copies the picture's bytes into memory at once
// instead of leaving it on the GPU.
void KeepFrontImage(IDirect3DDevice9* device, bool on) { dev(device)->keepFront = on; }
// The list is returned by reference and grows as calls are recorded, so pointers to its entries
// must not be kept across further device calls. The same goes for Draws.
const std::vector<SetCall>& SetCalls(IDirect3DDevice9* device) { return dev(device)->setCalls; }
const std::vector<DrawRecord>& Draws(IDirect3DDevice9* device) { return dev(device)->draws; }

void ClearRecords(IDirect3DDevice9* device)
{
    dev(device)->setCalls.clear();
    dev(device)->draws.clear();
}

bool ReadFrontImage(IDirect3DDevice9* device, std::vector<uint32_t>& argb, UINT& width, UINT& height)
{
    return dev(device)->FrontImage(argb, width, height);
}

void AbandonFrame(IDirect3DDevice9* device) { dev(device)->AbandonFrame(); }

// Asks the back end for the picture in the window, while ReadFrontImage gives the one kept by
// Present. width and height are set on success only.
bool ReadWindowImage(IDirect3DDevice9* device, std::vector<uint32_t>& argb, UINT& width, UINT& height)
{
    int w = 0, h = 0;
    if (!dev(device)->backend().WindowImage(argb, w, h))
        return false;
    width = static_cast<UINT>(w);
    height = static_cast<UINT>(h);
    return true;
}

// The flag is stored the other way round: tracking on means fullFrames off.
void SetFrameTracking(IDirect3DDevice9* device, bool on) { dev(device)->fullFrames = !on; }
uint64_t UnchangedFrames(IDirect3DDevice9* device) { return dev(device)->unchangedFrames; }
int64_t ChangedPixels(IDirect3DDevice9* device) { return dev(device)->ChangedPixels(); }
int64_t PixelsBeforeCopy(IDirect3DDevice9* device) { return dev(device)->beforeCopyPixels; }
uint64_t CommandsUnderCovers(IDirect3DDevice9* device) { return dev(device)->commandsUnderCovers; }
uint64_t PixelsDrawnInBoxes(IDirect3DDevice9* device) { return dev(device)->boxPixelsDrawn; }
void SetSoftCompose(IDirect3DDevice9* device, bool on, int64_t minPixels, long bandPixels)
{
    dev(device)->SetSoftCompose(on, minPixels, bandPixels);
}
uint64_t SoftComposedPixels(IDirect3DDevice9* device) { return dev(device)->softComposedPixels; }

std::string RendererText(IDirect3DDevice9* device) { return dev(device)->backend().Renderer(); }

size_t ProgramCount(IDirect3DDevice9* device) { return dev(device)->backend().ProgramCount(); }
uint64_t TargetChanges(IDirect3DDevice9* device) { return dev(device)->backend().TargetChanges(); }
uint64_t WindowBoxesPut(IDirect3DDevice9* device) { return dev(device)->backend().WindowBoxesPut(); }
uint64_t StretchesOnCpu(IDirect3DDevice9* device) { return dev(device)->backend().StretchesOnCpu(); }
uint64_t PicturesCopied(IDirect3DDevice9* device) { return dev(device)->backend().PicturesCopied(); }

HRESULT WriteSurfaceBands(IDirect3DSurface9* surface, PictureBands& bands)
{
    auto* s = static_cast<Surface*>(surface);
    // The bands have to match the surface exactly, as rows are neither scaled nor clipped, and the
    // surface must not be locked while its store is replaced.
    if (!s || s->locked || bands.Width() != s->width || bands.Height() != s->height ||
        BytesPerPixel(s->format) == 0 || IsDepthFormat(s->format))
        return D3DERR_INVALIDCALL;
    // Set before the GPU attempt, so the mark is in place whichever way the pixels take.
    // TexelsForCpu reads it later.
    s->keptForCpu = bands.KeptForCpu();
    if (s->WriteWholeOnGpu(bands)) return D3D_OK;
    s->SyncToMemory();
    constexpr UINT kBandWords = 64u << 10;
    // A band holds about 64K words: a surface 1024 pixels wide gets 64 rows at a time, and one
    // wider than 65536 still gets one. The inner max keeps the division away from zero.
    const UINT bandRows = std::max(1u, kBandWords / std::max(s->width, 1u));
    std::vector<uint32_t> line(s->width);
    // Bands are asked for from top to bottom without gaps, and the last one is cut to the rows
    // that are left.
    for (UINT y = 0; y < s->height;) {
        const UINT rows = std::min(s->height - y, bandRows);
        ptrdiff_t step = 0;
        const uint8_t* top = bands.Rows(y, rows, step);
        for (UINT r = 0; r < rows; ++r) {
            // step is filled in by Rows and is signed, so it can describe rows that are stored
            // bottom up. Each row is copied into line first, because FromArgb takes whole words
            // and top is only a byte pointer.
            std::memcpy(line.data(), top + static_cast<ptrdiff_t>(r) * step, line.size() * 4);
            FromArgb(s->format, line.data(), s->bytes.data() + static_cast<size_t>(y + r) * s->pitch, s->width);
        }
        y += rows;
    }
    s->MarkMemoryWritten();
    return D3D_OK;
}

// Adds up the bytes the levels hold in memory at the moment, which need not be the full size of
// the texture. Null counts as 0.
size_t TextureMemoryHeld(IDirect3DTexture9* texture)
{
    size_t held = 0;
    if (texture)
        for (const auto& level : static_cast<Texture*>(texture)->levels) held += level->bytes.size();
    return held;
}

size_t TextureGpuTexelBytes(IDirect3DTexture9* texture)
{
    const auto& levels = static_cast<Texture*>(texture)->levels;
    if (levels.empty() || !levels[0]->glTexture) return 0;
    // Indexed by glPacking: packings 0, 1 and 2 take 4, 2 and 1 bytes per texel. A further packing
    // needs an entry here, or the lookup would run past the table.
    static constexpr size_t kBytes[] = {4, 2, 1};
    return kBytes[levels[0]->glPacking];
}

size_t TextureGpuTexels(IDirect3DTexture9* texture)
{
    const auto& levels = static_cast<Texture*>(texture)->levels;
    if (levels.empty() || !levels[0]->glTexture) return 0;
    const Surface& s = *levels[0];
    // A boxed level counts two more texels than its box in each direction, so a box of 30 by 10
    // counts as 32 by 12, which is 384 texels.
    return s.glBoxed ? static_cast<size_t>(s.glBoxW + 2) * (s.glBoxH + 2) : static_cast<size_t>(s.width) * s.height;
}

void TexelsForCpu(IDirect3DTexture9* texture, bool any)
{
    Texture* t = static_cast<Texture*>(texture);
    // With any set, the level is taken even without the mark that WriteSurfaceBands puts on it. A
    // null texture, or one without levels or device, is passed over.
    if (t && !t->levels.empty() && t->core.device && (any || t->levels[0]->keptForCpu))
        t->core.device->SoftTexelsTake(*t->levels[0]);
}

void TexelsForCpuRelease(IDirect3DDevice9* device)
{
    if (device) dev(device)->SoftLastingRelease();
}

bool TexelsOpaque(IDirect3DTexture9* texture, const RECT& texels)
{
    // Null, a texture without levels or device, and an empty or outlying rectangle all give false.
    // A false answer therefore does not prove that a texel is transparent; only true says
    // something about the texels.
    if (!texture) return false;
    Texture* t = static_cast<Texture*>(texture);
    if (t->levels.empty() || !t->core.device) return false;
    const Surface& s = *t->levels[0];
    if (texels.left < 0 || texels.top < 0 || texels.left >= texels.right || texels.top >= texels.bottom ||
        texels.right > static_cast<LONG>(s.width) || texels.bottom > static_cast<LONG>(s.height))
        return false;
    return t->core.device->backend().TexelsOpaque(s, texels);
}

}  // namespace shim::d3d9

namespace shim::fx {

void ForgetPass(IDirect3DDevice9* device, uint64_t id)
{
    // Held work may still refer to the pass, so it is dealt with before the back end gives up what
    // it keeps under this id.
    shim::d3d9::dev(device)->BeforePassForgotten();
    shim::d3d9::dev(device)->backend().ForgetPass(id);
}

}  // namespace shim::d3d9
