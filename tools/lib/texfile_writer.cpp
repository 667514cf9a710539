// CLS_TEXFILE writer: "CLS_TEXFILE", the record pointer at 0x14, the record
// at 0x20, then the planes, each a big-endian compression word 1, one
// big-endian byte count per row and the coded rows.
#include "tools/lib/texfile_writer.h"

#include "app/texfile.h"

#include <cstring>

bytes_t texfile_rle_row(const uint8_t* row, size_t n)
{
    bytes_t out;
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // Literals up to the next run of two or more, at most 129.
        size_t start = i;
        size_t len = 0;
        while (i < n && len < 129 && !(i + 1 < n && row[i + 1] == row[i])) {
            ++i;
            ++len;
        }
        if (len == 0) {  // a lone byte before a run
            ++i;
            len = 1;
        }
        out.push_back(static_cast<uint8_t>(len - 1));
        out.insert(out.end(), row + start, row + start + len);
    }
    return out;
}

// One plane: a count per row, then the coded rows. row(y, line) puts row y's
// w bytes in line.
template <class Row>
static bytes_t rle_plane(uint32_t w, uint32_t h, Row row)
{
    bytes_t counts, rows;
    put_u8(counts, 0);
    put_u8(counts, TEXFILE_RLE);
    std::vector<uint8_t> line(w);
    for (uint32_t y = 0; y < h; ++y) {
        row(y, line.data());
        bytes_t coded = texfile_rle_row(line.data(), w);
        put_u8(counts, static_cast<uint8_t>(coded.size() >> 8));
        put_u8(counts, static_cast<uint8_t>(coded.size()));
        rows.insert(rows.end(), coded.begin(), coded.end());
    }
    counts.insert(counts.end(), rows.begin(), rows.end());
    return counts;
}

static void assemble(texfile_image& img, const std::vector<bytes_t>& planes, const bytes_t& palette,
                     bytes_t& out)
{
    constexpr uint32_t kRecordAt = 0x20;
    uint32_t at = sizeof(texfile_image);
    for (size_t i = 0; i < planes.size(); ++i) {
        img.plane_offset[i] = at;
        img.plane_size[i] = static_cast<uint32_t>(planes[i].size());
        at += img.plane_size[i];
    }
    if (!palette.empty()) {
        img.palette_offset = at;
        img.palette_size = static_cast<uint32_t>(palette.size());
    }
    out.clear();
    put_text(out, "CLS_TEXFILE", TEXFILE_RECORD_PTR);
    put_u32(out, 0x18);
    put_u32(out, kRecordAt);
    put_u32(out, 0);
    put_bytes(out, &img, sizeof img);
    for (const bytes_t& p : planes)
        out.insert(out.end(), p.begin(), p.end());
    out.insert(out.end(), palette.begin(), palette.end());
}

bool texfile_write(const image_rgba& image, uint32_t ox, uint32_t oy, bool alpha, bytes_t& out,
                   std::string& error)
{
    if (image.w == 0 || image.h == 0 || image.rgba.size() != static_cast<size_t>(image.w) * image.h * 4) {
        error = "empty picture or pixel data that does not match its size";
        return false;
    }
    // Rows are stored 4-aligned; the record keeps the picture's own width.
    const uint32_t w = (image.w + 3) & ~3u;
    if (static_cast<uint64_t>(image.w) + ox > TEXFILE_MAX_SIDE ||
        static_cast<uint64_t>(image.h) + oy > TEXFILE_MAX_SIDE) {
        error = "picture of " + std::to_string(image.w) + "x" + std::to_string(image.h) + " at (" +
                std::to_string(ox) + ", " + std::to_string(oy) + ") exceeds the " + std::to_string(TEXFILE_MAX_SIDE) +
                "x" + std::to_string(TEXFILE_MAX_SIDE) + " canvas";
        return false;
    }
    texfile_image img{};
    img.kind = 1;
    img.width = image.w;
    img.height = image.h;
    img.origin_x = ox;
    img.origin_y = oy;
    img.storage = TEXFILE_PLANAR;
    img.format = alpha ? TEXFILE_RGBA : TEXFILE_RGB;
    const uint32_t ids[4] = {TEXFILE_PLANE_RED, TEXFILE_PLANE_GREEN, TEXFILE_PLANE_BLUE, TEXFILE_PLANE_ALPHA};
    std::vector<bytes_t> planes;
    for (int c = 0; c < (alpha ? 4 : 3); ++c) {
        img.plane_id[c] = ids[c];
        // Each row of the plane is made from the picture as it is coded
        // (a whole plane per channel made every picture cost four more
        // blocks of its size); the columns past the picture's width are 0.
        planes.push_back(rle_plane(w, image.h, [&](uint32_t y, uint8_t* line) {
            const uint8_t* px = image.rgba.data() + static_cast<size_t>(y) * image.w * 4 + c;
            for (uint32_t x = 0; x < image.w; ++x)
                line[x] = px[static_cast<size_t>(x) * 4];
            std::memset(line + image.w, 0, w - image.w);
        }));
    }
    if (!alpha)
        img.plane_id[3] = TEXFILE_PLANE_ALPHA;  // unused, size 0
    assemble(img, planes, {}, out);
    return true;
}

bool texfile_write_paletted(uint32_t w, uint32_t h, const std::vector<uint8_t>& index,
                            const std::vector<uint8_t>& palette_bgra, bytes_t& out, std::string& error)
{
    if (w == 0 || h == 0 || w % 4 || index.size() != static_cast<size_t>(w) * h || palette_bgra.size() != 1024 ||
        w > TEXFILE_MAX_SIDE || h > TEXFILE_MAX_SIDE) {
        error = "paletted picture needs a width that is a multiple of 4, w x h indices and 256 entries";
        return false;
    }
    texfile_image img{};
    img.kind = 1;
    img.width = w;
    img.height = h;
    img.storage = TEXFILE_PLANAR;
    img.format = TEXFILE_PALETTED;
    assemble(img,
             {rle_plane(w, h,
                        [&](uint32_t y, uint8_t* line) { std::memcpy(line, index.data() + static_cast<size_t>(y) * w, w); })},
             palette_bgra, out);
    return true;
}
