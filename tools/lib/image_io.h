// RGBA pictures for the writers: PNG files in and out (libpng).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct image_rgba {
    uint32_t w = 0;
    uint32_t h = 0;
    std::vector<uint8_t> rgba;  // w x h pixels R, G, B, A, top row first
};

bool png_read(const std::string& path, image_rgba& out, std::string& error);
bool png_write(const std::string& path, const image_rgba& image, std::string& error);
