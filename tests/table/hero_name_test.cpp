// The hero's name written into a name sheet's cell: the words inside the
// cell's rim replaced by the typed name on the cell's ground, nothing
// outside the cell touched.
#include "app/mem_tag.h"
#include "app/tex.h"
#include "app/tga_text.h"
#include "table/hero_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Owns one 64 by 160 image; the destructor frees it with mem_tag_free, also when a failed ASSERT
// leaves the test early. A copy would free the same block twice.
struct sheet {
    uint8_t* tga = tga_alloc(64, 160);
    ~sheet() { mem_tag_free(tga); }
    // Four bytes a pixel, rows of 64, no bounds check: at(3, 2) is (2 * 64 + 3) * 4 = 524 bytes
    // in.
    uint8_t* at(int x, int y) { return tga_pixels(tga) + (size_t(y) * 64 + x) * 4; }
    // x1 and y1 are exclusive, so x + w and y + h can be passed as they are.
    void fill(int x0, int y0, int x1, int y1, uint32_t bgra)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                std::memcpy(at(x, y), &bgra, 4);
    }
    uint32_t px(int x, int y)
    {
        uint32_t v;
        std::memcpy(&v, at(x, y), 4);
        return v;
    }
};

// Four different values, so a pixel's word tells which fill it came from; whole words are
// compared, alpha included.
constexpr uint32_t kOutside = 0xff102030u, kRim = 0xffa0a0c0u, kGround = 0xe0203050u, kOld = 0xffffffffu;

}  // namespace

TEST(HeroName, TheTypedNameReplacesTheCellsWordsOnItsGround)
{
    struct tcase {
        const char* what;
        hero_name_cell cell;
        const char* name;
        bool inked;
    };
    const tcase cases[] = {
        {"across", {4, 8, 56, 22, false}, "ミカド", true},
        {"down", {20, 40, 24, 110, true}, "ミカドアキラ", true},
        {"an empty name leaves the ground", {4, 8, 56, 22, false}, "", false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        sheet s;
        ASSERT_NE(s.tga, nullptr);
        const hero_name_cell& k = c.cell;
        s.fill(0, 0, 64, 160, kOutside);
        // The ground goes over this fill one pixel further in, which leaves a rim one pixel wide:
        // in the first case the rim is at x 4 and 59, the ground from 5 to 58.
        s.fill(k.x, k.y, k.x + k.w, k.y + k.h, kRim);
        s.fill(k.x + 1, k.y + 1, k.x + k.w - 1, k.y + k.h - 1, kGround);
        // the default name's strokes, white, which must go
        s.fill(k.x + 3, k.y + 3, k.x + 6, k.y + k.h - 3, kOld);
        hero_name_cell_paint(s.tga, k, c.name);
        int ink = 0, kept_old = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 64; ++x) {
                // The strict bounds match the ground fill, so the rim counts as untouchable along
                // with the rest of the sheet.
                const bool inside = x > k.x && x < k.x + k.w - 1 && y > k.y && y < k.y + k.h - 1;
                const bool rim = !inside && x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h;
                const uint32_t v = s.px(x, y);
                if (!inside) {
                    ASSERT_EQ(v, rim ? kRim : kOutside) << x << "," << y;
                    continue;
                }
                // Any change from the ground counts, so old strokes left behind would raise the
                // ink too and fail the empty name.
                ink += v != kGround ? 1 : 0;
                kept_old += x >= k.x + 3 && x < k.x + 6 && v == kOld ? 1 : 0;
            }
        EXPECT_EQ(ink > 20, c.inked) << ink;
        // The old strokes of the first case were 3 by 16, 48 pixels; the new name's own white
        // pixels in those columns count here as well, hence a small allowance instead of zero.
        EXPECT_LT(kept_old, 3) << "the default name's strokes stay";
    }
}

TEST(HeroName, ANullImageOrNameOrACellOffTheImageDoesNothing)
{
    sheet s;
    s.fill(0, 0, 64, 160, kOutside);
    hero_name_cell_paint(nullptr, {0, 0, 20, 20, false}, "ミカド");
    hero_name_cell_paint(s.tga, {0, 0, 20, 20, false}, nullptr);
    hero_name_cell_paint(s.tga, {200, 300, 20, 20, false}, "ミカド");
    hero_name_cell_paint(s.tga, {-40, -40, 20, 20, true}, "ミカド");
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(s.px(x, y), kOutside);
    // a cell half off the image keeps to the image's part of it
    hero_name_cell_paint(s.tga, {-10, -10, 20, 20, false}, "ミ");
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 64; ++x)
            if (x >= 9 || y >= 9) {
                // The cell spans -10 to 9 and its last column and row are rim, so painting may
                // reach 8 at most. The calls before left the sheet plain, so it needs no refill.
                ASSERT_EQ(s.px(x, y), kOutside) << x << "," << y;
            }
}
