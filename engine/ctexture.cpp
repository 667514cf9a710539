// CTexture: creation in its forms, loading of pictures, locking through the
// system copy, clearing per format, copies, saving, and its life across a
// lost device.
#include "engine/ctexture.h"

#include <cstring>
#include <vector>

#include "engine/ctexturemgr.h"
#include "engine/lag_loader.h"
#include "platform/engine_lock.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/log.h"

namespace {

// The adapter's limit, or 4096 while the caps hold zero.
uint32_t max_width() { return g_AdapterInfo.caps.maxTextureWidth ? g_AdapterInfo.caps.maxTextureWidth : 4096; }
uint32_t max_height() { return g_AdapterInfo.caps.maxTextureHeight ? g_AdapterInfo.caps.maxTextureHeight : 4096; }

}  // namespace

// Gives the smallest power of two that is not below requested, then halves it until it fits limit.
// So 300 gives 512, or 256 under a limit of 256. A request of 0 gives 1, and a limit of 0 means no
// limit.
uint32_t CTexture::SideFor(uint32_t requested, uint32_t limit)
{
    // Doubling stops at 0x80000000, since one more shift would make side 0 and the loop would
    // never end.
    uint32_t side = 1;
    while (side < requested && side < 0x80000000u) side <<= 1;
    while (limit && side > limit && side > 1) side >>= 1;
    return side;
}

CTexture::~CTexture()
{
    // A texture that dies is no longer anything's target or stage texture.
    if (g_pRenderTargetTex == this) g_pRenderTargetTex = nullptr;
    // Both the engine's record and the device's binding are cleared, before ReleaseTextures()
    // drops the texture, so neither still refers to it.
    for (uint32_t stage = 0; stage < 4; ++stage) {
        if (g_StageTextures[stage] == this) {
            g_StageTextures[stage] = nullptr;
            if (g_pDevice) g_pDevice->SetTexture(stage, nullptr);
        }
    }
    ReleaseTextures();
}

// Sets both pointers to null, so it may be called repeatedly. The loaders call it before they
// start, and again on failure, so a failed load leaves no texture behind.
void CTexture::ReleaseTextures()
{
    if (systemCopy) {
        systemCopy->Release();
        systemCopy = nullptr;
    }
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
}

