// CLagLoader: finds a named picture in a LAG archive (entries one after
// another, no directory), decodes it (raw or LZSS, four pixel formats),
// converts it to 32-bit B, G, R, A pixels and wraps them in an in-memory DDS
// image that the texture code loads like an image file. Also converts
// between the four pixel formats and copies a loaded picture into a locked
// 16- or 32-bit surface with ordered dithering.
#pragma once

#include "platform/records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// LAG pixel formats (4 to 7: the same layouts, LZSS-coded).
enum LagFormat : uint32_t {
    LAG_FORMAT_A4R4G4B4 = 0,  // u16: alpha bits 0-3, red 4-7, green 8-11, blue 12-15
    LAG_FORMAT_BGRA8 = 1,     // bytes B, G, R, A
    LAG_FORMAT_BGRA16 = 2,    // u16 words B, G, R, A
    LAG_FORMAT_BGRA_FLOAT = 3,  // floats B, G, R, A, 0.0 to 1.0
    LAG_FORMAT_LZSS = 4,      // added to a format: the data is LZSS-coded
};

// One entry header of a LAG file.
struct LagEntryHeader {
    char name[16];  // zero-terminated, zero-padded
    uint32_t width;
    uint32_t height;
    uint32_t format;
    uint32_t dataSize;  // bytes of data after the header
};
TAV_RECORD(LagEntryHeader, 32);
TAV_OFFSET(LagEntryHeader, dataSize, 28);

constexpr uint32_t LAG_DDS_HEADER_SIZE = 128;
// The largest picture a loader accepts: 4096 x 4096 pixels, and at most the
// bytes of such a picture of 32-bit pixels once decoded (its DDS image adds
// the header to that).
constexpr uint64_t LAG_MAX_PIXELS = 4096ull * 4096ull;
constexpr uint64_t LAG_MAX_DECODED = LAG_MAX_PIXELS * 4;

extern const uint8_t DitherMatrix8[4][4];
extern const uint8_t DitherMatrix16[4][4];

class CLagLoader {
public:
    CLagLoader();
    virtual ~CLagLoader();
    CLagLoader(const CLagLoader&) = delete;
    CLagLoader& operator=(const CLagLoader&) = delete;

    virtual uint32_t Dither8(uint32_t value, uint32_t x, uint32_t y);
    virtual uint32_t Dither16(uint32_t value, uint32_t x, uint32_t y);
    virtual void ConvertPixels(uint32_t width, uint32_t height, uint32_t srcFormat, const void* src,
                               uint32_t dstFormat, void* dst);
    // Finds the entry; its decoded size, or 0. With pixels, the decoded
    // picture goes into *pixels (which holds the decoded size).
    virtual uint32_t ReadEntry(const char* path, const char* name, uint32_t* width, uint32_t* height,
                               uint8_t** pixels, uint32_t* format);
    virtual uint32_t GetImageSize(uint32_t width, uint32_t height, uint32_t format);
    virtual bool IsCompressed(uint32_t format);
    // Decodes streamSize bytes of headerless LZSS stream into *output.
    virtual bool DecodeLzss(const uint8_t* stream, uint32_t streamSize, uint8_t** output, uint32_t decodedSize);
    // Null on success, else a zero-terminated error text.
    virtual const char* Load(const char* path, const char* name);
    virtual void Free();
    virtual void GetData(uint8_t** data, uint32_t* pitch);
    virtual void GetSize(uint32_t* width, uint32_t* height);
    virtual uint32_t GetDataSize();
    virtual uint8_t* GetBuffer();
    virtual bool CopyRectToSurface(uint32_t dstX, uint32_t dstY, uint32_t srcX, uint32_t srcY, uint32_t width,
                                   uint32_t height, void* bits, uint32_t pitch, uint32_t format);
    virtual bool CopyToSurface(void* bits, uint32_t pitch, uint32_t format);

    // The same as Load for an archive already in memory; a picture whose
    // decoded size passes maxDecoded (when not 0) is refused too.
    const char* LoadFromMemory(const void* data, size_t size, const char* name, uint32_t maxDecoded = 0);

    uint8_t* buffer = nullptr;  // DDS header and 32-bit pixels, or null
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;

private:
    const char* LoadFrom(struct LagSource& source, const char* name, uint32_t maxDecoded);
};

// Decodes a picture of a LAG archive held in memory into width x height
// pixels of B, G, R, A bytes, rows top first. False (with the reason in
// error when given) when the archive or the entry cannot be read, or the
// picture's decoded size passes maxDecoded (when not 0).
bool lag_decode(const void* data, size_t size, const char* name, std::vector<uint8_t>& bgra, uint32_t& width,
                uint32_t& height, std::string* error = nullptr, uint32_t maxDecoded = 0);
