// CSurface: the surface creations, copies clipped to the viewport, and the
// surface's life across a lost device.
#include "engine/csurface.h"

#include "platform/engine_lock.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/log.h"

namespace {
D3DFORMAT format_of(uint32_t kind) { return Game3D::GetFormat(static_cast<FormatKind>(kind), D3DFMT_UNKNOWN); }
}  // namespace

CSurface::~CSurface()
{
    HtmlLogRed("CSurface Destruct [%s]", name);
    HtmlLogBreak();
    // CreateFromFile() is what fills systemCopy; the other creations leave it null.
    if (systemCopy) systemCopy->Release();
    if (surface) surface->Release();
}

// Common end of the creations. On success it records kind, format and size, which OnResetDevice()
// needs to build the surface again; on failure those fields keep their old values. failText is a
// format string with one %s for the error text.
bool CSurface::Created(uint32_t kind, uint32_t w, uint32_t h, HRESULT hr, const char* failText)
{
    if (FAILED(hr)) {
        HtmlLogRed(failText, Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    formatKind = kind;
    format = format_of(kind);
    width = w;
    height = h;
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return true;
}

bool CSurface::Create(uint32_t w, uint32_t h, uint32_t kind)
{
    HtmlLogBlue("CSurface::Create");
    const D3DFORMAT f = format_of(kind);
    HtmlLogPrint("[ %u x %u ] : [ %s ] : ", w, h, Game3D::GetFormatName(f));
    IDirect3DDevice9* dev = GetDevice();
    // A missing device is turned into an error code, so it takes the same failure path through
    // Created() as a refused creation.
    const HRESULT hr = dev ? dev->CreateOffscreenPlainSurface(w, h, f, D3DPOOL_DEFAULT, &surface, nullptr) : D3DERR_INVALIDCALL;
    return Created(kind, w, h, hr, "サーフェイスの生成に失敗 [ %s ]");
}

bool CSurface::CreateRenderTarget(uint32_t w, uint32_t h, uint32_t kind)
{
    HtmlLogBlue("CSurface::CreateRenderTarget");
    const D3DFORMAT f = format_of(kind);
    HtmlLogPrint("[ %u x %u ] : [ %s ] : ", w, h, Game3D::GetFormatName(f));
    IDirect3DDevice9* dev = GetDevice();
    // The TRUE asks for a lockable render target; multisampling is off.
    const HRESULT hr = dev ? dev->CreateRenderTarget(w, h, f, D3DMULTISAMPLE_NONE, 0, TRUE, &surface, nullptr)
                           : D3DERR_INVALIDCALL;
    if (!Created(kind, w, h, hr, "サーフェイスの生成に失敗 [ %s ]")) return false;
    // Set only after success. OnResetDevice() reads this flag to choose which kind of surface to
    // rebuild.
    isRenderTarget = 1;
    return true;
}

bool CSurface::CreateDepthStencil(uint32_t w, uint32_t h, uint32_t kind)
{
    HtmlLogBlue("CSurface::CreateDepthStencil");
    const D3DFORMAT f = format_of(kind);
    HtmlLogPrint(" : SIZE [ %u x %u ] : FORMAT [ %s ] : ", w, h, Game3D::GetFormatName(f));
    IDirect3DDevice9* dev = GetDevice();
    // Here the TRUE is the discard flag: the depth contents need not survive when another depth
    // surface is set.
    const HRESULT hr = dev ? dev->CreateDepthStencilSurface(w, h, f, D3DMULTISAMPLE_NONE, 0, TRUE, &surface, nullptr)
                           : D3DERR_INVALIDCALL;
    if (!Created(kind, w, h, hr, "サーフェイスの生成に失敗 [ %s ]")) return false;
    // Without this flag a reset would bring the surface back as an offscreen plain one.
    isDepthStencil = 1;
    return true;
}

// Takes a copy of the displayed picture. The size arguments are ignored and the surface is 1024 x
// 1024.
bool CSurface::CreateVram(uint32_t, uint32_t, uint32_t kind)
{
    HtmlLogBlue("CSurface::CreateVram");
    HtmlLogPrint("[ %u x %u ] : [ %s ] : ", 1024u, 1024u, Game3D::GetFormatName(format_of(kind)));
    IDirect3DDevice9* dev = GetDevice();
    // GetFrontBufferData() writes only into a system-memory surface of format A8R8G8B8, so neither
    // is taken from kind.
    HRESULT hr = dev ? dev->CreateOffscreenPlainSurface(1024, 1024, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr)
                     : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        HtmlLogRed("Vramサーフェイスの生成に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    hr = dev->GetFrontBufferData(0, surface);
    if (FAILED(hr)) {
        HtmlLogRed("Vram Get サーフェイスの生成に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    return Created(kind, 1024, 1024, D3D_OK, "");
}

// Decodes the picture into a system-memory surface and uploads that to one in the default pool.
// The first is kept, so a reset can refill the second without reading the file again.
bool CSurface::CreateFromFile(const char* path, uint32_t kind)
{
    HtmlLogBlue("CSurface::CreateFromFile");
    void* data = nullptr;
    uint32_t size = 0;
    if (!path || !LoadFileData(path, &data, &size)) {
        HtmlLogRed("ファイルがみつかりません");
        HtmlLogPrint(" : ");
        return false;
    }
    // Fills imageInfo, from which both surfaces below take their size; the picture is not scaled.
    bool ok = GetImageInfo(data, size);
    if (ok) {
        const D3DFORMAT f = format_of(kind);
        HtmlLogPrint("[ %u x %u ] : [ %s ] : ", imageInfo.Width, imageInfo.Height, Game3D::GetFormatName(f));
        IDirect3DDevice9* dev = GetDevice();
        HRESULT hr = dev ? dev->CreateOffscreenPlainSurface(imageInfo.Width, imageInfo.Height, f, D3DPOOL_SYSTEMMEM,
                                                            &systemCopy, nullptr)
                         : D3DERR_INVALIDCALL;
        // dev cannot be null here, since a missing device has already made hr a failure.
        if (SUCCEEDED(hr))
            hr = dev->CreateOffscreenPlainSurface(imageInfo.Width, imageInfo.Height, f, D3DPOOL_DEFAULT, &surface, nullptr);
        if (FAILED(hr)) {
            HtmlLogRed("サーフェイスの生成に失敗 [ %s ]", Game3D::GetErrorText(hr));
            HtmlLogBreak();
            ok = false;
        } else {
            hr = LoadSurfaceFromMemory(systemCopy, data, size, imageInfo.Width, imageInfo.Height, 0);
            if (FAILED(hr)) {
                HtmlLogRed("画像の読み込みに失敗しました [ %s ]", Game3D::GetErrorText(hr));
                HtmlLogBreak();
                ok = false;
            } else {
                const POINT at{0, 0};
                // UpdateSurface() copies from system memory to the default pool and needs equal
                // formats, which is why both surfaces were made with f.
                dev->UpdateSurface(systemCopy, nullptr, surface, &at);
                ok = Created(kind, imageInfo.Width, imageInfo.Height, D3D_OK, "");
            }
        }
    }
    // The file data is freed on success and on failure alike, with the engine lock held.
    EngineLockGuard lock;
    FreeAllocated(data);
    return ok;
}

// A null rectangle means the whole surface on that side. The result is false when clipping leaves
// nothing to copy.
bool CSurface::StretchFrom(const RECT* dstRect, CSurface* source, const RECT* srcRect)
{
    if (!source || !source->surface || !surface) return false;
    // Local copies, because the clipping adjusts both rectangles and the caller's must stay as
    // they are.
    RECT d = dstRect ? *dstRect : RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    RECT s = srcRect ? *srcRect : RECT{0, 0, static_cast<LONG>(source->width), static_cast<LONG>(source->height)};
    if (!Game3D::ClipToViewport(d, s)) return false;
    IDirect3DDevice9* dev = GetDevice();
    if (!dev) return false;
    HRESULT hr = dev->StretchRect(source->surface, &s, surface, &d, D3DTEXF_LINEAR);
    // Some surface pairs refuse filtering, so a failed linear copy is tried once more without a
    // filter.
    if (FAILED(hr)) hr = dev->StretchRect(source->surface, &s, surface, &d, D3DTEXF_NONE);
    return SUCCEEDED(hr);
}

// Returns null when there is no surface or it refuses a device context. A context obtained here
// must go back through ReleaseDC(), as Direct3D keeps the surface locked until then.
HDC CSurface::GetDC()
{
    HDC dc = nullptr;
    if (!surface || FAILED(surface->GetDC(&dc))) return nullptr;
    return dc;
}

void CSurface::ReleaseDC(HDC dc)
{
    if (dc && surface) surface->ReleaseDC(dc);
}

// The caller receives its own reference and must release it; out is null when there is no surface.
void CSurface::GetSurface(IDirect3DSurface9** out)
{
    *out = surface;
    if (surface) surface->AddRef();
}

bool CSurface::SetAsRenderTarget()
{
    IDirect3DDevice9* dev = GetDevice();
    // Render target 0 cannot be null in Direct3D 9, so a missing surface is refused here.
    if (!dev || !surface) return false;
    dev->AddRef();
    const bool ok = SUCCEEDED(dev->SetRenderTarget(0, surface));
    dev->Release();
    return ok;
}

bool CSurface::SetAsDepthStencil()
{
    IDirect3DDevice9* dev = GetDevice();
    // Only the device is tested: a null surface is passed on and switches the depth buffer off.
    if (!dev) return false;
    dev->AddRef();
    // A refused surface (not a depth format) is told to the caller.
    const HRESULT hr = dev->SetDepthStencilSurface(surface);
    dev->Release();
    return SUCCEEDED(hr);
}

// Direct3D 9 refuses to reset while default-pool resources exist, so the surface must go first.
// systemCopy lives in system memory and stays.
void CSurface::OnLostDevice()
{
    if (surface) {
        surface->Release();
        surface = nullptr;
    }
}

void CSurface::OnResetDevice()
{
    IDirect3DDevice9* dev = GetDevice();
    if (!dev) return;
    // Covers a reset that comes without OnLostDevice() before it; the old surface would otherwise
    // leak.
    if (surface) {
        surface->Release();
        surface = nullptr;
    }
    HRESULT hr;
    if (isRenderTarget) {
        hr = dev->CreateRenderTarget(width, height, format_of(formatKind), D3DMULTISAMPLE_NONE, 0, TRUE, &surface, nullptr);
    } else if (isDepthStencil) {
        hr = dev->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE, &surface, nullptr);
    } else {
        hr = dev->CreateOffscreenPlainSurface(width, height, format_of(formatKind), D3DPOOL_DEFAULT, &surface, nullptr);
        // A picture from a file gets its pixels back here. Render targets, depth surfaces and
        // plain surfaces without a system copy return with undefined contents.
        if (SUCCEEDED(hr) && systemCopy) {
            const POINT at{0, 0};
            dev->UpdateSurface(systemCopy, nullptr, surface, &at);
        }
    }
    // A failure is only logged. The surface then stays null, which the other methods test for.
    if (FAILED(hr)) {
        HtmlLogRed("サーフェイスのリストアに失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
    }
}
