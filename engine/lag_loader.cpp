// LAG archives: entry search, LZSS and raw pictures, pixel format
// conversion, the in-memory DDS image and the dithered surface copies.
#include "engine/lag_loader.h"

#include "platform/engine_lock.h"
#include "platform/file_layer.h"
#include "platform/lzss.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Both tables hold eight different thresholds, each twice, and the second is the first doubled: 0
// to 7 for channels cut to 5 or 6 bits, 0 to 14 for channels cut to 4 bits.
const uint8_t DitherMatrix8[4][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}};
const uint8_t DitherMatrix16[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {2, 10, 0, 8}, {14, 6, 12, 4}};

static const char kCantLoad[] = "Can't Load LAG File";
static const char kNoMemory[] = "メモリ確保に失敗 空きメモリが不足している可能性があります";

// Surface formats the copies accept (Direct3D format numbers).
enum : uint32_t {
    kFmtA8R8G8B8 = 21,
    kFmtX8R8G8B8 = 22,
    kFmtR5G6B5 = 23,
    kFmtX1R5G5B5 = 24,
    kFmtA1R5G5B5 = 25,
    kFmtA4R4G4B4 = 26,
    kFmtX4R4G4B4 = 30,
};

// A LAG file to read from: a file object's range or a block in memory.
struct LagSource {
    // The position is kept here and not in the file, so read_entry can walk headers and skip data
    // the same way for both kinds of source.
    virtual ~LagSource() = default;
    virtual bool ok() const = 0;
    // Up to count bytes at the position, never past the end.
    virtual uint32_t read(void* buffer, uint32_t count) = 0;
    virtual uint32_t size() const = 0;
    uint32_t pos = 0;
    // Nothing is checked here; a position at or past the end shows up as a read of 0 bytes.
    void seek(uint32_t p) { pos = p; }
};

