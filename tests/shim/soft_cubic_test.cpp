// The bicubic stretch's arithmetic on the CPU: Catmull-Rom's weights in
// whole numbers, the axes it takes, and its rows: each pixel the filter's
// exact value (the sum over the 4 x 4 texels, rounded to the nearest level)
// in both builds, dimmed as the blend does, read through the held texels
// band by band as the device reads them.
#include "d3d9/soft_cubic.h"

#include "d3d9/soft_compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sd = shim::d3d9;
namespace soft = shim::d3d9::soft;

namespace {

// Catmull-Rom's weights in whole numbers are the effect's formula at every
// place p / q the CPU takes, and add up to their denominator.
TEST(SoftCubic, TheWholeWeightsAreTheFiltersAtEveryPlace)
{
    for (int32_t q = 1; q <= 10; ++q)
        for (int32_t p = 1; p < q; ++p) {
            int32_t w[4];
            soft::CubicWeights(p, q, w);
            const double t = double(p) / q, t2 = t * t, t3 = t2 * t, d = 2.0 * q * q * q;
            const double want[4] = {-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                                    0.5 * t3 - 0.5 * t2};
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(w[j] / d, want[j], 1e-12) << p << "/" << q << " tap " << j;
            EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 2 * q * q * q) << p << "/" << q;
        }
}

// An axis is taken only where every place is a small fraction past a texel
// centre, and reads its four texels addressed as the sampler does.
TEST(SoftCubic, AnAxisIsTakenOnlyAtSmallFractionsClearOfTheCentres)
{
    const struct {
        const char* what;
        double start, step;
        long texels;
        bool wrap, taken;
        int32_t denominator;
        int32_t firstTexels[4];
    } cases[] = {
        {"two thirds of a texel a pixel", -0.5, 2.0 / 3.0, 2048, true, true, 432, {2046, 2047, 0, 1}},
        {"the same clamped", -0.5, 2.0 / 3.0, 2048, false, true, 432, {0, 0, 0, 1}},
        {"half a texel a pixel", -0.25, 0.5, 1024, false, true, 128, {0, 0, 0, 1}},
        {"a place on a texel centre", 0.0, 2.0 / 3.0, 2048, false, false, 0, {}},
        {"1280 texels over 1680 pixels", -0.5, 1280.0 / 1680.0, 2048, false, false, 0, {}},
        {"1280 texels over 1366 pixels", -0.5, 1280.0 / 1366.0, 2048, false, false, 0, {}},
    };
    for (const auto& c : cases) {
        soft::CubicAxis axis;
        EXPECT_EQ(soft::CubicAxisFor(0, 1920, c.start, c.step, c.texels, c.wrap, axis), c.taken) << c.what;
        if (!c.taken)
            continue;
        EXPECT_EQ(axis.denominator, c.denominator) << c.what;
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(axis.texel[size_t(j)], c.firstTexels[j]) << c.what << " tap " << j;
    }
}

// Each pixel worked out alone: the sixteen texels times their weights,
// rounded to the nearest level, a half up, held to 0..255; dimmed as the
// blend does.
uint32_t direct_pixel(const soft::CubicAxis& xs, const soft::CubicAxis& ys, long x, long y,
                      const std::vector<uint32_t>& src, long srcW, const soft::StretchWrite& write)
{
    const int64_t whole = int64_t(xs.denominator) * ys.denominator;
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        int64_t sum = 0;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const size_t cx = size_t(x - xs.from) * 4 + size_t(i), cy = size_t(y - ys.from) * 4 + size_t(j);
                const uint32_t texel = src[size_t(ys.texel[cy]) * size_t(srcW) + size_t(xs.texel[cx])];
                sum += int64_t(xs.weight[cx]) * ys.weight[cy] * int64_t(texel >> (8 * c) & 0xFF);
            }
        int64_t level = sum < 0 ? 0 : (sum * 2 + whole) / (2 * whole);
        level = std::min<int64_t>(level, 255);
        if (write.dimmed)
            level = sd::BlendProduct(uint32_t(level), write.keep);
        out |= uint32_t(level) << (8 * c);
    }
    return out;
}

