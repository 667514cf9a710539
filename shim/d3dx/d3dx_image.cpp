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
#include "shim_hooks.h"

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

// A picture file is written beside its path and renamed over it: a file the
// path named before (a link into another folder, perhaps) is replaced,
// never written through, and no half-written picture is left.
bool write_file(LPCSTR name, const std::vector<uint8_t>& data)
{
    if (!name) return false;
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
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

// Where a picture's rows are read from: the words of a decoded picture, or
// the bytes of a file that stores its pixels as those words already. Rows
// need not be word-aligned.
struct RowSource {
    const uint8_t* first = nullptr;  // the top row
    ptrdiff_t step = 0;              // bytes from one row to the next (negative for bottom-up files)
    const std::vector<uint32_t>* words = nullptr;  // the whole picture as words, when decoded
    const uint8_t* row(UINT y) const { return first + static_cast<ptrdiff_t>(y) * step; }
};

RowSource rows_of(const std::vector<uint32_t>& pixels, UINT sw)
{
    return {reinterpret_cast<const uint8_t*>(pixels.data()), static_cast<ptrdiff_t>(sw) * 4, &pixels};
}

// Writes a picture (sw x sh words) into a rectangle of a surface.
HRESULT store(IDirect3DSurface9* dst_, const RECT* dstRect, const RowSource& src, UINT sw, UINT sh, DWORD filter,
              D3DCOLOR colorKey)
{
    auto* dst = static_cast<Surface*>(dst_);
    if (!dst || d3d9::BytesPerPixel(dst->format) == 0 || d3d9::IsDepthFormat(dst->format)) return D3DERR_INVALIDCALL;
    RECT d = dstRect ? *dstRect : RECT{0, 0, static_cast<LONG>(dst->width), static_cast<LONG>(dst->height)};
    if (d.left < 0 || d.top < 0 || d.left >= d.right || d.top >= d.bottom || d.right > static_cast<LONG>(dst->width) ||
        d.bottom > static_cast<LONG>(dst->height))
        return D3DERR_INVALIDCALL;
    const UINT dw = static_cast<UINT>(d.right - d.left), dh = static_cast<UINT>(d.bottom - d.top);
    const DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
    const UINT bpp = d3d9::BytesPerPixel(dst->format);
    auto row_at = [&](UINT y) { return dst->bytes.data() + static_cast<size_t>(d.top + y) * dst->pitch + static_cast<size_t>(d.left) * bpp; };
    // A picture that fills the whole surface as it is goes straight to the
    // GPU when that alone holds the surface.
    d3d9::RowsInPlace whole(src.row(0), src.step, sw, sh);
    if (dw == sw && dh == sh && !colorKey && dst->WriteWholeOnGpu(whole)) return D3D_OK;
    dst->SyncToMemory();
    // A picture of the rectangle's own size goes in as it is, whatever the
    // filter (resampling it would give the same pixels); with no scaling the
    // picture's top-left part goes in and the rest of the rectangle is left as
    // it was. Either way the rows are written one by one, keyed on the way;
    // rows that need no key or conversion are copied straight from the source.
    if (kind == D3DX_FILTER_NONE || (sw == dw && sh == dh)) {
        const UINT cw = std::min(dw, sw), ch = std::min(dh, sh);
        const bool as_is = !colorKey && (dst->format == D3DFMT_A8R8G8B8 || dst->format == D3DFMT_X8R8G8B8);
        std::vector<uint32_t> line(as_is ? 0 : cw);
        for (UINT y = 0; y < ch; ++y) {
            if (as_is) {
                std::memcpy(row_at(y), src.row(y), static_cast<size_t>(cw) * 4);
                continue;
            }
            std::memcpy(line.data(), src.row(y), static_cast<size_t>(cw) * 4);
            if (colorKey)
                for (uint32_t& v : line)
                    if (v == colorKey) v = 0;
            d3d9::FromArgb(dst->format, line.data(), row_at(y), cw);
        }
        dst->MarkMemoryWritten();
        return D3D_OK;
    }
    std::vector<uint32_t> gathered;
    if (!src.words || colorKey) {
        gathered.resize(static_cast<size_t>(sw) * sh);
        for (UINT y = 0; y < sh; ++y)
            std::memcpy(gathered.data() + static_cast<size_t>(y) * sw, src.row(y), static_cast<size_t>(sw) * 4);
        if (colorKey)
            for (uint32_t& v : gathered)
                if (v == colorKey) v = 0;
    }
    const std::vector<uint32_t>& pixels = gathered.empty() ? *src.words : gathered;
    const std::vector<uint32_t> out = resample(pixels, sw, sh, dw, dh, kind == D3DX_FILTER_POINT);
    for (UINT y = 0; y < dh; ++y) d3d9::FromArgb(dst->format, out.data() + static_cast<size_t>(y) * dw, row_at(y), dw);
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

bool shim_picture_decodes(const void* data, size_t size, std::string* why)
{
    Picture pic;
    std::string error;
    const bool ok = data && shim::d3dx::DecodePicture(static_cast<const uint8_t*>(data), size, false, pic, error);
    if (!ok && why) *why = error.empty() ? "not a picture" : error;
    return ok;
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
    // A file whose pixels are the words wanted is read in place, when all of
    // it goes in: no decoded copy of the picture is made.
    shim::d3dx::PictureRows rows;
    if (shim::d3dx::PictureRowsInPlace(static_cast<const uint8_t*>(data), size, pic, rows) &&
        (!srcRect || (srcRect->left == 0 && srcRect->top == 0 && srcRect->right == static_cast<LONG>(pic.width) &&
                      srcRect->bottom == static_cast<LONG>(pic.height)))) {
        if (srcInfo) shim::d3dx::fill_info(pic, srcInfo);
        return shim::d3dx::store(dst, dstRect, {rows.top, rows.step, nullptr}, pic.width, pic.height, filter, colorKey);
    }
    if (!shim::d3dx::DecodePicture(static_cast<const uint8_t*>(data), size, false, pic, error)) return D3DXERR_INVALIDDATA;
    if (srcInfo) shim::d3dx::fill_info(pic, srcInfo);
    if (!shim::d3dx::crop(pic, srcRect)) return D3DERR_INVALIDCALL;
    return shim::d3dx::store(dst, dstRect, shim::d3dx::rows_of(pic.argb, pic.width), pic.width, pic.height, filter,
                             colorKey);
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
    return shim::d3dx::store(dst, dstRect, shim::d3dx::rows_of(pixels, w), w, h, filter, colorKey);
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