namespace {

// Owns the opened file object and closes it when destroyed, so it must not be copied: two copies
// would close the same object. A failed open leaves file null, which ok() reports.
struct FileSource : LagSource {
    FileObject* file;
    explicit FileSource(const char* path) : file(OpenFileObject(path)) {}
    ~FileSource() override { CloseFileObject(file); }
    bool ok() const override { return file != nullptr; }
    uint32_t size() const override { return file ? file->size : 0; }
    uint32_t read(void* buffer, uint32_t count) override
    {
        if (!file || pos >= file->size)
            return 0;
        // Positions count from file->base, so position 0 is the start of the object's range even
        // when that range lies inside a larger file. Any answer other than the wanted offset
        // counts as a failed read.
        if (SetFilePointer(file->file, static_cast<LONG>(file->base + pos), nullptr, FILE_BEGIN) != file->base + pos)
            return 0;
        uint32_t got = ReadFileObject(file, count, buffer);
        pos += got;
        return got;
    }
};

// Borrows the caller's block, which must outlive this object. Positions are 32-bit, so a block too
// long for them gets length 0 and the lookup fails, instead of working with a cut length.
struct MemorySource : LagSource {
    const uint8_t* data;
    uint32_t length;
    MemorySource(const void* d, size_t n)
        : data(static_cast<const uint8_t*>(d)), length(n > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(n))
    {
    }
    bool ok() const override { return data != nullptr; }
    uint32_t size() const override { return length; }
    uint32_t read(void* buffer, uint32_t count) override
    {
        if (pos >= length)
            return 0;
        // The test above guarantees pos < length, so the subtraction cannot wrap.
        uint32_t n = std::min(count, length - pos);
        std::memcpy(buffer, data + pos, n);
        pos += n;
        return n;
    }
};

// Bytes outside A-Z, including those above 127, pass unchanged whatever the locale.
uint8_t lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

// The stored name (up to 16 bytes, maybe without terminator) equals the
// wanted one, letter case of A-Z ignored.
bool name_matches(const char (&stored)[16], const char* wanted)
{
    // After the loop i is the stored length, at most 16, and the wanted name must end there too.
    // Stored "FACE" matches "face" but not "face1", and a wanted name longer than 16 bytes matches
    // nothing.
    size_t i = 0;
    for (; i < 16 && stored[i]; ++i)
        if (!wanted[i] || lower(static_cast<uint8_t>(stored[i])) != lower(static_cast<uint8_t>(wanted[i])))
            return false;
    return wanted[i] == '\0';
}

void* heap_alloc(size_t size)
{
    EngineLockGuard lock;
    // The zero fill matters: picture data that ends early leaves the remaining pixels zero instead
    // of random. Size 0 asks for one byte, so that null means a failed allocation.
    return std::calloc(size ? size : 1, 1);
}

void heap_free(void* block)
{
    EngineLockGuard lock;
    std::free(block);
}

// Finds the entry and, with pixels, decodes it; the decoded size or 0.
uint32_t read_entry(CLagLoader& loader, LagSource& src, const char* name, uint32_t* width, uint32_t* height,
                    uint8_t** pixels, uint32_t* format)
{
    if (!src.ok() || !name || std::strlen(name) >= MAX_PATH)
        return 0;
    src.seek(0);
    // The file starts with "lag" in any letter case and a zero byte; the other four of the eight
    // bytes are read past but not tested.
    uint8_t magic[8];
    if (src.read(magic, 8) != 8 || lower(magic[0]) != 'l' || lower(magic[1]) != 'a' || lower(magic[2]) != 'g' ||
        magic[3] != 0)
        return 0;
    LagEntryHeader head;
    for (;;) {
        // Clearing first makes the fields missing from a header cut off by the end of the file
        // read as zero. Each turn consumes at least one byte or returns, so the search ends even
        // in a damaged file.
        std::memset(&head, 0, sizeof head);
        if (src.read(&head, sizeof head) == 0)
            return 0;
        if (name_matches(head.name, name))
            break;
        // Skip the data when it lies inside the file; else the next header
        // is read from the bytes right after this one.
        if (head.dataSize <= src.size() - src.pos)
            src.seek(src.pos + head.dataSize);
    }
    if (width)
        *width = head.width;
    if (height)
        *height = head.height;
    if (format)
        *format = head.format;
    // The size comes from the header alone. Without a pixel block the function stops here, which
    // is how LoadFrom learns how much to allocate before it calls again to decode.
    uint32_t decoded = loader.GetImageSize(head.width, head.height, head.format);
    if (!pixels || !*pixels || decoded == 0)
        return decoded;
    // The header's size is cut to what the file still holds, so a false one cannot make the
    // temporary block larger than the file.
    uint32_t avail = std::min(head.dataSize, src.size() - src.pos);
    if (loader.IsCompressed(head.format)) {
        auto* temp = static_cast<uint8_t*>(heap_alloc(avail));
        if (!temp)
            return 0;
        uint32_t got = src.read(temp, avail);
        loader.DecodeLzss(temp, got, pixels, decoded);
        heap_free(temp);
    } else {
        src.read(*pixels, std::min(avail, decoded));  // a short entry leaves zeros
    }
    return decoded;
}

// Channel values of one pixel: integers for formats 0 to 2, floats for 3.
struct Channels {
    uint32_t i[4];  // B, G, R, A
    float f[4];
};

// Formats 4 to 7 are the compressed forms of 0 to 3, so the low two bits give the pixel layout.
// The channels come out in the order B, G, R, A.
Channels read_pixel(uint32_t fmt, const uint8_t* p)
{
    Channels c{};
    switch (fmt & 3) {
    case 0: {
        // Blue sits in the top four bits and alpha in the lowest: 0x1234 gives B 1, G 2, R 3, A 4.
        uint16_t w = load_u16le(p);
        c.i[3] = w & 15;
        c.i[2] = (w >> 4) & 15;
        c.i[1] = (w >> 8) & 15;
        c.i[0] = (w >> 12) & 15;
        break;
    }
    case 1:
        for (int k = 0; k < 4; ++k)
            c.i[k] = p[k];
        break;
    case 2:
        for (int k = 0; k < 4; ++k)
            c.i[k] = load_u16le(p + 2 * k);
        break;
    default:
        for (int k = 0; k < 4; ++k)
            std::memcpy(&c.f[k], p + 4 * k, 4);
        break;
    }
    return c;
}

// Float to integer, truncated, keeping the low bits (no undefined
// conversion for values out of range or not numbers).
uint32_t float_channel(float v, float scale, uint32_t mask)
{
    // Values wrap and are not clamped: 1.5 to 8 bits is 382.5, cut to 382, and the mask keeps 126.
    double x = static_cast<double>(v) * scale;
    if (!std::isfinite(x))
        return 0;
    x = std::trunc(x);
    // Beyond this range the cast to int64_t would be undefined.
    if (x > 9.0e18 || x < -9.0e18)
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(x)) & mask;
}

