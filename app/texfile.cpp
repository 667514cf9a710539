// Container decoding into 32-bit TGA images, and the power-of-two rounding
// shared with the texture sizes.
#include "app/texfile.h"

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A message of the readers, formatted.
[[gnu::format(printf, 1, 2)]] std::string text_of(const char* format, ...)
{
    char text[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// One run-length coded row of `count` bytes into every step-th cell of row
// (null: read and checked only); the first `room` cells are kept, the rest
// dropped. The row must be zero on entry, so runs of zero are not written.
// False at a packet that runs past the count (the cells before it stay).
bool rle_row(const uint8_t* in, uint32_t count, uint8_t* row, uint32_t step, uint32_t room)
{
    uint32_t used = 0;
    uint32_t x = 0;
    while (used < count) {
        uint8_t n = in[used++];
        if (n <= 128) {
            if (count - used < n + 1u)
                return false;
            const uint32_t end = row ? std::min(x + n + 1u, room) : 0;
            if (step == 1 && x < end)
                std::memcpy(row + x, in + used, end - x);
            else
                for (uint32_t k = x; k < end; ++k)
                    row[static_cast<size_t>(k) * step] = in[used + (k - x)];
            used += n + 1u;
            x += n + 1u;
        } else {
            if (count - used < 1)
                return false;
            uint8_t v = in[used++];
            const uint32_t run = 257u - n;
            const uint32_t end = row ? std::min(x + run, room) : 0;
            if (v != 0 && step == 1 && x < end)
                std::memset(row + x, v, end - x);
            else if (v != 0)
                for (uint32_t k = x; k < end; ++k)
                    row[static_cast<size_t>(k) * step] = v;
            x += run;
        }
    }
    return true;
}

}  // namespace

texfile_plane_rows texfile_plane_index(const uint8_t* plane, uint32_t plane_size, uint32_t ih)
{
    texfile_plane_rows p;
    p.plane = plane;
    if (!plane || plane_size < 2)
        return p;
    const uint16_t word = be16(plane);
    if (word == TEXFILE_RAW) {
        p.row_bytes = ih ? plane_size / ih : 0;
        p.avail = plane_size - 2;
        p.rows = ih;
        p.result = 1;
        return p;
    }
    if (word != TEXFILE_RLE)
        return p;
    // Row counts until their (count + 2) add up to the plane size minus 2.
    const uint32_t target = plane_size - 2;
    uint64_t sum = 0;
    uint32_t rows = 0;
    uint32_t at = 2;
    while (sum < target) {
        if (plane_size - at < 2)
            return p;
        sum += be16(plane + at) + 2u;
        at += 2;
        ++rows;
    }
    if (sum != target)
        return p;
    p.rle = true;
    p.result = 1;
    uint32_t data_at = 2 + 2 * rows;
    const uint32_t n = std::min(rows, ih);
    p.at.reserve(n);
    for (uint32_t y = 0; y < n; ++y) {
        const uint32_t count = be16(plane + 2 + 2 * y);
        if (count > plane_size - data_at) {
            p.result = -1;  // this row is not written at all
            break;
        }
        p.at.push_back(data_at);
        if (!rle_row(plane + data_at, count, nullptr, 0, 0)) {
            p.result = -1;  // written up to its bad packet, the rows below not at all
            break;
        }
        data_at += count;
    }
    p.rows = static_cast<uint32_t>(p.at.size());
    return p;
}

namespace {

// Image row y of the plane into every step-th cell of row (zero on entry),
// the first room cells of it; y must be below p.rows.
void plane_row(const texfile_plane_rows& p, uint32_t y, uint8_t* row, uint32_t step, uint32_t iw, uint32_t room)
{
    if (p.rle) {
        rle_row(p.plane + p.at[y], be16(p.plane + 2 + 2 * y), row, step, room);
        return;
    }
    const uint8_t* bytes = p.plane + 2;
    const uint64_t at = static_cast<uint64_t>(y) * p.row_bytes;
    const uint32_t n = std::min({p.row_bytes, iw, room});
    // Cells past the plane's bytes stay zero.
    const uint32_t have = at < p.avail ? static_cast<uint32_t>(std::min<uint64_t>(n, p.avail - at)) : 0;
    if (step == 1) {
        if (have)
            std::memcpy(row, bytes + at, have);
        return;
    }
    for (uint32_t x = 0; x < have; ++x)
        row[static_cast<size_t>(x) * step] = bytes[at + x];
}

// Four rows of n bytes into n pixels of four bytes: b, g, r, a in turn.
void interleave4(const uint8_t* b, const uint8_t* g, const uint8_t* r, const uint8_t* a, uint32_t n, uint8_t* out)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= n; x += 16) {
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
        const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x));
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i bg_lo = _mm_unpacklo_epi8(vb, vg), bg_hi = _mm_unpackhi_epi8(vb, vg);
        const __m128i ra_lo = _mm_unpacklo_epi8(vr, va), ra_hi = _mm_unpackhi_epi8(vr, va);
        auto* d = reinterpret_cast<__m128i*>(out + static_cast<size_t>(x) * 4);
        _mm_storeu_si128(d, _mm_unpacklo_epi16(bg_lo, ra_lo));
        _mm_storeu_si128(d + 1, _mm_unpackhi_epi16(bg_lo, ra_lo));
        _mm_storeu_si128(d + 2, _mm_unpacklo_epi16(bg_hi, ra_hi));
        _mm_storeu_si128(d + 3, _mm_unpackhi_epi16(bg_hi, ra_hi));
    }
