// Shim-internal: image file codecs of the D3DX stand-in. Pictures are
// 0xAARRGGBB words, top row first.
#pragma once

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
bool EncodePng(const Picture& pic, std::vector<uint8_t>& out);
bool EncodeBmp(const Picture& pic, std::vector<uint8_t>& out);

}  // namespace shim::d3dx
