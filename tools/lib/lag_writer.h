// Writer of LAG picture archives.
#pragma once

#include "tools/lib/tool_io.h"

#include <string>
#include <vector>

struct lag_item {
    std::string name;  // at most 15 characters
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 1;  // 0 to 7; 4 to 7 are written LZSS-coded
    bytes_t pixels;       // width x height pixels in the layout of format & 3
};

// A LAG file of the items in order. False with a message for a name longer
// than 15 characters, a format above 7 or pixels that do not match the size.
bool lag_write(const std::vector<lag_item>& items, bytes_t& out, std::string& error);
// B, G, R, A bytes converted to a LAG pixel format (the engine's conversion).
bytes_t lag_pixels_from_bgra(const bytes_t& bgra, uint32_t width, uint32_t height, uint32_t format);