// The result is the return value for integer targets and out_f for floats; write_pixel picks the
// one that fits its format.
uint32_t convert_channel(uint32_t from, uint32_t to, uint32_t iv, float fv, float& out_f)
{
    static const uint32_t kMax[3] = {15, 255, 65535};
    if (from == 3) {
        if (to == 3) {
            out_f = fv;
            return 0;
        }
        return float_channel(fv, static_cast<float>(kMax[to]), kMax[to]);
    }
    if (to == 3) {
        // These are 1/15, 1/255 and 1/65535, so a full integer channel becomes about 1.0.
        static const float kScale[3] = {0.06666667f, 0.003921569f, 1.5259022e-5f};
        out_f = static_cast<float>(iv) * kScale[from];
        return 0;
    }
    if (from == to)
        return iv;
    // Scaling by the two maxima keeps 0 at 0 and full at full, and the division cuts: 4-bit 8
    // becomes 8 * 255 / 15 = 136, and 16-bit 32768 becomes 127 in 8 bits.
    return static_cast<uint32_t>(static_cast<uint64_t>(iv) * kMax[to] / kMax[from]);
}

void write_pixel(uint32_t fmt, uint8_t* p, const uint32_t i[4], const float f[4])
{
    switch (fmt & 3) {
    case 0:
        store_u16le(p, static_cast<uint16_t>((i[3] & 15) | (i[2] & 15) << 4 | (i[1] & 15) << 8 | (i[0] & 15) << 12));
        break;
    case 1:
        for (int k = 0; k < 4; ++k)
            p[k] = static_cast<uint8_t>(i[k]);
        break;
    case 2:
        for (int k = 0; k < 4; ++k)
            store_u16le(p + 2 * k, static_cast<uint16_t>(i[k]));
        break;
    default:
        for (int k = 0; k < 4; ++k)
            std::memcpy(p + 4 * k, &f[k], 4);
        break;
    }
}

constexpr uint32_t kBytesPerPixel[4] = {2, 4, 8, 16};

}  // namespace

CLagLoader::CLagLoader() = default;

CLagLoader::~CLagLoader() { Free(); }

// Scaling first leaves room for the threshold: 255 becomes 248, and 248 + 7 is 255, so the sum
// still fits 8 bits. Value 100 becomes 97 to 104, which >> 3 turns into 12 or 13 depending on the
// pixel's place.
uint32_t CLagLoader::Dither8(uint32_t value, uint32_t x, uint32_t y)
{
    return ((value * 249) >> 8) + DitherMatrix8[y & 3][x & 3];
}

uint32_t CLagLoader::Dither16(uint32_t value, uint32_t x, uint32_t y)
{
    // As in Dither8, with room for thresholds up to 14: 255 becomes 241, at most 255 after the
    // sum. Value 100 becomes 94 to 108, so >> 4 gives 5 or 6.
    return ((value * 242) >> 8) + DitherMatrix16[y & 3][x & 3];
}