#endif
    for (; x < n; ++x) {
        uint8_t* d = out + static_cast<size_t>(x) * 4;
        d[0] = b[x];
        d[1] = g[x];
        d[2] = r[x];
        d[3] = a[x];
    }
}

}  // namespace

void texfile_plane_band(uint8_t* dest, uint32_t step, uint32_t channel, const texfile_plane_rows& p, uint32_t cw,
                        uint32_t ch, uint32_t iw, uint32_t left, uint32_t top, uint32_t band, uint32_t band_rows)
{
    if (left >= cw)
        return;
    const uint32_t room = std::min(iw, cw - left);
    const uint64_t first = std::max<uint64_t>(band, top);
    const uint64_t last = std::min<uint64_t>(static_cast<uint64_t>(band) + band_rows, ch);
    for (uint64_t cy = first; cy < last && cy - top < p.rows; ++cy)
        plane_row(p, static_cast<uint32_t>(cy - top), dest + ((cy - band) * cw + left) * step + channel, step, iw,
                  room);
}

int texfile_plane_decode(uint8_t* dest, uint32_t step, uint32_t channel, const uint8_t* plane,
                         uint32_t plane_size, uint32_t cw, uint32_t ch, uint32_t iw, uint32_t ih,
                         uint32_t left, uint32_t top)
{
    if (!dest)
        return 0;
    // Everything outside the image is zero; image cells are written below.
    for (uint64_t i = 0; i < static_cast<uint64_t>(cw) * ch; ++i)
        dest[i * step + channel] = 0;
    const texfile_plane_rows rows = texfile_plane_index(plane, plane_size, ih);
    texfile_plane_band(dest, step, channel, rows, cw, ch, iw, left, top, 0, ch);
    return rows.result;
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

bool texfile_picture::open(const void* data_in, uint32_t size, texfile_place* out, const char* source)
{
    const auto* data = static_cast<const uint8_t*>(data_in);
    error_.clear();
    if (!texfile_check(data, size)) {
        file_io.message_box("no texfile err", "TEST");
        error_ = std::string(source ? source : "picture") + ": not a CLS_TEXFILE container";
        return false;
    }
    const std::string what = source ? std::string(source) + ": CLS_TEXFILE" : std::string("CLS_TEXFILE");
    what_ = what;
    ByteReader r(data, size, what);
    uint32_t p = 0, rec = 0;
    texfile_image img;
    if (!r.seek(TEXFILE_RECORD_PTR) || !r.u32(p) || !r.seek(p, "record pointer") || !r.u32(rec) ||
        !r.seek(rec, "image record") || !r.record(img, "image record")) {
        error_ = r.error();
        return false;
    }
    if (img.kind != 1) {
        error_ = what + ": image kind " + std::to_string(img.kind) + " (only 1 is read)";
        return false;
    }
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
        error_ = text_of("%s: picture of %ux%u at (%u, %u) does not fit a %ux%u canvas", what.c_str(),
                     img.width, img.height, placed ? img.origin_x : 0, placed ? img.origin_y : 0,
                     TEXFILE_MAX_SIDE, TEXFILE_MAX_SIDE);
        return false;
    }
    // Every plane and the palette must lie inside the data.
    int planes = img.storage == TEXFILE_INTERLEAVED || img.format == TEXFILE_PALETTED ? 1 : 4;
    for (int i = 0; i < planes; ++i) {
        uint32_t n = 0;
        if (img.plane_size[i] && !plane_of(data, size, rec, img, i, n)) {
            error_ = text_of("%s: plane %d of %u bytes at %u runs past the end (%u bytes)", what.c_str(), i,
                         img.plane_size[i], img.plane_offset[i], size);
            return false;
        }
    }
    const uint64_t pal_at = static_cast<uint64_t>(rec) + img.palette_offset;
    if (img.format == TEXFILE_PALETTED && (pal_at > size || img.palette_size > size - pal_at)) {
        error_ = text_of("%s: palette of %u bytes runs past the end (%u bytes)", what.c_str(), img.palette_size,
                     size);
        return false;
    }
    if (out && (img.format == TEXFILE_PALETTED || img.format == TEXFILE_RGBA))
        out->x = out->y = 0;

    img_ = img;
    W_ = placed ? pow2_round_up(static_cast<uint32_t>(right)) : img.width;
    H_ = placed ? pow2_round_up(static_cast<uint32_t>(bottom)) : img.height;
    left_ = placed ? img.origin_x : 0;
    top_ = placed ? img.origin_y : 0;
    w_ = (img.width + 3) & ~3u;  // rows are stored 4-aligned
    h_ = img.height;
    for (auto& plane : planes_)
        plane = texfile_plane_rows{};
    interleaved_ = nullptr;
    interleaved_size_ = 0;
    palette_.clear();
    if (img.storage == TEXFILE_INTERLEAVED) {
        interleaved_ = plane_of(data, size, rec, img, 0, interleaved_size_);
        if (img.format == TEXFILE_PALETTED) {
            palette_.assign(data + pal_at, data + pal_at + img.palette_size);
            // Not converted: the palette and the index bytes go in raw.
            file_io.message_box("cg;pal256", "TEST");
        }
        return true;
    }
    if (img.storage != TEXFILE_PLANAR)
        return true;
    auto index = [&](uint32_t id, texfile_plane_rows& rows, uint32_t ih) {
        const int i = plane_index(img, id);
        uint32_t n = 0;
        const uint8_t* plane = i >= 0 ? plane_of(data, size, rec, img, i, n) : nullptr;
        if (plane)
            rows = texfile_plane_index(plane, n, ih);
    };
    switch (img.format) {
    case TEXFILE_RGBA:
        index(TEXFILE_PLANE_ALPHA, planes_[3], h_);
        [[fallthrough]];
    case TEXFILE_RGB:
        index(TEXFILE_PLANE_BLUE, planes_[0], h_);
        index(TEXFILE_PLANE_GREEN, planes_[1], h_);
        index(TEXFILE_PLANE_RED, planes_[2], h_);
        break;
    case TEXFILE_PALETTED: {
        // An entry with alpha 0 is all zero.
        palette_.assign(1024, 0);
        std::memcpy(palette_.data(), data + pal_at, std::min<uint32_t>(img.palette_size, 1024));
        for (size_t e = 0; e < 1024; e += 4)
            if (palette_[e + 3] == 0)
                std::memset(&palette_[e], 0, 4);
        uint32_t n = 0;
        if (const uint8_t* plane = plane_of(data, size, rec, img, 0, n))
            planes_[0] = texfile_plane_index(plane, n, h_);
        break;
    }
    default: break;
    }
    return true;
}

