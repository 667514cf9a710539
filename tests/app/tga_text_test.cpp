// Text drawn into an in-memory TGA: it marks pixels inside the measured
// width only, and clips at the image's edges.
#include "app/tga_text.h"

#include "app/tex.h"

#include <gtest/gtest.h>

TEST(TgaText, DrawsInsideTheMeasuredWidthAndClipsAtTheEdges)
{
    tex_clear_all();
    const int w = tga_text_width("CID_LOGO", 24);
    EXPECT_GT(w, 24 * 4);
    tex_slot* s = tga_create(256, 32);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tga_text_draw(s->tga, 10, 2, "CID_LOGO", 24, 0xffffffff), w);
    int lit = 0, outside = 0;
    const uint8_t* p = tga_pixels(s->tga);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x)
            if (p[(y * 256 + x) * 4 + 3]) {
                ++lit;
                if (x < 10 || x >= 10 + w + 2)
                    ++outside;
            }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(outside, 0);
    // Far outside the image: nothing is written, nothing breaks.
    tga_text_draw(s->tga, 250, -20, "\x83\x65\x83\x58\x83\x67", 40, 0xff00ff00);
    tga_text_draw(s->tga, -500, 500, "x", 40, 0xff00ff00);
    tex_free_all();
}