TEST(SoftCubic, EveryPixelIsTheFiltersValueInEveryBuild)
{
    constexpr long kSrcW = 256, kSrcH = 128;
    std::vector<uint32_t> src(size_t(kSrcW) * kSrcH);
    uint32_t seed = 90;
    for (uint32_t& v : src) {
        seed = seed * 1103515245u + 12345u;
        v = seed ^ (seed >> 15);
    }
    // Flat runs and steps too, where the sums land on half levels and
    // overshoot the ends.
    for (long y = 40; y < 60; ++y)
        for (long x = 0; x < kSrcW; ++x)
            src[size_t(y * kSrcW + x)] = x % 16 < 8 ? 0xFF000000u : 0xFFFFFFFFu;
    // The columns between the edges are mixed phase by phase (every
    // period-th column alike); the edges' clamped or wrapped taps and a box
    // too narrow to repeat are fetched tap by tap. The working rows are kept
    // from case to case, so boxes as wide on the same weights follow each
    // other.
    const struct {
        const char* what;
        double across, down;  // texels a pixel
        bool wrap;
        long x0, x1;         // the columns drawn
        double start = -0.5;  // the first pixel's place on both axes
    } cases[] = {
        {"two thirds (1920 x 1080)", 2.0 / 3.0, 2.0 / 3.0, true, 1, 298},
        {"four fifths (1600 x 900)", 0.8, 0.8, false, 1, 298},
        {"two thirds across, three fifths down", 2.0 / 3.0, 0.6, false, 1, 298},
        {"a half (2560 x 1440)", 0.5, 0.5, true, 0, 300, -0.25},
        {"two thirds, a box of four columns", 2.0 / 3.0, 2.0 / 3.0, false, 150, 154},
        {"two thirds from the left edge, wrapped", 2.0 / 3.0, 2.0 / 3.0, true, 0, 90},
        {"the same three columns on (the same weights, no texel wrapped)", 2.0 / 3.0, 2.0 / 3.0, true, 3, 93},
        {"two thirds, a box reaching the right edge", 2.0 / 3.0, 2.0 / 3.0, true, 211, 300},
    };
    const long w = 300, h = 160;
    // Kept from case to case, as the device keeps them from draw to draw.
    soft::CubicScratch sa, sb;
    for (const auto& c : cases)
        for (const int keep : {255, 150, 0}) {
            SCOPED_TRACE(std::string(c.what) + (keep == 255 ? "" : ", dimmed"));
            soft::CubicAxis xs, ys;
            ASSERT_TRUE(soft::CubicAxisFor(0, w, c.start, c.across, kSrcW, c.wrap, xs));
            ASSERT_TRUE(soft::CubicAxisFor(0, h, c.start, c.down, kSrcH, c.wrap, ys));
            soft::StretchWrite write;
            write.dimmed = keep != 255;
            write.keep = uint8_t(keep);
            // Read as the device reads: the held columns and, band by band,
            // the held rows, side by side.
            std::vector<std::array<int32_t, 2>> columnRuns, rowRuns;
            soft::CubicAxis heldX, heldY;
            const long x0 = c.x0, x1 = c.x1;
            soft::CubicHeld(xs, x0, x1, columnRuns, heldX);
            size_t heldW = 0;
            for (const auto& r : columnRuns)
                heldW += size_t(r[1] - r[0] + 1);
            std::vector<uint32_t> a(size_t(w) * h, 0), b(size_t(w) * h, 1), held;
            for (long y = 0; y < h; y += 37) {
                const long y1 = std::min(y + 37, h);
                soft::CubicHeld(ys, y, y1, rowRuns, heldY);
                held.clear();
                for (const auto& rows : rowRuns)
                    for (int32_t r = rows[0]; r <= rows[1]; ++r)
                        for (const auto& columns : columnRuns)
                            for (int32_t k = columns[0]; k <= columns[1]; ++k)
                                held.push_back(src[size_t(r) * kSrcW + size_t(k)]);
                soft::CubicRows(heldX, heldY, x0, x1, y, y1, held.data(), heldW, 0, 0,
                                a.data() + size_t(y) * w + size_t(x0), size_t(w), uint8_t(keep), sa);
                soft::CubicRowsAnyProcessor(heldX, heldY, x0, x1, y, y1, held.data(), heldW, 0, 0,
                                            b.data() + size_t(y) * w + size_t(x0), size_t(w), uint8_t(keep), sb);
            }
            size_t wrong = 0, differ = 0;
            for (long y = 0; y < h; ++y)
                for (long x = x0; x < x1; ++x) {
                    const size_t i = size_t(y) * size_t(w) + size_t(x);
                    wrong += a[i] != direct_pixel(xs, ys, x, y, src, kSrcW, write);
                    differ += a[i] != b[i];
                }
            EXPECT_EQ(wrong, 0u);
            EXPECT_EQ(differ, 0u);
        }
}

}  // namespace