void texfile_picture::rows(uint32_t y0, uint32_t count, uint8_t* out) const
{
    // A picture without a column has no byte to write.
    if (W_ == 0 || count == 0)
        return;
    const uint64_t W = W_;
    std::memset(out, 0, static_cast<size_t>(W) * count * 4);
    const uint64_t y1 = std::min<uint64_t>(static_cast<uint64_t>(y0) + count, H_);
    if (img_.storage == TEXFILE_INTERLEAVED) {
        if (img_.format == TEXFILE_RGB) {
            for (uint64_t py = std::max(y0, top_); py < y1 && py - top_ < h_; ++py)
                for (uint64_t px = left_; px < W && px - left_ < w_; ++px) {
                    const uint64_t at = ((py - top_) * w_ + (px - left_)) * 3;
                    uint8_t* d = out + ((py - y0) * W + px) * 4;
                    for (int c = 0; c < 3; ++c)
                        d[c] = interleaved_ && at + c < interleaved_size_ ? interleaved_[at + c] : 0;
                    d[3] = 255;
                }
        } else if (img_.format == TEXFILE_PALETTED) {
            // The palette's bytes, then the index bytes, as one run over the canvas.
            const uint64_t from = static_cast<uint64_t>(y0) * W * 4, to = y1 * W * 4;
            const uint64_t pal = palette_.size(), all = pal + (interleaved_ ? interleaved_size_ : 0);
            for (uint64_t o = from; o < to && o < all; ++o)
                out[o - from] = o < pal ? palette_[o] : interleaved_[o - pal];
        }
        return;
    }
    if (img_.storage != TEXFILE_PLANAR || y1 <= y0)
        return;
    switch (img_.format) {
    case TEXFILE_RGB:
    case TEXFILE_RGBA: {
        // Each plane's row into a row of its own, then the four woven into
        // pixels: far fewer stores than a plane at a time into every fourth
        // byte. An opaque picture's alpha is 255 over its rows.
        if (left_ >= W_ || w_ == 0)
            break;
        const uint32_t room = std::min(w_, W_ - left_);
        const bool alpha = img_.format == TEXFILE_RGBA;
        band_.resize(static_cast<size_t>(room) * 4);
        uint8_t* plane_rows[4];
        for (int c = 0; c < 4; ++c)
            plane_rows[c] = band_.data() + static_cast<size_t>(room) * c;
        if (!alpha)
            std::memset(plane_rows[3], 255, room);
        for (uint64_t cy = std::max(y0, top_); cy < y1 && cy - top_ < h_; ++cy) {
            const auto y = static_cast<uint32_t>(cy - top_);
            for (int c = 0; c < (alpha ? 4 : 3); ++c) {
                std::memset(plane_rows[c], 0, room);
                if (y < planes_[c].rows)
                    plane_row(planes_[c], y, plane_rows[c], 1, w_, room);
            }
            interleave4(plane_rows[0], plane_rows[1], plane_rows[2], plane_rows[3], room,
                        out + ((cy - y0) * W + left_) * 4);
        }
        break;
    }
    case TEXFILE_PALETTED: {
        // The index plane's rows of the band on a w x h canvas, then each
        // pixel takes its palette entry.
        const uint32_t band = static_cast<uint32_t>(std::min<uint64_t>(y1, h_) - std::min<uint64_t>(y0, h_));
        index_.assign(static_cast<size_t>(w_) * band, 0);
        if (band)
            texfile_plane_band(index_.data(), 1, 0, planes_[0], w_, h_, w_, 0, 0, y0, band);
        for (uint32_t y = 0; y < band; ++y)
            for (uint32_t x = 0; x < std::min(w_, W_); ++x)
                std::memcpy(out + (static_cast<uint64_t>(y) * W + x) * 4,
                            &palette_[4 * index_[static_cast<size_t>(y) * w_ + x]], 4);
        break;
    }
    default: break;
    }
}

