// Comparing a region of a headless run's screenshot (or any saved picture)
// with its golden picture in tests/FOLDER/golden (tests/menus/golden unless
// told). TAV_UPDATE_GOLDEN=1 writes the region as the new
// golden picture instead (review it before committing). A region may differ
// in at most one pixel in 200 (a channel off by more than 8).
#pragma once

#include "frame_golden.h"
#include "test_paths.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <string>

// A picture (a whole frame or a region of one) against tests/FOLDER/golden/NAME.
inline void run_golden_check_image(const image_rgba& got, const char* name, const char* folder = "menus")
{
    const std::string path = std::string(TAV_SOURCE_DIR) + "/tests/" + folder + "/golden/" + name;
    golden_check(path, got, {8, got.rgba.size() / 4 / 200, std::string("got_") + name, ""});
}

inline void run_golden_check(const std::string& shot_path, const char* name, int x0, int y0, int w, int h,
                             const char* folder = "menus")
{
    image_rgba image;
    std::string error;
    ASSERT_TRUE(png_read(shot_path, image, error)) << shot_path << ": " << error;
    ASSERT_TRUE(x0 >= 0 && y0 >= 0 && uint32_t(x0 + w) <= image.w && uint32_t(y0 + h) <= image.h)
        << shot_path << ": the region lies outside the " << image.w << " x " << image.h << " picture";
    run_golden_check_image(image_region(image, x0, y0, w, h), name, folder);
}
