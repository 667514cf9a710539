// Comparing a region of a headless run's screenshot (or any saved picture)
// with its golden picture in tests/FOLDER/golden (tests/menus/golden unless
// told). TAV_UPDATE_GOLDEN=1 writes the region as the new
// golden picture instead (review it before committing). A region may differ
// in at most one pixel in 200 (a channel off by more than 8).
#pragma once

#include "test_paths.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

inline void run_golden_check(const std::string& shot_path, const char* name, int x0, int y0, int w, int h,
                             const char* folder = "menus")
{
    image_rgba image;
    std::string error;
    ASSERT_TRUE(png_read(shot_path, image, error)) << shot_path << ": " << error;
    ASSERT_TRUE(x0 >= 0 && y0 >= 0 && uint32_t(x0 + w) <= image.w && uint32_t(y0 + h) <= image.h)
        << shot_path << ": the region lies outside the " << image.w << " x " << image.h << " picture";
    image_rgba got;
    got.w = uint32_t(w);
    got.h = uint32_t(h);
    got.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                got.rgba[(size_t(y) * w + x) * 4 + c] =
                    c == 3 ? 255 : image.rgba[(size_t(y0 + y) * image.w + (x0 + x)) * 4 + c];
    const std::string path = std::string(TAV_SOURCE_DIR) + "/tests/" + folder + "/golden/" + name;
    if (const char* update = std::getenv("TAV_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(png_write(path, got, error)) << error;
        return;
    }
    image_rgba want;
    ASSERT_TRUE(png_read(path, want, error)) << error;
    ASSERT_EQ(want.w, got.w);
    ASSERT_EQ(want.h, got.h);
    size_t off = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(got.rgba[i + c]) - int(want.rgba[i + c])));
        off += d > 8;
    }
    if (off > got.rgba.size() / 4 / 200) {
        png_write(std::string(TAV_BINARY_DIR) + "/got_" + name, got, error);
        FAIL() << name << ": " << off << " pixels differ; the region is in " << TAV_BINARY_DIR << "/got_" << name;
    }
}
