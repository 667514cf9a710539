// Shim-internal: image file codecs of the D3DX stand-in. Pictures are
// 0xAARRGGBB words, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d3dx9tex.h"

namespace shim::d3dx {

struct Picture {
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;  // the file's own pixel format, as D3DX reports it
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
    std::vector<uint32_t> argb;
};

// Reads the header only (infoOnly) or the whole picture. False with a reason
// for anything that is not a complete image of a kind we read.
bool DecodePicture(const uint8_t* data, size_t size, bool infoOnly, Picture& out, std::string& error);
// The rows of a file whose pixels are already 0xAARRGGBB words (an
// uncompressed 32-bit TGA stored left to right), read where they lie: top is
// the shown top row, step the bytes to the next shown row. True, with the
// header's information in info (no pixels), only for such a file whose pixel
// data is all there.
struct PictureRows {
    const uint8_t* top = nullptr;
    ptrdiff_t step = 0;
};
bool PictureRowsInPlace(const uint8_t* data, size_t size, Picture& info, PictureRows& rows);

bool EncodePng(const Picture& pic, std::vector<uint8_t>& out);
bool EncodeBmp(const Picture& pic, std::vector<uint8_t>& out);

}  // namespace shim::d3dx
