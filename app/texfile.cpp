// Container decoding into 32-bit TGA images, and the power-of-two rounding
// shared with the texture sizes.
#include "app/texfile.h"

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/mem_tag.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

static const char kMagic[] = "CLS_TEXFILE";

int texfile_check(const void* data, uint32_t size)
{
    return data && size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0 ? 1 : 0;
}

uint32_t pow2_round_up(uint32_t v)
{
    if (v == 0)
        return 0;
    if (v > 4096)
        return 8192;
    uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

void mem_tag_rename_tga(void* block) { mem_tag_rename(block, "tga_create"); }

void* cls_filectrl_load_pause(const char* label)
{
    file_io.timing_reset();
    return cls_filectrl_load(label);
}

static uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

namespace {

// A plane's cells into a canvas whose other cells are left as they are: row
// y of the image lands on canvas row top + y from column left, cells past
// the image's width or the canvas are read and dropped. The channel must be
// zero on entry (every caller's is), so runs of zero are not written: the
// transparent stretches of a sheet cost nothing. Answers as
// texfile_plane_decode does.
int plane_cells(uint8_t* dest, uint32_t step, uint32_t channel, const uint8_t* plane, uint32_t plane_size,
                uint32_t cw, uint32_t ch, uint32_t iw, uint32_t ih, uint32_t left, uint32_t top)
{
    // The row's first cell, and how many of its cells the canvas takes.
    auto row_at = [&](uint32_t y, uint32_t& room) -> uint8_t* {
        room = 0;
        if (top + static_cast<uint64_t>(y) >= ch || left >= cw)
            return nullptr;
        room = std::min(iw, cw - left);
        return dest + ((static_cast<uint64_t>(top) + y) * cw + left) * step + channel;
    };
    if (!plane || plane_size < 2)
        return -1;
    uint16_t word = be16(plane);
    if (word == TEXFILE_RAW) {
        uint32_t row_bytes = ih ? plane_size / ih : 0;
        const uint8_t* bytes = plane + 2;
        uint32_t avail = plane_size - 2;
        for (uint32_t y = 0; y < ih; ++y) {
            uint32_t room = 0;
            uint8_t* row = row_at(y, room);
            uint64_t at = static_cast<uint64_t>(y) * row_bytes;
            const uint32_t n = std::min({row_bytes, iw, room});
            for (uint32_t x = 0; row && x < n; ++x)
                row[static_cast<size_t>(x) * step] = at + x < avail ? bytes[at + x] : 0;
        }
        return 1;
    }
    if (word != TEXFILE_RLE)
        return -1;
    // Row counts until their (count + 2) add up to the plane size minus 2.
    const uint32_t target = plane_size - 2;
    uint64_t sum = 0;
    uint32_t rows = 0;
    uint32_t p = 2;
    while (sum < target) {
        if (plane_size - p < 2)
            return -1;
        sum += be16(plane + p) + 2u;
        p += 2;
        ++rows;
    }
    if (sum != target)
        return -1;
    uint32_t data_at = 2 + 2 * rows;
    for (uint32_t y = 0; y < std::min(rows, ih); ++y) {
        uint32_t count = be16(plane + 2 + 2 * y);
        if (count > plane_size - data_at)
            return -1;
        const uint8_t* in = plane + data_at;
        uint32_t room = 0;
        uint8_t* row = row_at(y, room);
        uint32_t used = 0;
        uint32_t x = 0;
        while (used < count) {
            uint8_t n = in[used++];
            if (n <= 128) {
                if (count - used < n + 1u)
                    return -1;
                const uint32_t end = std::min(x + n + 1u, room);
                for (uint32_t k = x; k < end; ++k)
                    row[static_cast<size_t>(k) * step] = in[used + (k - x)];
                used += n + 1u;
                x += n + 1u;
            } else {
                if (count - used < 1)
                    return -1;
                uint8_t v = in[used++];
                const uint32_t run = 257u - n;
                const uint32_t end = std::min(x + run, room);
                // A run of zero leaves the canvas as it is.
                if (v != 0 && step == 1 && x < end)
                    std::memset(row + x, v, end - x);
                else if (v != 0)
                    for (uint32_t k = x; k < end; ++k)
                        row[static_cast<size_t>(k) * step] = v;
                x += run;
            }
        }
        data_at += count;
    }
    return 1;
}

}  // namespace

int texfile_plane_decode(uint8_t* dest, uint32_t step, uint32_t channel, const uint8_t* plane,
                         uint32_t plane_size, uint32_t cw, uint32_t ch, uint32_t iw, uint32_t ih,
                         uint32_t left, uint32_t top)
{
    if (!dest)
        return 0;
    // Everything outside the image is zero; image cells are written below.
    for (uint64_t i = 0; i < static_cast<uint64_t>(cw) * ch; ++i)
        dest[i * step + channel] = 0;
    return plane_cells(dest, step, channel, plane, plane_size, cw, ch, iw, ih, left, top);
}

namespace {

// A plane of the record, checked against the data; null when absent.
const uint8_t* plane_of(const uint8_t* data, uint32_t size, uint32_t rec, const texfile_image& img,
                        int i, uint32_t& plane_size)
{
    uint64_t at = static_cast<uint64_t>(rec) + img.plane_offset[i];
    plane_size = img.plane_size[i];
    if (at > size || plane_size > size - at)
        return nullptr;
    return data + at;
}

int plane_index(const texfile_image& img, uint32_t id)
{
    for (int i = 0; i < 4; ++i)
        if (img.plane_id[i] == id)
            return i;
    return -1;
}

}  // namespace

uint8_t* texfile_planes(const uint8_t* data, uint32_t size, uint32_t rec, uint8_t* pixels, uint32_t W,
                        uint32_t H, uint32_t left, uint32_t top)
{
    texfile_image img;
    std::memcpy(&img, data + rec, sizeof img);
    const uint32_t w = (img.width + 3) & ~3u;  // rows are stored 4-aligned
    const uint32_t h = img.height;
    auto decode = [&](uint32_t id, uint32_t channel) {
        int i = plane_index(img, id);
        uint32_t n = 0;
        const uint8_t* plane = i >= 0 ? plane_of(data, size, rec, img, i, n) : nullptr;
        if (plane)
            plane_cells(pixels, 4, channel, plane, n, W, H, w, h, left, top);
    };
    auto opaque = [&]() {
        for (uint32_t y = top; y < std::min<uint64_t>(H, static_cast<uint64_t>(top) + h); ++y)
            for (uint32_t x = left; x < std::min<uint64_t>(W, static_cast<uint64_t>(left) + w); ++x)
                pixels[(static_cast<uint64_t>(y) * W + x) * 4 + 3] = 255;
    };
    const uint64_t area = static_cast<uint64_t>(W) * H * 4;

    if (img.storage == TEXFILE_INTERLEAVED) {
        uint32_t n = 0;
        const uint8_t* src = plane_of(data, size, rec, img, 0, n);
        if (img.format == TEXFILE_RGB) {
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    uint64_t at = (static_cast<uint64_t>(y) * w + x) * 3;
                    uint64_t px = left + static_cast<uint64_t>(x), py = top + static_cast<uint64_t>(y);
                    if (px >= W || py >= H)
                        continue;
                    uint8_t* d = pixels + (py * W + px) * 4;
                    for (int c = 0; c < 3; ++c)
                        d[c] = src && at + c < n ? src[at + c] : 0;
                    d[3] = 255;
                }
        } else if (img.format == TEXFILE_PALETTED) {
            // Not converted: the palette and the index bytes go in raw.
            uint64_t pal_at = static_cast<uint64_t>(rec) + img.palette_offset;
            uint64_t o = 0;
            if (pal_at <= size && img.palette_size <= size - pal_at)
                for (uint32_t k = 0; k < img.palette_size && o < area; ++k)
                    pixels[o++] = data[pal_at + k];
            for (uint32_t k = 0; src && k < n && o < area; ++k)
                pixels[o++] = src[k];
            file_io.message_box("cg;pal256", "TEST");
        }
        return pixels;
    }
    if (img.storage != TEXFILE_PLANAR)
        return pixels;
    switch (img.format) {
    case TEXFILE_RGB:
        decode(TEXFILE_PLANE_BLUE, 0);
        decode(TEXFILE_PLANE_GREEN, 1);
        decode(TEXFILE_PLANE_RED, 2);
        opaque();
        break;
    case TEXFILE_RGBA:
        decode(TEXFILE_PLANE_BLUE, 0);
        decode(TEXFILE_PLANE_GREEN, 1);
        decode(TEXFILE_PLANE_RED, 2);
        decode(TEXFILE_PLANE_ALPHA, 3);
        break;
    case TEXFILE_PALETTED: {
        // Palette, then the index plane on a w x h canvas, then each pixel
        // takes its palette entry; an entry with alpha 0 is all zero.
        uint8_t palette[1024] = {};
        uint64_t pal_at = static_cast<uint64_t>(rec) + img.palette_offset;
        if (pal_at <= size && img.palette_size <= size - pal_at)
            std::memcpy(palette, data + pal_at, std::min<uint32_t>(img.palette_size, sizeof palette));
        std::vector<uint8_t> index(static_cast<size_t>(w) * h);
        uint32_t n = 0;
        const uint8_t* plane = plane_of(data, size, rec, img, 0, n);
        if (plane && !index.empty())
            plane_cells(index.data(), 1, 0, plane, n, w, h, w, h, 0, 0);
        for (uint32_t y = 0; y < std::min(h, H); ++y)
            for (uint32_t x = 0; x < std::min(w, W); ++x) {
                const uint8_t* e = palette + 4 * index[static_cast<size_t>(y) * w + x];
                uint8_t* d = pixels + (static_cast<uint64_t>(y) * W + x) * 4;
                if (e[3] == 0)
                    std::memset(d, 0, 4);
                else
                    std::memcpy(d, e, 4);
            }
        break;
    }
    default: break;
    }
    return pixels;
}

