// A drawn frame against its reviewed golden picture: the device's last
// presented frame read back as opaque RGBA, a region cut out of a picture,
// and the comparison. TAV_UPDATE_GOLDEN=1 writes the picture as the new
// golden one instead (review it before committing it).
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
inline image_rgba front_image()
{
    std::vector<uint32_t> argb;
    UINT w = 0, h = 0;
    EXPECT_TRUE(shim::d3d9::ReadFrontImage(g_pDevice, argb, w, h));
    image_rgba img;
    img.w = w;
    img.h = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < argb.size() && i < size_t(w) * h; ++i) {
        img.rgba[i * 4 + 0] = uint8_t(argb[i] >> 16);
        img.rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
        img.rgba[i * 4 + 2] = uint8_t(argb[i]);
        img.rgba[i * 4 + 3] = 0xFF;
    }
    return img;
}

// The w x h region of `image` at x0, y0, made opaque; the caller checks that
// it lies inside.
inline image_rgba image_region(const image_rgba& image, int x0, int y0, int w, int h)
{
    image_rgba out;
    out.w = uint32_t(w);
    out.h = uint32_t(h);
    out.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                out.rgba[(size_t(y) * w + x) * 4 + c] =
                    c == 3 ? 255 : image.rgba[(size_t(y0 + y) * image.w + (x0 + x)) * 4 + c];
    return out;
}

// What a golden comparison allows and where a mismatch is left.
struct golden_rule {
    int channel = 2;    // a pixel is off when a channel differs by more
    size_t pixels = 0;  // how many pixels may be off
    // The build folder's names for the frame and (when set) a picture with
    // the off pixels in red over the frame darkened.
    std::string got_name;
    std::string diff_name;
};

// Compares `got` with the golden picture at `golden`; a mismatch fails and
// leaves the frame (and the difference picture) in the build folder. With
// TAV_UPDATE_GOLDEN=1 `got` is written as the golden picture and the test
// marked skipped.
inline void golden_check(const std::string& golden, const image_rgba& got, const golden_rule& rule)
{
    std::string error;
    if (const char* update = std::getenv("TAV_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(png_write(golden, got, error)) << error;
        GTEST_SKIP() << "golden picture written: " << golden;
    }
    image_rgba want;
    ASSERT_TRUE(png_read(golden, want, error)) << golden << ": " << error;
    ASSERT_EQ(want.w, got.w) << golden;
    ASSERT_EQ(want.h, got.h) << golden;
    image_rgba diff = got;
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(got.rgba[i + c]) - int(want.rgba[i + c])));
        worst = std::max(worst, d);
        const bool bad = d > rule.channel;
        off += bad;
        for (int c = 0; c < 3; ++c)
            diff.rgba[i + c] = bad ? (c == 0 ? 0xFF : 0) : uint8_t(got.rgba[i + c] / 4);
    }
    if (off <= rule.pixels)
        return;
    const std::string out = std::string(TAV_BINARY_DIR) + "/" + rule.got_name;
    png_write(out, got, error);
    std::string also;
    if (!rule.diff_name.empty()) {
        png_write(std::string(TAV_BINARY_DIR) + "/" + rule.diff_name, diff, error);
        also = " and " + rule.diff_name;
    }
    FAIL() << golden << ": " << off << " pixels off by more than " << rule.channel << " (at most " << rule.pixels
           << " allowed, worst " << worst << "); see " << out << also;
}

// The name of a back-end parameter in a test's name.
inline std::string backend_test_name(const ::testing::TestParamInfo<shim::d3d9::Backend>& info)
{
    return info.param == shim::d3d9::Backend::Null ? "Memory" : "OpenGL";
}