bool texfile_picture::whole(std::string& why) const
{
    // The header first: a storage, a format or a size the rows cannot
    // decode leaves the picture blank without a word.
    if (img_.storage != TEXFILE_INTERLEAVED && img_.storage != TEXFILE_PLANAR) {
        why = text_of("%s: storage %u is neither interleaved (0) nor planar (1)", what_.c_str(), img_.storage);
        return false;
    }
    if (img_.format != TEXFILE_PALETTED && img_.format != TEXFILE_RGB && img_.format != TEXFILE_RGBA) {
        why = text_of("%s: format %u is none of paletted (2), colour (4) and colour with alpha (5)", what_.c_str(),
                      img_.format);
        return false;
    }
    if (img_.width == 0 || img_.height == 0) {
        why = text_of("%s: a picture of %ux%u has no pixel", what_.c_str(), img_.width, img_.height);
        return false;
    }
    if (img_.storage == TEXFILE_INTERLEAVED) {
        // Only opaque colour is converted from interleaved bytes, three a
        // pixel over the 4-aligned rows.
        if (img_.format != TEXFILE_RGB) {
            why = text_of("%s: format %u is not converted from interleaved storage", what_.c_str(), img_.format);
            return false;
        }
        const uint64_t need = static_cast<uint64_t>(w_) * h_ * 3;
        if (!interleaved_ || interleaved_size_ < need) {
            why = text_of("%s: interleaved pixels of %u bytes, fewer than the %llu of a %ux%u picture", what_.c_str(),
                          interleaved_ ? interleaved_size_ : 0, static_cast<unsigned long long>(need), img_.width,
                          img_.height);
            return false;
        }
        return true;
    }
    // The planes the rows read, each decoding every row of the image.
    const int count = img_.storage != TEXFILE_PLANAR ? 0
                      : img_.format == TEXFILE_PALETTED ? 1
                      : img_.format == TEXFILE_RGBA     ? 4
                      : img_.format == TEXFILE_RGB      ? 3
                                                        : 0;
    for (int i = 0; i < count; ++i) {
        const texfile_plane_rows& p = planes_[i];
        if (p.result != 1 || p.rows < h_) {
            why = text_of("%s: plane %d decodes %u of its %u rows", what_.c_str(), i, p.rows, h_);
            return false;
        }
        // A raw row holds the picture's width: fewer bytes a row is a plane
        // whose compression word was lost (a zeroed word reads as raw).
        if (!p.rle && p.row_bytes < img_.width) {
            why = text_of("%s: plane %d is stored raw with %u bytes a row, fewer than the picture's width of %u",
                          what_.c_str(), i, p.row_bytes, img_.width);
            return false;
        }
    }
    return true;
}

