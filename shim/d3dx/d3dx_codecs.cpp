// Image file codecs of the D3DX stand-in: PNG through libpng, JPEG through
// libjpeg, BMP, TGA and DDS by hand. Every reader checks each size and offset
// against the data it was given.
#include "d3dx/d3dx_codecs.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace shim::d3dx {

namespace {

// Bound on one side, tested by the PNG, JPEG, BMP and DDS readers before they multiply. It works
// beside the pixel cap: 16384x1024 passes both, while 16384x16384 passes here and fails there.
constexpr UINT kMaxSide = 16384;
// The most pixels a picture may have: what the device draws at most (a
// texture of 4096 x 4096), as the engine's own picture files are held to.
constexpr uint64_t kMaxPixels = 4096ull * 4096ull;

// These two put little-endian numbers together byte by byte, so `p` needs no alignment and the
// host's byte order does not matter. They check no bounds: the caller must have made sure that 2
// or 4 bytes are there.
uint32_t u16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Always returns false, so that a reader can set its message and leave in one statement. The text
// is copied, which matters for libpng's message: it lives in a local of decode_png.
bool fail(std::string& error, const char* text)
{
    error = text;
    return false;
}

// The pixel cap of every picture (the side checks of each reader come first).
bool pixels_fit(const char* kind, uint64_t width, uint64_t height, std::string& error)
{
    // Exactly 4096x4096 = 16777216 pixels still pass, in whatever shape. The product is taken in
    // 64 bits, so it cannot wrap for sides read from 32-bit fields.
    if (width * height <= kMaxPixels)
        return true;
    char text[160];
    std::snprintf(text, sizeof text, "%s: a picture of %llux%llu has more pixels than 4096x4096, the largest texture", kind,
                  static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
    error = text;
    return false;
}

// Whether data of `size` bytes can hold a picture of `pixel_bits` bits a
// pixel, each byte coding at most `ratio` bytes of pixels, and the picture
// is one the game can draw: a header that declares more is refused before
// anything is allocated for it.
bool size_fits(const char* kind, uint64_t width, uint64_t height, uint64_t pixel_bits, size_t size,
               uint64_t ratio, std::string& error)
{
    if (!pixels_fit(kind, width, height, error))
        return false;
    // Bits are rounded up to whole bytes: 9 pixels of 1 bit make (9 + 7) / 8 = 2. The cap tested
    // just before keeps the product small.
    const uint64_t bytes = (width * height * pixel_bits + 7) / 8;
    // The 1024 bytes added leave room for very small files. A PNG of 100 bytes may declare up to
    // (100 + 1024) * 1032 = 1159968 bytes, which is 289992 pixels of 32 bits.
    if (bytes <= (static_cast<uint64_t>(size) + 1024) * ratio)
        return true;
    char text[160];
    std::snprintf(text, sizeof text, "%s: a picture of %llux%llu cannot come from %zu bytes", kind,
                  static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), size);
    error = text;
    return false;
}

// Deflate codes at most 258 bytes in a code of 1 bit and a bit more: no
// stream inflates beyond 1032 times its size.
constexpr uint64_t kDeflateRatio = 1032;
// A JPEG block of 64 pixels takes at least a bit or two per component;
// progressive end-of-band runs go further, so leave a wide margin.
constexpr uint64_t kJpegRatio = 16384;

// ---- PNG ----
bool decode_png(const uint8_t* data, size_t size, bool infoOnly, Picture& out, std::string& error)
{
    png_image image{};
    // libpng's simplified reader refuses an image struct whose version is not filled in.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return fail(error, image.message);
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        error = "PNG: a picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " is outside 1.." + std::to_string(kMaxSide) + " a side";
        return false;
    }
    // The pixels as stored (IHDR: bit depth at byte 24, colour type at 25).
    static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint8_t depth = size > 25 ? data[24] : 8, colour = size > 25 ? data[25] : 6;
    // Depth 8 with colour type 6 gives 8 * 4 = 32 bits a pixel. A type outside the table, or one
    // whose entry is 0, counts as a single channel.
    const uint64_t stored_bits = uint64_t(depth) * (colour < 7 && kChannels[colour] ? kChannels[colour] : 1);
    if (!size_fits("PNG", image.width, image.height, stored_bits, size, kDeflateRatio, error)) {
        png_image_free(&image);
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    out.fileFormat = D3DXIFF_PNG;
    // Tells what the file holds, not what `argb` holds, which is 32-bit words either way. It has
    // to be read before image.format is overwritten with the wanted output further down.
    out.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (infoOnly) {
        png_image_free(&image);
        return true;
    }
    // Bytes in the order blue, green, red, alpha read as 0xAARRGGBB words on a little-endian
    // machine, which is how `argb` keeps them.
    image.format = PNG_FORMAT_BGRA;
    out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
    if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) {
        std::string msg = image.message;
        png_image_free(&image);
        error = msg;
        return false;
    }
    return true;
}

