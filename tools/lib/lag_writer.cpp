// LAG writer: "LAG\0", four unread bytes, then each entry's 32-byte header
// and its data.
#include "tools/lib/lag_writer.h"

#include "engine/lag_loader.h"
#include "tools/lib/pack_writer.h"

#include <cstring>

bytes_t lag_pixels_from_bgra(const bytes_t& bgra, uint32_t width, uint32_t height, uint32_t format)
{
    // Indexed by the low two bits, so formats 4 to 7 share the pixel sizes of 0 to 3: format 5
    // gives 5 & 3 = 1, 4 bytes a pixel, and a 4 x 2 picture takes 32 bytes. The LZSS coding is
    // left to lag_write.
    static const uint32_t bpp[4] = {2, 4, 8, 16};
    bytes_t out(static_cast<size_t>(width) * height * bpp[format & 3]);
    CLagLoader loader;
    loader.ConvertPixels(width, height, LAG_FORMAT_BGRA8, bgra.data(), format & 3, out.data());
    return out;
}

bool lag_write(const std::vector<lag_item>& items, bytes_t& out, std::string& error)
{
    static const uint32_t bpp[4] = {2, 4, 8, 16};
    // A refused item returns with the entries before it already in `out`, so the bytes count only
    // when the result is true.
    out.clear();
    put_bytes(out, "LAG\0", 4);
    put_u32(out, 0);
    for (const lag_item& it : items) {
        if (it.name.empty() || it.name.size() > 15) {
            error = "entry name \"" + it.name + "\" is empty or longer than 15 characters";
            return false;
        }
        if (it.format > 7 || it.pixels.size() != static_cast<uint64_t>(it.width) * it.height * bpp[it.format & 3]) {
            error = "entry " + it.name + ": format above 7 or pixels that do not match its size";
            return false;
        }
        bytes_t data = it.format >= 4 ? lzss_encode_stream(it.pixels.data(), it.pixels.size()) : it.pixels;
        // Zeroed first, so the name bytes after the copied characters are NULs.
        LagEntryHeader head{};
        std::memcpy(head.name, it.name.data(), it.name.size());
        head.width = it.width;
        head.height = it.height;
        head.format = it.format;
        // The size as stored: for formats 4 to 7 that is the coded length, not the pixel size.
        head.dataSize = static_cast<uint32_t>(data.size());
        put_bytes(out, &head, sizeof head);
        out.insert(out.end(), data.begin(), data.end());
    }
    return true;
}