// Converts pixels that are already unpacked; formats 4 to 7 are accepted but treated as their
// plain forms. Both blocks must hold w * h pixels of their format, without row padding.
void CLagLoader::ConvertPixels(uint32_t w, uint32_t h, uint32_t srcFormat, const void* src, uint32_t dstFormat,
                               void* dst)
{
    if (srcFormat > 7 || dstFormat > 7 || w < 1 || h < 1 || !src || !dst)
        return;
    const uint32_t from = srcFormat & 3, to = dstFormat & 3;
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    const uint64_t count = static_cast<uint64_t>(w) * h;
    if (from == to) {
        // Equal layouts need no conversion, and memmove allows the blocks to overlap. The loop
        // below does not: a wider target would overwrite source pixels not yet read.
        std::memmove(d, s, count * kBytesPerPixel[from]);
        return;
    }
    for (uint64_t n = 0; n < count; ++n) {
        Channels c = read_pixel(from, s + n * kBytesPerPixel[from]);
        uint32_t oi[4];
        float of[4] = {};
        for (int k = 0; k < 4; ++k)
            oi[k] = convert_channel(from, to, c.i[k], c.f[k], of[k]);
        write_pixel(to, d + n * kBytesPerPixel[to], oi, of);
    }
}

uint32_t CLagLoader::GetImageSize(uint32_t w, uint32_t h, uint32_t format)
{
    if (format > 7)
        return 0;
    const uint64_t pixels = static_cast<uint64_t>(w) * h;
    // Compressed formats count at their unpacked size: 640x480 in format 5 is 307200 * 4 = 1228800
    // bytes. The pixel count is tested as well because with huge sides this product could wrap and
    // look small.
    const uint64_t size = pixels * kBytesPerPixel[format & 3];
    // Larger than any picture this engine draws: unreadable, so that a
    // hostile header cannot ask for gigabytes.
    if (pixels > LAG_MAX_PIXELS || size > LAG_MAX_DECODED)
        return 0;
    return static_cast<uint32_t>(size);
}

bool CLagLoader::IsCompressed(uint32_t format) { return format >= 4 && format <= 7; }

// True means there was a block to write to, not that the stream was complete. The output must hold
// decodedSize bytes.
bool CLagLoader::DecodeLzss(const uint8_t* stream, uint32_t streamSize, uint8_t** output, uint32_t decodedSize)
{
    if (!output || !*output)
        return false;
    // A stream that ends early leaves the rest of the zero-filled block.
    lzss_decode_stream(stream, streamSize, *output, decodedSize);
    return true;
}

// With pixels null, or pointing to null, this reports the entry's size and format without
// decoding. Otherwise the block must hold the decoded size, and be zeroed by the caller if a short
// entry is to end in zeros.
uint32_t CLagLoader::ReadEntry(const char* path, const char* name, uint32_t* w, uint32_t* h, uint8_t** pixels,
                               uint32_t* format)
{
    FileSource src(path);
    return read_entry(*this, src, name, w, h, pixels, format);
}

// Answers null on success and an error text on failure. The 0 means no limit beyond the one in
// GetImageSize.
const char* CLagLoader::Load(const char* path, const char* name)
{
    FileSource src(path);
    return LoadFrom(src, name, 0);
}

const char* CLagLoader::LoadFromMemory(const void* data, size_t size, const char* name, uint32_t maxDecoded)
{
    MemorySource src(data, size);
    return LoadFrom(src, name, maxDecoded);
}

