// The engine scenes' frames against their reviewed golden pictures
// (tests/engine/golden/SCENE.png), within 2 per channel. A mismatch leaves
// the frame as SCENE_got.png in the build folder; TAV_UPDATE_GOLDEN=1 writes
// the frame as the new golden picture instead (review it before committing).
#pragma once

#include "test_paths.h"
#include "d3d9_shim.h"
#include "platform/game3d.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The last presented frame of the device, as opaque RGBA.
inline image_rgba scene_front_image()
{
    std::vector<uint32_t> argb;
    UINT w = 0, h = 0;
    EXPECT_TRUE(shim::d3d9::ReadFrontImage(g_pDevice, argb, w, h));
    image_rgba img;
    img.w = w;
    img.h = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        img.rgba[i * 4 + 0] = uint8_t(argb[i] >> 16);
        img.rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
        img.rgba[i * 4 + 2] = uint8_t(argb[i]);
        img.rgba[i * 4 + 3] = 0xFF;
    }
    return img;
}

inline void scene_match_golden(const char* scene)
{
    const std::string golden = std::string(TAV_SOURCE_DIR) + "/tests/engine/golden/" + scene + ".png";
    const image_rgba got = scene_front_image();
    std::string error;
    if (const char* update = std::getenv("TAV_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(png_write(golden, got, error)) << error;
        GTEST_SKIP() << "golden picture written: " << golden;
    }
    image_rgba want;
    ASSERT_TRUE(png_read(golden, want, error)) << error;
    ASSERT_EQ(want.w, got.w);
    ASSERT_EQ(want.h, got.h);
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(got.rgba[i + c]) - int(want.rgba[i + c]));
            worst = std::max(worst, d);
            off += d > 2;
        }
    const std::string out = std::string(TAV_BINARY_DIR) + "/" + scene + "_got.png";
    if (off > 0)
        png_write(out, got, error);
    EXPECT_EQ(off, 0u) << "channels off by more than 2 (worst " << worst << "); see " << out;
}