uint8_t* texfile_to_tga(const void* data_in, uint32_t size, texfile_place* out, const char* source)
{
    const auto* data = static_cast<const uint8_t*>(data_in);
    if (!texfile_check(data, size)) {
        file_io.message_box("no texfile err", "TEST");
        return nullptr;
    }
    const std::string what = source ? std::string(source) + ": CLS_TEXFILE" : std::string("CLS_TEXFILE");
    ByteReader r(data, size, what);
    uint32_t p = 0, rec = 0;
    texfile_image img;
    if (!r.seek(TEXFILE_RECORD_PTR) || !r.u32(p) || !r.seek(p, "record pointer") || !r.u32(rec) ||
        !r.seek(rec, "image record") || !r.record(img, "image record")) {
        std::fprintf(stderr, "%s\n", r.error().c_str());
        return nullptr;
    }
    if (img.kind != 1)
        return nullptr;
    if (out) {
        out->x = out->x2 = static_cast<int32_t>(img.origin_x);
        out->y = out->y2 = static_cast<int32_t>(img.origin_y);
        out->w = static_cast<int32_t>(img.width);
        out->h = static_cast<int32_t>(img.height);
    }
    bool placed = img.format == TEXFILE_RGB || img.format == TEXFILE_RGBA;
    uint64_t right = static_cast<uint64_t>(img.width) + (placed ? img.origin_x : 0);
    uint64_t bottom = static_cast<uint64_t>(img.height) + (placed ? img.origin_y : 0);
    if (right > TEXFILE_MAX_SIDE || bottom > TEXFILE_MAX_SIDE) {
        std::fprintf(stderr, "%s: picture of %ux%u at (%u, %u) does not fit a %ux%u canvas\n", what.c_str(),
                     img.width, img.height, placed ? img.origin_x : 0, placed ? img.origin_y : 0,
                     TEXFILE_MAX_SIDE, TEXFILE_MAX_SIDE);
        return nullptr;
    }
    // Every plane and the palette must lie inside the data.
    int planes = img.storage == TEXFILE_INTERLEAVED || img.format == TEXFILE_PALETTED ? 1 : 4;
    for (int i = 0; i < planes; ++i) {
        uint32_t n = 0;
        if (img.plane_size[i] && !plane_of(data, size, rec, img, i, n)) {
            std::fprintf(stderr, "%s: plane %d of %u bytes at %u runs past the end (%u bytes)\n", what.c_str(), i,
                         img.plane_size[i], img.plane_offset[i], size);
            return nullptr;
        }
    }
    if (img.format == TEXFILE_PALETTED) {
        uint64_t pal_at = static_cast<uint64_t>(rec) + img.palette_offset;
        if (pal_at > size || img.palette_size > size - pal_at) {
            std::fprintf(stderr, "%s: palette of %u bytes runs past the end (%u bytes)\n", what.c_str(),
                         img.palette_size, size);
            return nullptr;
        }
    }
    uint32_t W = placed ? pow2_round_up(static_cast<uint32_t>(right)) : img.width;
    uint32_t H = placed ? pow2_round_up(static_cast<uint32_t>(bottom)) : img.height;
    uint32_t left = placed ? img.origin_x : 0;
    uint32_t top = placed ? img.origin_y : 0;

    auto* tga = static_cast<uint8_t*>(mem_tag_alloc(tga_block_size(W, H), "tga"));
    if (!tga)
        return nullptr;
    std::memset(tga, 0, tga_block_size(W, H));
    tga[2] = 2;  // uncompressed true colour
    store_u16le(tga + 12, static_cast<uint16_t>(W));
    store_u16le(tga + 14, static_cast<uint16_t>(H));
    tga[16] = 32;
    tga[17] = 0x20;  // rows top to bottom
    uint8_t* footer = tga + TGA_HEADER_SIZE + 4 * W * H;
    std::memcpy(footer + 8, "TRUEVISION-TARGA", 16);

    texfile_planes(data, size, rec, tga + TGA_HEADER_SIZE, W, H, left, top);
    if (out && (img.format == TEXFILE_PALETTED || img.format == TEXFILE_RGBA))
        out->x = out->y = 0;
    return tga;
}