const char* CLagLoader::LoadFrom(LagSource& src, const char* name, uint32_t maxDecoded)
{
    // One buffer serves every loader, so a returned text lasts until the next failure; callers
    // that keep it must copy it, as lag_decode does.
    static char error[256];
    auto fail = [&](const char* text) {
        std::snprintf(error, sizeof error, "%s", text);
        return error;
    };
    if (!name || std::strlen(name) >= MAX_PATH)
        return fail(kCantLoad);
    char lower_name[MAX_PATH] = {};
    for (size_t i = 0; name[i]; ++i)
        lower_name[i] = static_cast<char>(lower(static_cast<uint8_t>(name[i])));
    uint32_t w = 0, h = 0, format = 0;
    uint32_t decoded = read_entry(*this, src, lower_name, &w, &h, nullptr, &format);
    // maxDecoded is compared with the size in the entry's own format, not with the 32-bit result:
    // a 16-bit picture counts 2 bytes per pixel here though it takes 4 in the buffer.
    if (decoded == 0 || (maxDecoded && decoded > maxDecoded))
        return fail(kCantLoad);
    auto* pixels = static_cast<uint8_t*>(heap_alloc(decoded));
    if (!pixels)
        return fail(kNoMemory);
    // The second pass searches again from the start of the file. It answers 0 when its temporary
    // block cannot be allocated, which lands here as a mismatch.
    if (read_entry(*this, src, lower_name, &w, &h, &pixels, &format) != decoded) {
        heap_free(pixels);
        return fail(kCantLoad);
    }
    // The old picture is dropped only now, so a missing or unreadable entry leaves it loaded.
    Free();
    // This 32-bit product relies on LAG_MAX_PIXELS, tested in GetImageSize, being low enough that
    // it cannot wrap.
    const uint32_t size = LAG_DDS_HEADER_SIZE + w * h * 4;
    buffer = static_cast<uint8_t*>(heap_alloc(size));
    if (!buffer) {
        heap_free(pixels);
        return fail(kNoMemory);
    }
    ConvertPixels(w, h, format, pixels, LAG_FORMAT_BGRA8, buffer + LAG_DDS_HEADER_SIZE);
    uint8_t* d = buffer;
    std::memset(d, 0, LAG_DDS_HEADER_SIZE);
    std::memcpy(d, "DDS ", 4);
    store_u32le(d + 4, 124);
    store_u32le(d + 8, 0x1007);
    store_u32le(d + 12, h & 0xFFFF);
    store_u32le(d + 16, w & 0xFFFF);
    store_u32le(d + 76, 32);
    store_u32le(d + 80, 0x41);
    store_u32le(d + 88, 32);
    // The masks apply to a little-endian word, so red at 0x00FF0000 is the third byte of a pixel,
    // matching the B, G, R, A order that ConvertPixels wrote.
    store_u32le(d + 92, 0x00FF0000);
    store_u32le(d + 96, 0x0000FF00);
    store_u32le(d + 100, 0x000000FF);
    store_u32le(d + 104, 0xFF000000);
    width = w;
    height = h;
    // Rows are packed without padding: a width of 640 gives 2560 bytes.
    pitch = w * 4;
    heap_free(pixels);
    return nullptr;
}

void CLagLoader::Free()
{
    if (buffer)
        heap_free(buffer);
    // Clearing the pointer makes a second Free, or the destructor after it, do nothing. Width,
    // height and pitch keep their values, so the buffer is what tells whether a picture is loaded.
    buffer = nullptr;
}

// The pointer is to the DDS header, with the pixels LAG_DDS_HEADER_SIZE bytes further on. The
// loader keeps ownership, and the pointer dies with Free, a later load that replaces the picture,
// or the loader.
void CLagLoader::GetData(uint8_t** data, uint32_t* outPitch)
{
    if (data)
        *data = buffer;
    if (outPitch)
        *outPitch = pitch;
}

void CLagLoader::GetSize(uint32_t* w, uint32_t* h)
{
    if (w)
        *w = width;
    if (h)
        *h = height;
}

uint32_t CLagLoader::GetDataSize() { return height * width * 4 + LAG_DDS_HEADER_SIZE; }

uint8_t* CLagLoader::GetBuffer() { return buffer; }