// ---- JPEG ----
struct JpegError {
    // Must stay the first member: libjpeg knows only the address of `mgr`, and jpeg_fail casts
    // that address back to the whole struct.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted into JpegError before
// the jump, so decode_jpeg can still read it after landing in its setjmp branch.
void jpeg_fail(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->text);
    longjmp(err->jump, 1);
}

bool decode_jpeg(const uint8_t* data, size_t size, bool infoOnly, Picture& out, std::string& error)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    // Damage the decoder reads past (a stray byte before a marker, a short
    // scan) is not printed on the terminal at each load.
    err.mgr.output_message = [](j_common_ptr) {};
    err.text[0] = 0;
    // Declared ahead of setjmp so that a jump out of libjpeg lands where the vector is still in
    // scope and gets destroyed as usual.
    std::vector<uint8_t> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = std::string("JPEG: ") + err.text;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide) {
        jpeg_destroy_decompress(&cinfo);
        return fail(error, "JPEG: picture size out of range");
    }
    // The check uses the component count of the file, at 8 bits each, before the output buffer
    // exists. Each way out from here on has to destroy the decompressor, or its memory leaks.
    if (!size_fits("JPEG", cinfo.image_width, cinfo.image_height, 8ull * cinfo.num_components, size, kJpegRatio, error)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out.width = cinfo.image_width;
    out.height = cinfo.image_height;
    out.fileFormat = D3DXIFF_JPG;
    out.format = D3DFMT_X8R8G8B8;
    if (infoOnly) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    // Goes between the header, which sets the default output colours, and the start, which fixes
    // them. With RGB chosen a pixel is three bytes, red first, as the loop below expects.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
    row.resize(static_cast<size_t>(cinfo.output_width) * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on to the next
        // row.
        const UINT y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (UINT x = 0; x < out.width; ++x) {
            const uint8_t* p = row.data() + static_cast<size_t>(x) * cinfo.output_components;
            out.argb[static_cast<size_t>(y) * out.width + x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Reads a pixel of `bits` bits by channel masks (0 mask: the channel is absent).
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    // Finds the lowest set bit and the largest value of the channel. Mask 0x7C00 gives shift 10
    // and max 31. A mask of 0 returns before the loop, which would find no bit to stop at.
    void set(uint32_t m)
    {
        mask = m;
        shift = 0;
        max = 0;
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
    }
    uint32_t get(uint32_t v, uint32_t absent) const
    {
        if (!mask) return absent;
        // Scales the channel to 0..255, rounding down: with mask 0x7C00 the pixel 0x4000 holds 16,
        // and 16 * 255 / 31 = 131. A full 8-bit channel comes out unchanged.
        return ((v & mask) >> shift) * 255 / max;
    }
};

// ---- BMP ----
bool decode_bmp(const uint8_t* data, size_t size, bool infoOnly, Picture& out, std::string& error)
{
    if (size < 54) return fail(error, "BMP: header cut short");
    const uint32_t offset = u32(data + 10);
    const uint32_t hsize = u32(data + 14);
    // The info header starts at byte 14 and has at least 40 bytes. The sum is taken in 64 bits so
    // that a huge declared size cannot wrap round and pass.
    if (hsize < 40 || 14 + static_cast<uint64_t>(hsize) > size) return fail(error, "BMP: unsupported header");
    const int32_t w = static_cast<int32_t>(u32(data + 18));
    const int32_t h = static_cast<int32_t>(u32(data + 22));
    const uint32_t bits = u16(data + 28);
    const uint32_t compression = u32(data + 30);
    uint32_t colours = u32(data + 46);
    // The lower bound on the height also keeps the negation below in range, since the most
    // negative 32-bit number has no positive counterpart.
    if (w <= 0 || h == 0 || w > static_cast<int32_t>(kMaxSide) || h > static_cast<int32_t>(kMaxSide) ||
        h < -static_cast<int32_t>(kMaxSide))
        return fail(error, "BMP: picture size out of range");
    // A positive height means that the rows are stored from the bottom up, a negative one from the
    // top down.
    const bool bottomUp = h > 0;
    out.width = static_cast<UINT>(w);
    out.height = static_cast<UINT>(bottomUp ? h : -h);
    if (!pixels_fit("BMP", out.width, out.height, error)) return false;
    out.fileFormat = D3DXIFF_BMP;
    MaskChannel r, g, b, a;
    // Uncompressed pictures carry no masks, so the fixed layouts are filled in here. The alpha
    // mask stays 0, which makes these pictures opaque. Depths 8 and 24 are read without masks.
    if (compression == 0) {
        if (bits == 32) { r.set(0xFF0000); g.set(0xFF00); b.set(0xFF); }
        else if (bits == 16) { r.set(0x7C00); g.set(0x3E0); b.set(0x1F); }
    } else if (compression == 3 && (bits == 16 || bits == 32)) {
        if (14 + 40 + 12 > size) return fail(error, "BMP: masks cut short");
        r.set(u32(data + 54));
        g.set(u32(data + 58));
        b.set(u32(data + 62));
        // The fourth mask ends at byte 70, and a header of 56 bytes or more was already checked to
        // lie within the data: 14 + 56 = 70.
        if (hsize >= 56) a.set(u32(data + 66));
    } else {
        return fail(error, "BMP: compressed pictures are not read");
    }
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail(error, "BMP: unsupported bit depth");
    out.format = bits == 8 ? D3DFMT_P8 : bits == 16 ? D3DFMT_X1R5G5B5 : bits == 24 ? D3DFMT_R8G8B8
                 : a.mask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (infoOnly) return true;
    // Rows are padded to 4 bytes. Three pixels of 24 bits give (72 + 31) / 32 * 4 = 12 bytes, 9 of
    // them used.
    const uint64_t stride = (static_cast<uint64_t>(out.width) * bits + 31) / 32 * 4;
    // The offset is compared first, so that the subtraction cannot wrap below zero.
    if (offset > size || stride * out.height > size - offset) return fail(error, "BMP: pixel data cut short");
    uint32_t palette[256] = {};
    if (bits == 8) {
        // A count of 0 stands for the full 256 entries, and anything larger is cut to what the
        // array holds.
        if (colours == 0 || colours > 256) colours = 256;
        const uint64_t palOff = 14 + static_cast<uint64_t>(hsize);
        // The palette has to end before the pixels begin. As the offset is already known to lie
        // within the data, this also bounds the reads below.
        if (palOff + colours * 4ull > offset) return fail(error, "BMP: palette cut short");
        // The fourth byte of an entry is replaced by full alpha. Entries past `colours` stay 0, so
        // a pixel naming one of them becomes transparent black.
        for (uint32_t i = 0; i < colours; ++i) palette[i] = 0xFF000000u | (u32(data + palOff + i * 4) & 0xFFFFFF);
    }
    out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (UINT y = 0; y < out.height; ++y) {
        const uint8_t* row = data + offset + stride * (bottomUp ? out.height - 1 - y : y);
        uint32_t* dst = out.argb.data() + static_cast<size_t>(y) * out.width;
        for (UINT x = 0; x < out.width; ++x) {
            if (bits == 8) {
                dst[x] = palette[row[x]];
            } else if (bits == 24) {
                const uint8_t* p = row + x * 3;
                dst[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else {
                const uint32_t v = bits == 16 ? u16(row + x * 2) : u32(row + x * 4);
                dst[x] = a.get(v, 255) << 24 | r.get(v, 0) << 16 | g.get(v, 0) << 8 | b.get(v, 0);
            }
        }
    }
    return true;
}

// ---- TGA ----
bool looks_like_tga(const uint8_t* data, size_t size)
{
    if (size < 18) return false;
    const uint8_t type = data[2], bits = data[16];
    if (data[1] != 0) return false;  // colour-mapped pictures are not read
    if (type != 2 && type != 3 && type != 10 && type != 11) return false;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    return u16(data + 12) > 0 && u16(data + 14) > 0;
}

bool decode_tga(const uint8_t* data, size_t size, bool infoOnly, Picture& out, std::string& error)
{
    if (!looks_like_tga(data, size)) return fail(error, "not a picture of a known kind");
    const uint8_t idLength = data[0], type = data[2], bits = data[16], descriptor = data[17];
    out.width = u16(data + 12);
    out.height = u16(data + 14);
    out.fileFormat = D3DXIFF_TGA;
    const bool grey = type == 3 || type == 11;
    out.format = grey ? D3DFMT_L8 : bits == 32 ? D3DFMT_A8R8G8B8 : bits == 24 ? D3DFMT_R8G8B8
                 : bits == 16 ? D3DFMT_A1R5G5B5 : D3DFMT_L8;
    if (grey && bits != 8) return fail(error, "TGA: grey pictures must be 8-bit");
    if (!grey && bits == 8) return fail(error, "TGA: 8-bit colour pictures are not read");
    if (infoOnly) return true;
    const UINT bpp = bits / 8;
    const size_t count = static_cast<size_t>(out.width) * out.height;
    // A run of up to 128 pixels takes a header byte and one pixel.
    if (!size_fits("TGA", out.width, out.height, bits, size, type >= 9 ? 128 : 1, error)) return false;
    // Pixels follow the 18-byte header and the id field. No colour map can lie between them, as
    // looks_like_tga refuses files that have one.
    size_t pos = 18 + static_cast<size_t>(idLength);
    if (pos > size) return fail(error, "TGA: header cut short");
    const bool topFirst = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    // 32-bit pixels stored left to right are already the words wanted: rows
    // are copied as they are, from the file or from the unpacked runs.
    const bool rowCopy = bits == 32 && !rightToLeft && std::endian::native == std::endian::little;
    // Puts the rows in top-first order while copying. The caller must have checked that `pixels`
    // holds the whole picture. With 4 rows stored bottom first, row 0 is taken from stored row 3.
    auto copyRows = [&](const uint8_t* pixels) {
        out.argb.resize(count);
        const size_t rowBytes = static_cast<size_t>(out.width) * 4;
        for (UINT y = 0; y < out.height; ++y) {
            const UINT sy = topFirst ? y : out.height - 1 - y;
            std::memcpy(out.argb.data() + static_cast<size_t>(y) * out.width, pixels + sy * rowBytes, rowBytes);
        }
    };
    // Skips the `raw` buffer altogether: uncompressed pixels go from the file straight into the
    // result.
    if (rowCopy && type == 2) {
        if (count * bpp > size - pos) return fail(error, "TGA: pixel data cut short");
        copyRows(data + pos);
        return true;
    }
    // Holds the pixels in the order of the file, unpacked but not yet flipped, so that the loops
    // below need not know how they were stored.
    std::vector<uint8_t> raw(count * bpp);
    if (type == 2 || type == 3) {
        if (raw.size() > size - pos) return fail(error, "TGA: pixel data cut short");
        std::memcpy(raw.data(), data + pos, raw.size());
    } else {
        size_t n = 0;
        // `n` counts pixels over the whole picture, so a run may cross from one row into the next.
        // Each pass adds at least 1 and never goes past `count`, so the loop ends with `raw`
        // exactly full.
        while (n < count) {
            if (pos >= size) return fail(error, "TGA: run data cut short");
            const uint8_t head = data[pos++];
            // The low 7 bits hold the length less one, and the top bit tells the kind: 0x83
            // repeats one pixel 4 times, 0x03 is followed by 4 separate pixels.
            const size_t run = (head & 0x7F) + 1u;
            // Tested before either branch writes, which keeps both within `raw`.
            if (run > count - n) return fail(error, "TGA: run past the end of the picture");
            if (head & 0x80) {
                if (bpp > size - pos) return fail(error, "TGA: run data cut short");
                for (size_t i = 0; i < run; ++i) std::memcpy(raw.data() + (n + i) * bpp, data + pos, bpp);
                pos += bpp;
            } else {
                if (run * bpp > size - pos) return fail(error, "TGA: run data cut short");
                std::memcpy(raw.data() + n * bpp, data + pos, run * bpp);
                pos += run * bpp;
            }
            n += run;
        }
    }
    if (rowCopy) {
        copyRows(raw.data());
        return true;
    }
    out.argb.assign(count, 0);
    for (UINT y = 0; y < out.height; ++y) {
        const UINT sy = topFirst ? y : out.height - 1 - y;
        for (UINT x = 0; x < out.width; ++x) {
            const UINT sx = rightToLeft ? out.width - 1 - x : x;
            const uint8_t* p = raw.data() + (static_cast<size_t>(sy) * out.width + sx) * bpp;
            uint32_t v;
            // Only grey pictures get here with 8 bits. The product copies the value into all three
            // colours: 0x80 becomes 0x808080.
            if (bits == 8) v = 0xFF000000u | p[0] * 0x010101u;
            else if (bits == 16) {
                const uint32_t w = u16(p);
                // Widens 5 bits to 8 by repeating the top bits at the bottom, so 31 becomes 255
                // and 16 becomes 132. MaskChannel would give 131 for the same 16.
                auto c5 = [](uint32_t c) { return (c << 3) | (c >> 2); };
                // The top bit is the whole alpha channel: set is opaque, clear is fully
                // transparent.
                v = ((w & 0x8000) ? 0xFF000000u : 0) | c5((w >> 10) & 31) << 16 | c5((w >> 5) & 31) << 8 | c5(w & 31);
            } else if (bits == 24) v = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            else v = u32(p);
            out.argb[static_cast<size_t>(y) * out.width + x] = v;
        }
    }
    return true;
}

// ---- DDS ----
bool decode_dds(const uint8_t* data, size_t size, bool infoOnly, Picture& out, std::string& error)
{
    // 4 bytes of signature and a header of 124. With this checked, the fixed offsets below and the
    // later `size - 128` stay in range.
    if (size < 128) return fail(error, "DDS: header cut short");
    if (u32(data + 4) != 124 || u32(data + 76) != 32) return fail(error, "DDS: bad header size");
    out.height = u32(data + 12);
    out.width = u32(data + 16);
    if (out.width == 0 || out.height == 0 || out.width > kMaxSide || out.height > kMaxSide)
        return fail(error, "DDS: picture size out of range");
    if (!pixels_fit("DDS", out.width, out.height, error)) return false;
    out.fileFormat = D3DXIFF_DDS;
    const uint32_t pfFlags = u32(data + 80);
    if (pfFlags & 0x4) return fail(error, "DDS: compressed pictures are not read");
    const uint32_t bits = u32(data + 88);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail(error, "DDS: unsupported bit depth");
    MaskChannel r, g, b, a;
    // These bits say which masks count: masks whose flag is not set are left at 0, whatever the
    // header holds there. For a luminance picture only the red mask is read, and it carries the
    // grey value.
    const bool rgb = (pfFlags & 0x40) != 0, lum = (pfFlags & 0x20000) != 0, alphaOnly = (pfFlags & 0x2) != 0;
    const bool hasAlpha = (pfFlags & 0x1) != 0 || alphaOnly;
    if (rgb || lum) {
        r.set(u32(data + 92));
        if (rgb) {
            g.set(u32(data + 96));
            b.set(u32(data + 100));
        }
    }
    if (hasAlpha) a.set(u32(data + 104));
    const uint32_t rm = r.mask, gm = g.mask, bm = b.mask, am = a.mask;
    if (bits == 32 && rm == 0xFF0000 && gm == 0xFF00 && bm == 0xFF) out.format = am ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    else if (bits == 16 && rm == 0xF800) out.format = D3DFMT_R5G6B5;
    else if (bits == 16 && rm == 0x7C00) out.format = am ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    else if (bits == 16 && rm == 0xF00) out.format = am ? D3DFMT_A4R4G4B4 : D3DFMT_X4R4G4B4;
    else if (bits == 8 && alphaOnly && !rgb) out.format = D3DFMT_A8;
    else if (bits == 8 && lum) out.format = D3DFMT_L8;
    else if (bits == 24) out.format = D3DFMT_R8G8B8;
    else out.format = am ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (infoOnly) return true;
    const UINT bpp = bits / 8;
    // Rows are taken as packed, without padding, from byte 128 on. Data after the first picture,
    // such as smaller mip levels, is ignored.
    const uint64_t need = static_cast<uint64_t>(out.width) * out.height * bpp;
    if (need > size - 128) return fail(error, "DDS: pixel data cut short");
    out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (size_t i = 0; i < out.argb.size(); ++i) {
        const uint8_t* p = data + 128 + i * bpp;
        uint32_t v = 0;
        // Copies only the bytes of this pixel; `v` starts at 0, so the upper bytes are clear for
        // narrower formats.
        std::memcpy(&v, p, bpp);
        const uint32_t rr = r.get(v, 0);
        // A luminance pixel of 0x80 with mask 0xFF and no alpha becomes 0xFF808080. An alpha-only
        // picture has no colour masks, so its colours come out black.
        out.argb[i] = a.get(v, 255) << 24 | rr << 16 | (lum ? rr : g.get(v, 0)) << 8 | (lum ? rr : b.get(v, 0));
    }
    return true;
}

// libpng calls this many times with pieces of the file, and each is appended to the vector handed
// over in EncodePng.
void png_write_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

// Describes where the rows of a picture lie inside `data` without copying, for the one layout
// whose bytes are already the words wanted: uncompressed 32-bit TGA, stored left to right. `rows`
// points into `data`, which has to outlive it. On false, `info` may already be filled, so go by
// the result.
bool PictureRowsInPlace(const uint8_t* data, size_t size, Picture& info, PictureRows& rows)
{
    if constexpr (std::endian::native != std::endian::little) return false;
    // The signatures DecodePicture knows are ruled out first, so that both functions agree on what
    // kind of file this is.
    if (!data || size < 18 || (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)) return false;
    if ((data[0] == 0xFF && data[1] == 0xD8) || (data[0] == 'B' && data[1] == 'M') || std::memcmp(data, "DDS ", 4) == 0)
        return false;
    if (!looks_like_tga(data, size) || data[2] != 2 || data[16] != 32 || (data[17] & 0x10)) return false;
    std::string error;
    if (!decode_tga(data, size, true, info, error)) return false;
    const size_t pos = 18 + static_cast<size_t>(data[0]);
    const size_t rowBytes = static_cast<size_t>(info.width) * 4;
    // decode_tga returns before looking at the pixels when only the info is asked for, so their
    // extent is checked here.
    if (pos > size || rowBytes * info.height > size - pos) return false;
    const bool topFirst = (data[17] & 0x20) != 0;
    // `top` is the picture's upper row and `step` the signed distance to the next. With 256 x 4
    // pixels stored bottom first, `top` lies 3072 bytes into the pixels and `step` is -1024.
    rows.top = data + pos + (topFirst ? 0 : rowBytes * (info.height - 1));
    rows.step = topFirst ? static_cast<ptrdiff_t>(rowBytes) : -static_cast<ptrdiff_t>(rowBytes);
    return true;
}

// Picks the reader by the first bytes and hands anything unrecognised to the TGA reader, whose
// refusal is the message for unknown files. `out` is reset first, so nothing of an earlier picture
// remains, but a failed read can leave it partly filled.
bool DecodePicture(const uint8_t* data, size_t size, bool infoOnly, Picture& out, std::string& error)
{
    out = Picture{};
    if (!data || size < 4) return fail(error, "not a picture of a known kind");
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return decode_png(data, size, infoOnly, out, error);
    if (data[0] == 0xFF && data[1] == 0xD8) return decode_jpeg(data, size, infoOnly, out, error);
    if (data[0] == 'B' && data[1] == 'M') return decode_bmp(data, size, infoOnly, out, error);
    if (std::memcmp(data, "DDS ", 4) == 0) return decode_dds(data, size, infoOnly, out, error);
    return decode_tga(data, size, infoOnly, out, error);
}

bool EncodePng(const Picture& pic, std::vector<uint8_t>& out)
{
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Errors inside libpng jump back to this test and end up in the cleanup. `out` may then hold
    // the start of a file, so only the result tells whether it is usable.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, png_write_to_vector, nullptr);
    png_set_IHDR(png, info, pic.width, pic.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(pic.width) * 4);
    for (UINT y = 0; y < pic.height; ++y) {
        for (UINT x = 0; x < pic.width; ++x) {
            // `argb` must hold width * height words. PNG wants red first and alpha last:
            // 0x80FF4020 is written as FF 40 20 80.
            const uint32_t v = pic.argb[static_cast<size_t>(y) * pic.width + x];
            row[x * 4] = static_cast<uint8_t>(v >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(v >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(v);
            row[x * 4 + 3] = static_cast<uint8_t>(v >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool EncodeBmp(const Picture& pic, std::vector<uint8_t>& out)
{
    // Rounds a row up to a multiple of 4 bytes, as BMP requires: 5 pixels take 15 bytes and are
    // stored in 16.
    const uint32_t stride = (pic.width * 3 + 3) & ~3u;
    const uint32_t dataSize = stride * pic.height;
    // Filled with zeros, so header fields not set below and the padding at the end of each row
    // need no writing.
    out.assign(54 + static_cast<size_t>(dataSize), 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + dataSize);
    // The pixels begin right after the two headers, 14 + 40 = 54 bytes in.
    put32(10, 54);
    put32(14, 40);
    put32(18, pic.width);
    put32(22, pic.height);
    out[26] = 1;
    out[28] = 24;
    put32(34, dataSize);
    for (UINT y = 0; y < pic.height; ++y) {
        // The height was written as a positive number, which means bottom-up rows, so the
        // picture's top row goes to the end of the file. Alpha is dropped, as 24-bit pixels have
        // no place for it.
        uint8_t* row = out.data() + 54 + static_cast<size_t>(pic.height - 1 - y) * stride;
        for (UINT x = 0; x < pic.width; ++x) {
            const uint32_t v = pic.argb[static_cast<size_t>(y) * pic.width + x];
            row[x * 3] = static_cast<uint8_t>(v);
            row[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
        }
    }
    return true;
}

}  // namespace shim::d3dx
