// D3DX image functions of the stand-in: image information, loading a picture
// into a surface (sub-rectangle, colour key, resampling with a triangle
// filter, conversion to the surface's format) and saving to PNG or BMP.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "d3d9/d3d9_internal.h"
#include "d3dx/d3dx_codecs.h"

namespace shim::d3dx {

namespace {

using shim::d3d9::Surface;

bool read_file(LPCSTR name, std::vector<uint8_t>& out)
{
    if (!name) return false;
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    const bool ok = n >= 0 && std::fread(out.data(), 1, out.size(), f) == out.size();
    std::fclose(f);
    return ok;
}

bool write_file(LPCSTR name, const std::vector<uint8_t>& data)
{
    if (!name) return false;
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

// Resamples with a separable triangle (tent) filter whose radius grows with
// the reduction, so that shrinking averages and enlarging interpolates.
std::vector<uint32_t> resample(const std::vector<uint32_t>& src, UINT sw, UINT sh, UINT dw, UINT dh, bool point)
{
    std::vector<uint32_t> out(static_cast<size_t>(dw) * dh);
    if (point || (sw == dw && sh == dh)) {
        for (UINT y = 0; y < dh; ++y)
            for (UINT x = 0; x < dw; ++x)
                out[static_cast<size_t>(y) * dw + x] =
                    src[static_cast<size_t>((2ull * y + 1) * sh / (2ull * dh)) * sw + (2ull * x + 1) * sw / (2ull * dw)];
        return out;
    }
    struct Tap {
        UINT index;
        float weight;
    };
    auto taps = [](UINT s, UINT d) {
        std::vector<std::vector<Tap>> all(d);
        const float scale = static_cast<float>(s) / d;
        const float radius = std::max(1.0f, scale);
        for (UINT i = 0; i < d; ++i) {
            const float centre = (i + 0.5f) * scale - 0.5f;
            const int lo = static_cast<int>(std::floor(centre - radius)), hi = static_cast<int>(std::ceil(centre + radius));
            float sum = 0;
            for (int k = lo; k <= hi; ++k) {
                const float w = 1.0f - std::fabs(k - centre) / radius;
                if (w <= 0) continue;
                const UINT idx = static_cast<UINT>(std::clamp(k, 0, static_cast<int>(s) - 1));
                all[i].push_back({idx, w});
                sum += w;
            }
            for (Tap& t : all[i]) t.weight /= sum;
        }
        return all;
    };
    const auto tx = taps(sw, dw), ty = taps(sh, dh);
    std::vector<float> mid(static_cast<size_t>(dw) * sh * 4);
    for (UINT y = 0; y < sh; ++y)
        for (UINT x = 0; x < dw; ++x) {
            float acc[4] = {};
            for (const Tap& t : tx[x]) {
                const uint32_t v = src[static_cast<size_t>(y) * sw + t.index];
                for (int c = 0; c < 4; ++c) acc[c] += t.weight * ((v >> (8 * c)) & 0xFF);
            }
            std::memcpy(&mid[(static_cast<size_t>(y) * dw + x) * 4], acc, sizeof acc);
        }
    for (UINT y = 0; y < dh; ++y)
        for (UINT x = 0; x < dw; ++x) {
            float acc[4] = {};
            for (const Tap& t : ty[y])
                for (int c = 0; c < 4; ++c) acc[c] += t.weight * mid[(static_cast<size_t>(t.index) * dw + x) * 4 + c];
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c)
                v |= static_cast<uint32_t>(std::clamp(std::lround(acc[c]), 0L, 255L)) << (8 * c);
            out[static_cast<size_t>(y) * dw + x] = v;
        }
    return out;
}

// Writes a picture (sw x sh words) into a rectangle of a surface.
HRESULT store(IDirect3DSurface9* dst_, const RECT* dstRect, const std::vector<uint32_t>& pixels, UINT sw, UINT sh,
              DWORD filter, D3DCOLOR colorKey)
{
    auto* dst = static_cast<Surface*>(dst_);
    if (!dst || d3d9::BytesPerPixel(dst->format) == 0 || d3d9::IsDepthFormat(dst->format)) return D3DERR_INVALIDCALL;
    RECT d = dstRect ? *dstRect : RECT{0, 0, static_cast<LONG>(dst->width), static_cast<LONG>(dst->height)};
    if (d.left < 0 || d.top < 0 || d.left >= d.right || d.top >= d.bottom || d.right > static_cast<LONG>(dst->width) ||
        d.bottom > static_cast<LONG>(dst->height))
        return D3DERR_INVALIDCALL;
    // The picture is copied only when the colour key changes it.
    std::vector<uint32_t> keyed;
    if (colorKey) {
        keyed = pixels;
        for (uint32_t& v : keyed)
            if (v == colorKey) v = 0;
    }
    const std::vector<uint32_t>& src = colorKey ? keyed : pixels;
    const UINT dw = static_cast<UINT>(d.right - d.left), dh = static_cast<UINT>(d.bottom - d.top);
    const DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
    // A picture of the rectangle's own size goes in as it is, whatever the
    // filter: resampling it would give the same pixels.
    const bool same_size = sw == dw && sh == dh;
    std::vector<uint32_t> out;
    if (same_size) {
        // written from src below
    } else if (kind == D3DX_FILTER_NONE) {
        // No scaling: the picture's top-left part, the rest left as it was.
        dst->SyncToMemory();
        out.resize(static_cast<size_t>(dw) * dh);
        const UINT bpp = d3d9::BytesPerPixel(dst->format);
        for (UINT y = 0; y < dh; ++y)
            d3d9::ToArgb(dst->format, dst->bytes.data() + static_cast<size_t>(d.top + y) * dst->pitch + static_cast<size_t>(d.left) * bpp,
                         out.data() + static_cast<size_t>(y) * dw, dw);
        for (UINT y = 0; y < std::min(dh, sh); ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * dw, src.data() + static_cast<size_t>(y) * sw,
                        static_cast<size_t>(std::min(dw, sw)) * 4);
    } else {
        out = resample(src, sw, sh, dw, dh, kind == D3DX_FILTER_POINT);
    }
    dst->SyncToMemory();
    const UINT bpp = d3d9::BytesPerPixel(dst->format);
    const uint32_t* rows = same_size ? src.data() : out.data();
    for (UINT y = 0; y < dh; ++y)
        d3d9::FromArgb(dst->format, rows + static_cast<size_t>(y) * dw,
                       dst->bytes.data() + static_cast<size_t>(d.top + y) * dst->pitch + static_cast<size_t>(d.left) * bpp, dw);
    dst->MarkMemoryWritten();
    return D3D_OK;
}

bool crop(Picture& pic, const RECT* r)
{
    if (!r) return true;
    if (r->left < 0 || r->top < 0 || r->left >= r->right || r->top >= r->bottom ||
        r->right > static_cast<LONG>(pic.width) || r->bottom > static_cast<LONG>(pic.height))
        return false;
    const UINT w = static_cast<UINT>(r->right - r->left), h = static_cast<UINT>(r->bottom - r->top);
    if (w == pic.width && h == pic.height) return true;  // the whole picture
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (UINT y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * w,
                    pic.argb.data() + static_cast<size_t>(r->top + y) * pic.width + r->left, static_cast<size_t>(w) * 4);
    pic.argb.swap(out);
    pic.width = w;
    pic.height = h;
    return true;
}

void fill_info(const Picture& pic, D3DXIMAGE_INFO* info)
{
    info->Width = pic.width;
    info->Height = pic.height;
    info->Depth = 1;
    info->MipLevels = 1;
    info->Format = pic.format;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = pic.fileFormat;
}

HRESULT save(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* src_, const RECT* srcRect)
{
    auto* src = static_cast<Surface*>(src_);
    if (!file || !src || (format != D3DXIFF_PNG && format != D3DXIFF_BMP)) return D3DERR_INVALIDCALL;
    if (d3d9::BytesPerPixel(src->format) == 0 || d3d9::IsDepthFormat(src->format)) return D3DERR_INVALIDCALL;
    src->SyncToMemory();
    Picture pic;
    pic.width = src->width;
    pic.height = src->height;
    pic.argb.resize(static_cast<size_t>(pic.width) * pic.height);
    for (UINT y = 0; y < pic.height; ++y)
        d3d9::ToArgb(src->format, src->bytes.data() + static_cast<size_t>(y) * src->pitch,
                     pic.argb.data() + static_cast<size_t>(y) * pic.width, pic.width);
    if (!crop(pic, srcRect)) return D3DERR_INVALIDCALL;
    std::vector<uint8_t> bytes;
    if (!(format == D3DXIFF_PNG ? EncodePng(pic, bytes) : EncodeBmp(pic, bytes))) return E_FAIL;
    return write_file(file, bytes) ? D3D_OK : D3DERR_INVALIDCALL;
}

}  // namespace

}  // namespace shim::d3dx