void texfile_report(const std::string& error)
{
    std::fprintf(stderr, "%s\n", error.c_str());
    LogTxtPrintf("%s\n", error.c_str());
}

void texfile_say_unless_whole(const texfile_picture& picture)
{
    std::string why;
    if (picture.whole(why))
        return;
    // Each damage said once a run (a screen loads its pictures again and
    // again), and no more than a few hundred of them kept.
    static std::set<std::string> said;
    if (said.size() < 256 && said.insert(why).second)
        texfile_report("a picture is damaged and is drawn as far as it decodes: " + why);
}

uint8_t* texfile_to_tga(const void* data, uint32_t size, texfile_place* out, const char* source)
{
    texfile_picture picture;
    if (!picture.open(data, size, out, source)) {
        texfile_report(picture.error());
        return nullptr;
    }
    texfile_say_unless_whole(picture);
    const uint32_t W = picture.width(), H = picture.height();
    auto* tga = static_cast<uint8_t*>(mem_tag_alloc(tga_block_size(W, H), "tga"));
    if (!tga)
        return nullptr;
    std::memset(tga, 0, TGA_HEADER_SIZE);
    tga[2] = 2;  // uncompressed true colour
    store_u16le(tga + 12, static_cast<uint16_t>(W));
    store_u16le(tga + 14, static_cast<uint16_t>(H));
    tga[16] = 32;
    tga[17] = 0x20;  // rows top to bottom
    picture.rows(0, H, tga + TGA_HEADER_SIZE);
    uint8_t* footer = tga + TGA_HEADER_SIZE + 4 * W * H;
    std::memset(footer, 0, TGA_EXTRA_SIZE - TGA_HEADER_SIZE);
    std::memcpy(footer + 8, "TRUEVISION-TARGA", 16);
    return tga;
}
