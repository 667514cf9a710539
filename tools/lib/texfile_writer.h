// Writer of the picture container "CLS_TEXFILE": planar, run-length coded
// planes; colour with or without alpha drawn at an origin, or paletted.
#pragma once

#include "tools/lib/image_io.h"
#include "tools/lib/tool_io.h"

#include <string>

// Format 5 (with alpha) or 4 (opaque) at (ox, oy). A width that is not a
// multiple of 4 is padded with transparent pixels on the right. False when
// the picture and its origin exceed 4096 pixels either way, or it is empty.
bool texfile_write(const image_rgba& image, uint32_t ox, uint32_t oy, bool alpha, bytes_t& out,
                   std::string& error);
// Format 2: w x h palette indices and 256 palette entries of B, G, R, A.
bool texfile_write_paletted(uint32_t w, uint32_t h, const std::vector<uint8_t>& index,
                            const std::vector<uint8_t>& palette_bgra, bytes_t& out, std::string& error);
// One row coded with the container's run-length scheme.
bytes_t texfile_rle_row(const uint8_t* row, size_t n);