using shim::d3dx::Picture;

HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info)
{
    if (!data || !info) return D3DERR_INVALIDCALL;
    Picture pic;
    std::string error;
    if (!shim::d3dx::DecodePicture(static_cast<const uint8_t*>(data), size, true, pic, error)) return D3DXERR_INVALIDDATA;
    shim::d3dx::fill_info(pic, info);
    return D3D_OK;
}

HRESULT D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info)
{
    std::vector<uint8_t> data;
    if (!shim::d3dx::read_file(file, data)) return D3DERR_INVALIDCALL;
    return D3DXGetImageInfoFromFileInMemory(data.data(), static_cast<UINT>(data.size()), info);
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* dst, const void*, const RECT* dstRect, LPCVOID data,
                                        UINT size, const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                        D3DXIMAGE_INFO* srcInfo)
{
    if (!dst || !data) return D3DERR_INVALIDCALL;
    Picture pic;
    std::string error;
    if (!shim::d3dx::DecodePicture(static_cast<const uint8_t*>(data), size, false, pic, error)) return D3DXERR_INVALIDDATA;
    if (srcInfo) shim::d3dx::fill_info(pic, srcInfo);
    if (!shim::d3dx::crop(pic, srcRect)) return D3DERR_INVALIDCALL;
    return shim::d3dx::store(dst, dstRect, pic.argb, pic.width, pic.height, filter, colorKey);
}

HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface9* dst, const void* palette, const RECT* dstRect, LPCSTR file,
                                 const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo)
{
    std::vector<uint8_t> data;
    if (!shim::d3dx::read_file(file, data)) return D3DERR_INVALIDCALL;
    return D3DXLoadSurfaceFromFileInMemory(dst, palette, dstRect, data.data(), static_cast<UINT>(data.size()), srcRect,
                                           filter, colorKey, srcInfo);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dst, const void*, const RECT* dstRect, LPCVOID src,
                                  D3DFORMAT srcFormat, UINT srcPitch, const void*, const RECT* srcRect, DWORD filter,
                                  D3DCOLOR colorKey)
{
    if (!dst || !src || !srcRect) return D3DERR_INVALIDCALL;
    const UINT bpp = shim::d3d9::BytesPerPixel(srcFormat);
    if (bpp == 0 || srcRect->left < 0 || srcRect->top < 0 || srcRect->left >= srcRect->right ||
        srcRect->top >= srcRect->bottom)
        return D3DERR_INVALIDCALL;
    const UINT w = static_cast<UINT>(srcRect->right - srcRect->left), h = static_cast<UINT>(srcRect->bottom - srcRect->top);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (UINT y = 0; y < h; ++y)
        shim::d3d9::ToArgb(srcFormat,
                           static_cast<const uint8_t*>(src) + static_cast<size_t>(srcRect->top + y) * srcPitch +
                               static_cast<size_t>(srcRect->left) * bpp,
                           pixels.data() + static_cast<size_t>(y) * w, w);
    return shim::d3dx::store(dst, dstRect, pixels, w, h, filter, colorKey);
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* src, const void*,
                               const RECT* srcRect)
{
    return shim::d3dx::save(file, format, src, srcRect);
}

HRESULT D3DXSaveTextureToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* src, const void*)
{
    if (!src) return D3DERR_INVALIDCALL;
    auto* tex = static_cast<shim::d3d9::Texture*>(src);
    return shim::d3dx::save(file, format, tex->levels[0].get(), nullptr);
}