// Makes an empty texture with one level. imageInfo keeps the size that was asked for, while width
// and height hold the real one: 300 x 200 becomes 512 x 256. StretchFrom() converts between the
// two.
bool CTexture::Create(uint32_t w, uint32_t h, uint32_t formatKind)
{
    HtmlLogBlue("CTexture::Create");
    const D3DFORMAT f = Game3D::GetFormat(static_cast<FormatKind>(formatKind), D3DFMT_UNKNOWN);
    imageInfo.Width = w;
    imageInfo.Height = h;
    imageInfo.Format = f;
    kind = TEXTURE_KIND_PLAIN;
    format = f;
    // Direct3D restores managed textures by itself after a reset, so OnLostDevice() and
    // OnResetDevice() leave this one alone.
    pool = D3DPOOL_MANAGED;
    width = SideFor(w, max_width());
    height = SideFor(h, max_height());
    IDirect3DDevice9* dev = GetDevice();
    const HRESULT hr = dev ? dev->CreateTexture(width, height, 1, 0, format, pool, &texture, nullptr) : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        HtmlLogRed(" テクスチャの生成に失敗しました [ %d x %d ] [ %s ]", static_cast<int>(width), static_cast<int>(height),
                   Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    HtmlLogPrint(" : SIZE [ %d x %d ] FORMAT [ %s ] : ", static_cast<int>(width), static_cast<int>(height),
                 Game3D::GetFormatName(format));
    return true;
}

// Passes its arguments to Direct3D as they are, without rounding the size to powers of two. It
// makes no system copy, so CopyBack() and SaveToFile() return false for such a texture.
bool CTexture::CreateEx(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, D3DFORMAT f, D3DPOOL p)
{
    HtmlLogBlue("CTexture::CreateEx");
    imageInfo.Width = w;
    imageInfo.Height = h;
    imageInfo.Format = f;
    width = w;
    height = h;
    format = f;
    pool = p;
    // The usage decides the kind, on which Clear(), CopyBack() and OnResetDevice() depend.
    kind = (usage & D3DUSAGE_RENDERTARGET) ? TEXTURE_KIND_RENDER_TARGET : TEXTURE_KIND_PLAIN;
    IDirect3DDevice9* dev = GetDevice();
    const HRESULT hr = dev ? dev->CreateTexture(w, h, levels, usage, f, p, &texture, nullptr) : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        HtmlLogRed("テクスチャの生成に失敗しました [ %d x %d ] [ %s ]", static_cast<int>(w), static_cast<int>(h),
                   Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    HtmlLogPrint(" : SIZE [ %d x %d ] FORMAT [ %s ] : ", static_cast<int>(w), static_cast<int>(h), Game3D::GetFormatName(f));
    return true;
}

// Makes a pair of equal size and format: the target in the default pool, and a system-memory
// texture through which its pixels are read and written, because a render-target texture cannot be
// locked.
bool CTexture::CreateRenderTarget(uint32_t w, uint32_t h, uint32_t formatKind)
{
    HtmlLogBlue("CTexture::CreateRenderTarget");
    const D3DFORMAT f = Game3D::GetFormat(static_cast<FormatKind>(formatKind), D3DFMT_UNKNOWN);
    imageInfo.Width = w;
    imageInfo.Height = h;
    imageInfo.Format = f;
    format = f;
    kind = TEXTURE_KIND_RENDER_TARGET;
    pool = D3DPOOL_DEFAULT;
    width = SideFor(w, max_width());
    height = SideFor(h, max_height());
    IDirect3DDevice9* dev = GetDevice();
    // Passing D3DPOOL_SYSTEMMEM here while the pool field says default is deliberate bookkeeping:
    // pool describes the drawable texture, the one lost in a reset.
    HRESULT hr = dev ? dev->CreateTexture(width, height, 1, 0, format, D3DPOOL_SYSTEMMEM, &systemCopy, nullptr)
                     : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        HtmlLogRed("ベーステクスチャの生成に失敗しました [ %d x %d ] [ %s ]", static_cast<int>(width),
                   static_cast<int>(height), Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    // dev is known to be valid here, since without a device the first creation has failed.
    hr = dev->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr);
    if (FAILED(hr)) {
        HtmlLogRed("テクスチャの生成に失敗しました [ %d x %d ] [ %s ]", static_cast<int>(width), static_cast<int>(height),
                   Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    HtmlLogPrint(" : SIZE [ %d x %d ] FORMAT [ %s ] : ", static_cast<int>(width), static_cast<int>(height),
                 Game3D::GetFormatName(format));
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return true;
}

// Copies level 0 into a new system copy and uploads it from there. The source must be a render
// target, as GetRenderTargetData() reads nothing else; with another kind of source the copy fails
// and the result is false.
bool CTexture::CreateCopy(CTexture* source)
{
    if (!source || !source->texture) return false;
    imageInfo = source->imageInfo;
    // The real size is taken over unchanged, because GetRenderTargetData() does not scale and
    // needs equal size and format.
    width = source->width;
    height = source->height;
    format = source->format;
    // The copy is a plain default-pool texture whose system copy holds the
    // picture: a reset refills it from there, and a lock never reads back
    // from a texture that cannot be drawn into.
    kind = TEXTURE_KIND_PLAIN;
    pool = D3DPOOL_DEFAULT;
    IDirect3DDevice9* dev = GetDevice();
    HRESULT hr = dev ? dev->CreateTexture(width, height, 1, 0, format, D3DPOOL_SYSTEMMEM, &systemCopy, nullptr)
                     : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) hr = dev->CreateTexture(width, height, 1, 0, format, D3DPOOL_DEFAULT, &texture, nullptr);
    if (FAILED(hr)) {
        HtmlLogRed("テクスチャの生成に失敗しました [ %d x %d ] [ %s ]", static_cast<int>(width), static_cast<int>(height),
                   Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    source->texture->GetSurfaceLevel(0, &from);
    systemCopy->GetSurfaceLevel(0, &to);
    hr = (from && to) ? dev->GetRenderTargetData(from, to) : D3DERR_INVALIDCALL;
    // Either surface may be missing when the other was obtained, so each is released on its own.
    if (from) from->Release();
    if (to) to->Release();
    if (FAILED(hr)) {
        HtmlLogRed("テクスチャのコピーに失敗しました [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    // Sends the picture from the system copy to the texture that is drawn.
    UpdateTexture();
    HtmlLogPrint(" : SIZE [ %d x %d ] FORMAT [ %s ] : ", static_cast<int>(width), static_cast<int>(height),
                 Game3D::GetFormatName(format));
    return true;
}

// Unpacks one entry of an archive into memory and loads it as a picture with no colour key, trying
// the managed pool first.
bool CTexture::CreateFromLAG(const char* archivePath, const char* entry, uint32_t formatKind)
{
    HtmlLogBlue("CTexture::CreateFromLAG");
    HtmlLogPrint(": [ %s / %s ] : ", archivePath ? archivePath : "", entry ? entry : "");
    CLagLoader loader;
    // Load() returns null on success and an error text otherwise.
    if (const char* error = loader.Load(archivePath, entry)) {
        HtmlLogRed("ファイルの読み込みに失敗しました [ %s ]", error);
        HtmlLogBreak();
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        return false;
    }
    // Four bytes per pixel plus the header: 256 x 256 needs 262144 bytes and the header. The sum
    // is made in 64 bits so that large sizes do not wrap before the test against 32 bits below.
    const uint64_t size = static_cast<uint64_t>(loader.width) * loader.height * 4 + LAG_DDS_HEADER_SIZE;
    const bool ok = loader.buffer && size <= 0xFFFFFFFFu &&
                    LoadFromMemory(loader.buffer, static_cast<uint32_t>(size), formatKind, 0, false);
    {
        // The loader's buffer is freed under the engine lock, whether or not the picture could be
        // loaded. The braces end the lock before the logging.
        EngineLockGuard lock;
        loader.Free();
    }
    if (ok) HtmlLogGreen("Success!");
    else HtmlLogRed("Failed!");
    HtmlLogBreak();
    return ok;
}

bool CTexture::CreateFromFile(const char* file, uint32_t formatKind, D3DCOLOR colorKey)
{
    HtmlLogBlue("CTexture::CreateFromFile");
    HtmlLogPrint(" : [ %s ] : ", file ? file : "");
    const bool ok = LoadFromFile(file, formatKind, colorKey);
    if (ok) HtmlLogGreen("Success!");
    else HtmlLogRed("Failed!");
    HtmlLogBreak();
    return ok;
}

// Can be called on a texture already in use. The old contents go first, so after a failure the
// object has no texture.
bool CTexture::LoadFromFile(const char* file, uint32_t formatKind, D3DCOLOR colorKey)
{
    ReleaseTextures();
    void* data = nullptr;
    uint32_t size = 0;
    if (!file || !LoadFileData(file, &data, &size)) {
        HtmlLogRed("ファイルがみつかりません");
        HtmlLogPrint(" : ");
        return false;
    }
    // Must come before CreateAndLoad(), which takes the size and the fallback format from
    // imageInfo.
    bool ok = GetImageInfo(data, size);
    if (!ok) {
        HtmlLogRed("画像データの展開に失敗");
        HtmlLogPrint(" : ");
    } else if (!(ok = CreateAndLoad(data, size, formatKind, colorKey, false))) {
        HtmlLogRed("テクスチャの生成に失敗");
        HtmlLogPrint(" : ");
    }
    {
        // The file data is no longer needed once the surface is filled, so it is freed on both
        // outcomes.
        EngineLockGuard lock;
        FreeAllocated(data);
    }
    return ok;
}

bool CTexture::CreateFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colorKey,
                                bool defaultPool)
{
    HtmlLogBlue("CTexture::CreateFromMemory");
    const bool ok = LoadFromMemory(data, size, formatKind, colorKey, defaultPool);
    if (ok) HtmlLogGreen("Success!");
    else HtmlLogRed("Failed!");
    HtmlLogBreak();
    return ok;
}

// Reads the picture from the caller's memory and does not free it. With defaultPool the default
// pool is tried before the managed one.
bool CTexture::LoadFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colorKey,
                              bool defaultPool)
{
    ReleaseTextures();
    // Used only in the log lines below; on a 64-bit build it is just the low half of the address.
    const unsigned address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
    if (!GetImageInfo(data, size)) {
        HtmlLogPrint("ERR1 %x %d ", address, static_cast<int>(size));
        ReleaseTextures();
        return false;
    }
    if (!CreateAndLoad(data, size, formatKind, colorKey, defaultPool)) {
        HtmlLogPrint("ERR2 %x %d %d %d", address, static_cast<int>(size), static_cast<int>(formatKind),
                     defaultPool ? 1 : 0);
        ReleaseTextures();
        return false;
    }
    return true;
}

bool CTexture::CreateAndLoad(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colorKey, bool defaultPool)
{
    // The level's own size is passed as the target size, since it can differ from the picture's
    // after rounding to powers of two.
    return CreateAndFill(formatKind, defaultPool, [&](IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc) {
        return LoadSurfaceFromMemory(surface, data, size, desc.Width, desc.Height, colorKey);
    });
}

// Builds the texture from a source that hands out rows of 32-bit pixels, so a picture that needs
// no scaling is never gathered whole in this method.
bool CTexture::CreateFromBands(shim::d3d9::PictureBands& bands, uint32_t formatKind)
{
    HtmlLogBlue("CTexture::CreateFromBands");
    ReleaseTextures();
    // No file header is parsed here, so the fields are set by hand. CreateAndFill() reads Width,
    // Height and Format; the last serves as the fallback when the format is chosen.
    imageInfo = D3DXIMAGE_INFO{};
    imageInfo.Width = bands.Width();
    imageInfo.Height = bands.Height();
    imageInfo.Depth = 1;
    imageInfo.MipLevels = 1;
    imageInfo.Format = D3DFMT_A8R8G8B8;
    imageInfo.ResourceType = D3DRTYPE_TEXTURE;
    imageInfo.ImageFileFormat = D3DXIFF_TGA;
    const bool ok = CreateAndFill(formatKind, false, [&](IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc) {
        // Equal sizes mean both sides are powers of two within the limits, such as 256 x 128; then
        // the rows go straight to the surface. A 300 x 200 picture must be scaled to 512 x 256.
        if (desc.Width == bands.Width() && desc.Height == bands.Height())
            return shim::d3d9::WriteSurfaceBands(surface, bands);
        // Scaled to the texture's size, as a picture from memory is: the
        // whole picture is gathered for the filter.
        const UINT w = bands.Width(), h = bands.Height();
        // Widened to size_t before multiplying, so the pixel count is not cut to 32 bits on a
        // 64-bit build.
        std::vector<uint32_t> words(static_cast<size_t>(w) * h);
        for (UINT y = 0; y < h; ++y) {
            ptrdiff_t step = 0;
            // Rows are asked for one at a time and packed without gaps, so the row step is not
            // needed and the pitch below is simply w * 4.
            std::memcpy(&words[static_cast<size_t>(y) * w], bands.Rows(y, 1, step), static_cast<size_t>(w) * 4);
        }
        const RECT dst{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        const RECT src{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
        // The two null arguments are palettes, which this format does not have, and the final 0
        // switches the colour key off.
        return D3DXLoadSurfaceFromMemory(surface, nullptr, &dst, words.data(), D3DFMT_A8R8G8B8, w * 4, nullptr, &src,
                                         D3DX_FILTER_TRIANGLE, 0);
    });
    if (!ok) ReleaseTextures();
    if (ok) HtmlLogGreen("Success!");
    else HtmlLogRed("Failed!");
    HtmlLogBreak();
    return ok;
}

// Shared end of the loaders: creates the texture, then lets fill write each level. imageInfo must
// be set and the old textures released before the call. A failed creation, level access or fill
// releases the texture again.
bool CTexture::CreateAndFill(uint32_t formatKind, bool defaultPool,
                             const std::function<HRESULT(IDirect3DSurface9*, const D3DSURFACE_DESC&)>& fill)
{
    width = SideFor(imageInfo.Width, max_width());
    height = SideFor(imageInfo.Height, max_height());
    kind = TEXTURE_KIND_PLAIN;
    format = Game3D::GetFormat(static_cast<FormatKind>(formatKind), imageInfo.Format);
    IDirect3DDevice9* dev = GetDevice();
    if (!dev) return false;
    const D3DPOOL first = defaultPool ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    // The preferred pool comes first and the other usual one second. Scratch and system memory are
    // last resorts that can hold the pixels, though the device normally cannot draw from them.
    const D3DPOOL order[4] = {first, defaultPool ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT, D3DPOOL_SCRATCH,
                              D3DPOOL_SYSTEMMEM};
    HRESULT hr = D3DERR_INVALIDCALL;
    for (D3DPOOL p : order) {
        hr = dev->CreateTexture(width, height, 1, 0, format, p, &texture, nullptr);
        if (SUCCEEDED(hr)) {
            // The pool that worked is recorded, because the reset handling and GetWorkSurface() go
            // by it and not by the one requested.
            pool = p;
            break;
        }
    }
    if (FAILED(hr)) {
        HtmlLogRed("テクスチャの生成に失敗しました [ %d x %d ] [ %s ]", static_cast<int>(width), static_cast<int>(height),
                   Game3D::GetErrorText(hr));
        HtmlLogBreak();
        ReleaseTextures();
        return false;
    }
    // The texture was created with one level, so the loop runs once; asking the texture keeps it
    // correct if the level count above changes.
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        IDirect3DSurface9* surface = nullptr;
        hr = texture->GetSurfaceLevel(level, &surface);
        if (FAILED(hr)) {
            HtmlLogRed("サーフェイスの取得に失敗しました [ %s ]", Game3D::GetErrorText(hr));
            HtmlLogBreak();
            ReleaseTextures();
            return false;
        }
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        hr = fill(surface, desc);
        // Released before hr is tested, so the failure path has no surface left to free.
        surface->Release();
        if (FAILED(hr)) {
            HtmlLogRed("画像の読み込みに失敗しました [ %s ]", Game3D::GetErrorText(hr));
            HtmlLogBreak();
            ReleaseTextures();
            return false;
        }
    }
    HtmlLogPrint("SIZE [ %d x %d ] FORMAT [ %s ] MIPMAP [ %d ] : ", static_cast<int>(width), static_cast<int>(height),
                 Game3D::GetFormatName(format), static_cast<int>(levels));
    // Returns at once when there is no system copy, which is the case after the loaders'
    // ReleaseTextures().
    UpdateTexture();
    return true;
}

bool CTexture::Lock(const RECT* rect, void** bits, uint32_t* pitch, uint32_t* outWidth, uint32_t* outHeight,
                    D3DFORMAT* outFormat)
{
    if (!texture) return false;
    if (locked) {
        HtmlLogRed("テクスチャは既にロックされています");
        HtmlLogBreak();
        return true;
    }
    // Brings a render target's current picture into the system copy, so the caller sees what was
    // drawn. For other kinds it does nothing, and its result is not needed.
    CopyBack();
    return LockLevel0(rect, bits, pitch, outWidth, outHeight, outFormat);
}

// Locks level 0 without fetching the render target's picture first, which suits callers that
// overwrite everything, such as Clear(). Output pointers may be null.
bool CTexture::LockLevel0(const RECT* rect, void** bits, uint32_t* pitch, uint32_t* outWidth, uint32_t* outHeight,
                          D3DFORMAT* outFormat)
{
    if (!texture) return false;
    IDirect3DTexture9* target = LockedTexture();
    if (!target) return false;
    D3DLOCKED_RECT lr{};
    const HRESULT hr = target->LockRect(0, &lr, rect, 0);
    if (FAILED(hr)) {
        HtmlLogRed("テクスチャのロックに失敗しました [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    locked = 1;
    if (outFormat) *outFormat = format;
    // With a rectangle, the size reported is the rectangle's: left 16 and right 48 give a width of
    // 32, and the bits start at its corner.
    if (outWidth) *outWidth = rect ? static_cast<uint32_t>(rect->right - rect->left) : width;
    if (outHeight) *outHeight = rect ? static_cast<uint32_t>(rect->bottom - rect->top) : height;
    if (bits) *bits = lr.pBits;
    // The pitch is the distance between rows in bytes and may exceed the width times the pixel
    // size, so callers must step by it.
    if (pitch) *pitch = static_cast<uint32_t>(lr.Pitch);
    return true;
}

// Only ends the lock. Where a system copy was locked, the changes reach the drawn texture through
// UpdateTexture(), which the caller runs afterwards.
void CTexture::Unlock()
{
    if (!locked) return;
    if (IDirect3DTexture9* target = LockedTexture()) target->UnlockRect(0);
    locked = 0;
}

// Copies between level 0 of two textures. Both rectangles are required. With scale they are in
// picture coordinates and are converted to real texture pixels first.
bool CTexture::StretchFrom(const RECT* dstRect, CTexture* source, const RECT* srcRect, bool scale)
{
    if (!dstRect || !srcRect || !source || !texture || !source->texture) return false;
    RECT d = *dstRect, s = *srcRect;
    if (scale) {
        auto conv = [](RECT& r, CTexture* t) {
            // A picture size of 0 is replaced by 1 to avoid dividing by zero.
            const uint32_t iw = t->imageInfo.Width ? t->imageInfo.Width : 1;
            const uint32_t ih = t->imageInfo.Height ? t->imageInfo.Height : 1;
            // For a 300 wide picture in a 512 wide texture, x = 150 becomes 150 * 512 / 300 = 256.
            // The arithmetic is unsigned, so coordinates must not be negative.
            r.left = static_cast<LONG>(static_cast<uint32_t>(r.left) * t->width / iw);
            r.right = static_cast<LONG>(static_cast<uint32_t>(r.right) * t->width / iw);
            r.top = static_cast<LONG>(static_cast<uint32_t>(r.top) * t->height / ih);
            r.bottom = static_cast<LONG>(static_cast<uint32_t>(r.bottom) * t->height / ih);
        };
        conv(d, this);
        conv(s, source);
    }
    IDirect3DDevice9* dev = GetDevice();
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    source->texture->GetSurfaceLevel(0, &from);
    texture->GetSurfaceLevel(0, &to);
    HRESULT hr = D3DERR_INVALIDCALL;
    if (dev && from && to) {
        // Tries the smoothest filter first and settles for the first one the device accepts for
        // this pair.
        for (D3DTEXTUREFILTERTYPE f : {D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_NONE}) {
            hr = dev->StretchRect(from, &s, to, &d, f);
            if (SUCCEEDED(hr)) break;
        }
    }
    if (from) from->Release();
    if (to) to->Release();
    return SUCCEEDED(hr);
}

// Reads the drawn picture into the system copy. It returns false without a log entry when the
// texture is no render target or has no system copy, so callers may call it for textures of either
// kind.
bool CTexture::CopyBack()
{
    if (kind != TEXTURE_KIND_RENDER_TARGET || !texture || !systemCopy) return false;
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    HRESULT hr = texture->GetSurfaceLevel(0, &from);
    if (SUCCEEDED(hr)) hr = systemCopy->GetSurfaceLevel(0, &to);
    if (FAILED(hr)) {
        // When the second level could not be had, the first is still held and must be given back.
        if (from) from->Release();
        HtmlLogRed("サーフェイスの取得に失敗 [%s]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    IDirect3DDevice9* dev = GetDevice();
    // Needs equal size and format on both sides, which CreateRenderTarget() provides.
    hr = dev ? dev->GetRenderTargetData(from, to) : D3DERR_INVALIDCALL;
    from->Release();
    to->Release();
    if (FAILED(hr)) {
        HtmlLogRed("テクスチャのコピー処理に失敗 [%s]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    return true;
}

void CTexture::Clear(D3DCOLOR color)
{
    void* bits = nullptr;
    uint32_t pitch = 0, w = 0, h = 0;
    D3DFORMAT f = D3DFMT_UNKNOWN;
    // A render target is filled by the device where it lives: no copy of it
    // passes through the system-memory texture.
    if (kind == TEXTURE_KIND_RENDER_TARGET && texture && !locked) {
        IDirect3DDevice9* dev = GetDevice();
        IDirect3DSurface9* level = nullptr;
        // If the device, the level or the fill fails, control goes on to the slower path that
        // writes the pixels through the system copy.
        const bool filled = dev && SUCCEEDED(texture->GetSurfaceLevel(0, &level)) &&
                            SUCCEEDED(dev->ColorFill(level, nullptr, color));
        if (level) level->Release();
        if (filled) return;
    }
    // Every word of the level is written: what the render target holds is
    // not copied back first.
    if (locked || !LockLevel0(nullptr, &bits, &pitch, &w, &h, &f)) return;
    // Splits the colour into 8-bit channels; the packed formats below keep the upper bits of each.
    const uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    uint32_t word = 0;
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: word = color; break;
    // Five, six and five bits: opaque red 0xFFFF0000 becomes 0xF800.
    case D3DFMT_R5G6B5: word = (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3; break;
    case D3DFMT_X1R5G5B5:
    // Alpha shrinks to one bit, set from 128 upwards. X1R5G5B5 shares the packing, as its top bit
    // has no meaning.
    case D3DFMT_A1R5G5B5: word = (a > 127 ? 1u : 0u) << 15 | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3; break;
    case D3DFMT_A4R4G4B4:
    // Four bits per channel: 0xFF8040C0 becomes 0xF84C.
    case D3DFMT_X4R4G4B4: word = (a & 0xF0) << 8 | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4; break;
    // A format not listed is filled with zero whatever the colour.
    default: word = 0; break;
    }
    // Two 16-bit pixels fit in one 32-bit word, so the value is doubled: 0xF800 becomes
    // 0xF800F800.
    if (f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5 || f == D3DFMT_A4R4G4B4 ||
        f == D3DFMT_X4R4G4B4)
        word |= word << 16;
    auto* out = static_cast<uint8_t*>(bits);
    // Counts whole rows including their padding, so the level can be filled in one run. The
    // product is made in 64 bits.
    const uint64_t words = static_cast<uint64_t>(pitch / 4) * h;
    for (uint64_t i = 0; i < words; ++i) std::memcpy(out + i * 4, &word, 4);
    // The lock must end before the upload, because Direct3D does not update from a locked texture.
    Unlock();
    UpdateTexture();
}

// Draws go to the work surface: the system copy, or the managed texture itself. Without either the
// result is false. After drawing on a system copy, UpdateTexture() is needed to show the result.
bool CTexture::GetDC(HDC* dc)
{
    IDirect3DSurface9* surface = nullptr;
    GetWorkSurface(&surface);
    if (!surface) return false;
    const HRESULT hr = surface->GetDC(dc);
    surface->Release();
    return SUCCEEDED(hr);
}

void CTexture::ReleaseDC(HDC dc)
{
    IDirect3DSurface9* surface = nullptr;
    // Looks the surface up again, so the textures must not be released or replaced between GetDC()
    // and this call.
    GetWorkSurface(&surface);
    if (!surface) return;
    surface->ReleaseDC(dc);
    surface->Release();
}

// Uploads the system copy to the drawn texture. Without a system copy there is nothing to send.
void CTexture::UpdateTexture()
{
    if (!texture || !systemCopy) return;
    // Direct3D's UpdateTexture() copies only regions marked dirty, so the whole level is marked.
    texture->AddDirtyRect(nullptr);
    systemCopy->AddDirtyRect(nullptr);
    IDirect3DDevice9* dev = GetDevice();
    const HRESULT hr = dev ? dev->UpdateTexture(systemCopy, texture) : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        HtmlLogRed("UpdateTexture() に失敗しました [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
    }
}

// The surface carries a reference that the caller must release; out is null without a texture.
void CTexture::GetSurfaceLevel0(IDirect3DSurface9** out)
{
    *out = nullptr;
    if (texture) texture->GetSurfaceLevel(0, out);
}

// Picks a level the processor can reach: the system copy if there is one, else a managed texture.
// A default-pool texture without a system copy gives null.
void CTexture::GetWorkSurface(IDirect3DSurface9** out)
{
    *out = nullptr;
    if (systemCopy) systemCopy->GetSurfaceLevel(0, out);
    else if (texture && pool == D3DPOOL_MANAGED) texture->GetSurfaceLevel(0, out);
}

// Hands out the texture that is drawn, with a reference the caller must release.
void CTexture::GetTexture(IDirect3DTexture9** out)
{
    *out = texture;
    if (texture) texture->AddRef();
}

// Makes the same choice as GetWorkSurface(), but returns the texture itself with an added
// reference.
void CTexture::GetWorkTexture(IDirect3DTexture9** out)
{
    *out = nullptr;
    if (systemCopy) *out = systemCopy;
    else if (texture && pool == D3DPOOL_MANAGED) *out = texture;
    if (*out) (*out)->AddRef();
}

// Works only with a system copy, since that is what gets written to the file.
bool CTexture::SaveToFile(const char* file, D3DXIMAGE_FILEFORMAT fileFormat)
{
    if (!texture || !systemCopy) return false;
    // Refreshes the system copy of a render target. For a texture from CreateCopy() it does
    // nothing, as the system copy already holds the picture.
    CopyBack();
    return SUCCEEDED(D3DXSaveTextureToFileA(file, fileFormat, systemCopy, nullptr));
}

bool CTexture::SetAsRenderTarget()
{
    if (!texture) return false;
    IDirect3DDevice9* dev = GetDevice();
    if (!dev) {
        HtmlLogRed("tex get device 失敗 [%s]", Game3D::GetErrorText(D3DERR_INVALIDCALL));
        HtmlLogBreak();
        return false;
    }
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = texture->GetSurfaceLevel(0, &surface);
    if (SUCCEEDED(hr)) hr = dev->SetRenderTarget(0, surface);
    if (FAILED(hr)) {
        HtmlLogRed("tex set render target 失敗 [%x][%s]", static_cast<unsigned>(reinterpret_cast<uintptr_t>(surface)),
                   Game3D::GetErrorText(hr));
        HtmlLogBreak();
    }
    // The device keeps its own reference to the render target, so the local one can go.
    if (surface) surface->Release();
    return SUCCEEDED(hr);
}

// Direct3D 9 refuses to reset while default-pool textures exist. The system copy stays, since
// system memory survives the reset.
void CTexture::OnLostDevice()
{
    if (pool != D3DPOOL_DEFAULT || !texture) return;
    texture->Release();
    texture = nullptr;
}

// Rebuilds a default-pool texture from the recorded size, format and kind; other pools need
// nothing.
void CTexture::OnResetDevice()
{
    if (pool != D3DPOOL_DEFAULT) return;
    IDirect3DDevice9* dev = GetDevice();
    if (!dev) return;
    // Covers a reset without OnLostDevice() before it, where the old texture is still held.
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    HRESULT hr;
    if (kind == TEXTURE_KIND_RENDER_TARGET) {
        // A render target comes back with undefined contents and must be drawn again; its system
        // copy is not uploaded.
        hr = dev->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr);
    } else {
        hr = dev->CreateTexture(width, height, 1, 0, format, D3DPOOL_DEFAULT, &texture, nullptr);
        // Refills the picture from the system copy, as for textures from CreateCopy(). Without a
        // system copy the contents stay undefined.
        if (SUCCEEDED(hr)) UpdateTexture();
    }
    // A failure is only logged; texture stays null, and methods such as Lock() and
    // SetAsRenderTarget() then return false.
    if (FAILED(hr)) {
        HtmlLogRed("テクスチャの生成に失敗しました [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
    }
}