// The source rectangle is checked with 64-bit sums, so a large srcX plus w cannot wrap and pass.
// The target is not checked: the caller must make sure that dstX + w and dstY + h fit the surface.
bool CLagLoader::CopyRectToSurface(uint32_t dstX, uint32_t dstY, uint32_t srcX, uint32_t srcY, uint32_t w,
                                   uint32_t h, void* bits, uint32_t dstPitch, uint32_t format)
{
    // The rectangle must lie inside the loaded picture.
    if (!buffer || !bits || static_cast<uint64_t>(srcX) + w > width || static_cast<uint64_t>(srcY) + h > height)
        return false;
    bool wide = format == kFmtA8R8G8B8 || format == kFmtX8R8G8B8;
    bool narrow = format == kFmtR5G6B5 || format == kFmtX1R5G5B5 || format == kFmtA1R5G5B5 ||
                  format == kFmtA4R4G4B4 || format == kFmtX4R4G4B4;
    if (!wide && !narrow)
        return false;
    // The pitch is rounded down to whole pixels, 4 or 2 bytes each: 2050 becomes 2048 for a 32-bit
    // surface and stays 2050 for a 16-bit one.
    uint32_t step = wide ? dstPitch & ~3u : dstPitch & ~1u;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* s = buffer + LAG_DDS_HEADER_SIZE + static_cast<size_t>(srcY + y) * pitch + srcX * 4;
        uint8_t* row = static_cast<uint8_t*>(bits) + static_cast<size_t>(dstY + y) * step;
        for (uint32_t x = 0; x < w; ++x, s += 4) {
            uint32_t b = s[0], g = s[1], r = s[2], a = s[3];
            if (wide) {
                // 32-bit targets get the pixel unchanged, with alpha written even where the format
                // ignores it.
                store_u32le(row + (static_cast<size_t>(dstX) + x) * 4, a << 24 | r << 16 | g << 8 | b);
                continue;
            }
            uint32_t v;
            if (format == kFmtR5G6B5) {
                // The pattern follows x and y within the rectangle, not on the surface, so it
                // starts anew at each copy's corner. Full red gives 248 to 255, hence 31 at every
                // place.
                v = (Dither8(r, x, y) >> 3) << 11 | (Dither8(g, x, y) >> 2) << 5 | (Dither8(b, x, y) >> 3);
            } else if (format == kFmtX1R5G5B5 || format == kFmtA1R5G5B5) {
                // Alpha has a single bit and is not dithered: 127 gives 0 and 128 gives 1.
                v = (a > 127 ? 1u : 0u) << 15 | (Dither8(r, x, y) >> 3) << 10 | (Dither8(g, x, y) >> 3) << 5 |
                    (Dither8(b, x, y) >> 3);
            } else {
                // Here alpha is dithered like the colours; 0 stays 0 and 255 stays 15 at every
                // place, so fully clear and fully solid areas show no pattern.
                v = (Dither16(a, x, y) >> 4) << 12 | (Dither16(r, x, y) >> 4) << 8 | (Dither16(g, x, y) >> 4) << 4 |
                    (Dither16(b, x, y) >> 4);
            }
            store_u16le(row + (static_cast<size_t>(dstX) + x) * 2, static_cast<uint16_t>(v));
        }
    }
    return true;
}

bool CLagLoader::CopyToSurface(void* bits, uint32_t dstPitch, uint32_t format)
{
    return CopyRectToSurface(0, 0, 0, 0, width, height, bits, dstPitch, format);
}

bool lag_decode(const void* data, size_t size, const char* name, std::vector<uint8_t>& bgra, uint32_t& w,
                uint32_t& h, std::string* error, uint32_t maxDecoded)
{
    CLagLoader loader;
    const char* err = loader.LoadFromMemory(data, size, name, maxDecoded);
    if (err) {
        // The text is copied because the loader's buffer is reused by the next failure. On this
        // path bgra, w and h keep what they held.
        if (error)
            *error = err;
        return false;
    }
    w = loader.width;
    h = loader.height;
    // Copies the pixels without the DDS header, since the loader frees its buffer on return.
    bgra.assign(loader.buffer + LAG_DDS_HEADER_SIZE, loader.buffer + LAG_DDS_HEADER_SIZE + static_cast<size_t>(w) * h * 4);
    return true;
}
