// Texture slots: the two pools handed out round robin, releases, render
// target sizes and the CPU images.
#include "app/tex.h"

#include "app/draw_link.h"
#include "app/mem_tag.h"
#include "draw_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
class TexTest : public ::testing::Test {
protected:
    draw_record* rec = nullptr;
    void SetUp() override
    {
        rec = &draw_recorder_install();
        tex_clear_all();
    }
    void TearDown() override
    {
        tex_free_all();
        draw_recorder_uninstall();
    }
    static uint8_t* px(tex_slot* s, int x, int y) { return tga_pixels(s->tga) + (y * tga_width(s->tga) + x) * 4; }
};
}  // namespace

TEST_F(TexTest, ImagePoolIsHandedOutRoundRobinWithoutSlotZero)
{
    std::vector<tex_slot*> taken;
    for (int i = 0; i < 1855; ++i) {
        tex_slot* s = tex_new(TEX_KIND_IMAGE);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->index, uint32_t(i + 1));
        EXPECT_STREQ(s->name, "create");
        taken.push_back(s);
    }
    EXPECT_EQ(tex_new(TEX_KIND_IMAGE), nullptr);
    EXPECT_EQ(tex_use_count, 1855);
    tex_free(taken[99]);
    tex_free(taken[9]);
    // The search continues from the last slot handed out and wraps to 1.
    EXPECT_EQ(tex_new(TEX_KIND_IMAGE)->index, 10u);
    EXPECT_EQ(tex_new(TEX_KIND_IMAGE)->index, 100u);
    EXPECT_EQ(tex_new(TEX_KIND_IMAGE), nullptr);
}

TEST_F(TexTest, RenderTargetPoolLiesAboveTheImages)
{
    for (int i = 0; i < 191; ++i) {
        tex_slot* s = rtex_make(8, 8, "text");
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->index, uint32_t(1857 + i));
        EXPECT_EQ(s->rtex, 1);
    }
    EXPECT_EQ(rtex_make(8, 8, "text"), nullptr);
    EXPECT_NE(tex_new(TEX_KIND_IMAGE), nullptr);
}

TEST_F(TexTest, RenderTargetSidesArePowersOfTwoAndSquareOnlyWhereTheDeviceAsks)
{
    struct size_case {
        int w, h;
        bool square_only;
        uint32_t made_w, made_h;
    };
    // A text target keeps its shape: 2048 x 256 is 2 MB, its square 16 MB.
    const size_case cases[] = {
        {2048, 256, false, 2048, 256}, {100, 300, false, 128, 512}, {300, 40, false, 512, 64},
        {1024, 576, false, 1024, 1024}, {16, 16, false, 16, 16},     {2048, 256, true, 2048, 2048},
        {100, 300, true, 512, 512},     {300, 40, true, 512, 512},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.square_only ? " square only" : ""));
        draw_link.square_textures_only = c.square_only ? +[]() { return true; } : +[]() { return false; };
        tex_slot* made = rtex_make(c.w, c.h, "rt");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->width, c.made_w);
        EXPECT_EQ(made->height, c.made_h);
        EXPECT_EQ(draw_link.texture_width(made->texture), int(c.made_w));
        EXPECT_EQ(draw_link.texture_height(made->texture), int(c.made_h));
        tex_slot* resized = rtex_make(8, 8, "rt");
        tex_make_size(resized, c.w, c.h);
        EXPECT_EQ(resized->width, c.made_w);
        EXPECT_EQ(resized->height, c.made_h);
        tex_free(made);
        tex_free(resized);
    }
}

TEST_F(TexTest, FreeIgnoresNullAndFreeSlotsAndReleasesTheTexture)
{
    tex_slot* s = rtex_make(100, 300, "rt");
    EXPECT_EQ(rec->live_textures, 1);
    const int used = tex_use_count;
    tex_free(nullptr);
    tex_free(s);
    EXPECT_EQ(tex_use_count, used - 1);
    EXPECT_EQ(rec->live_textures, 0);
    tex_free(s);
    EXPECT_EQ(tex_use_count, used - 1);
}

TEST_F(TexTest, KeptRenderTargetsGoClearedToTheNextTargetOfTheirSizeWithinTheBudget)
{
    tex_targets_keep(true);
    tex_slot* a = rtex_make(1024, 512, "r_setu");
    tex_slot* b = rtex_make(200, 200, "com_ss");
    tex_slot* other = rtex_make(16, 16, "rt");
    tex_make_size(other, 64, 64);  // no longer the target it was made with
    CTexture* const a_tex = a->texture;
    CTexture* const b_tex = b->texture;
    tex_free(a);
    tex_free(b);
    tex_free(other);
    EXPECT_EQ(rec->live_textures, 2);
    // The same sizes take the kept ones, cleared; another size is made anew.
    rec->calls.clear();
    tex_slot* b2 = rtex_make(256, 256, "com_ss");
    EXPECT_EQ(b2->texture, b_tex);
    EXPECT_EQ(rec->calls, std::vector<std::string>{"clear 256x256 0"});
    tex_slot* c = rtex_make(512, 512, "rt");
    EXPECT_NE(c->texture, a_tex);
    EXPECT_EQ(rec->live_textures, 3);
    tex_free(b2);
    tex_free(c);
    tex_targets_keep(false);
    tex_targets_keep(true);
    // 8 MB at most: four 1024 x 512 targets (2 MB each) are kept, the
    // fifth is released.
    std::vector<tex_slot*> big;
    for (int i = 0; i < 5; ++i)
        big.push_back(rtex_make(1024, 512, "r_setu"));
    EXPECT_EQ(rec->live_textures, 5);
    for (tex_slot* s : big)
        tex_free(s);
    EXPECT_EQ(rec->live_textures, 4);
    // Turning it off releases them; after that a freed target goes at once.
    tex_targets_keep(false);
    EXPECT_EQ(rec->live_textures, 0);
    tex_free(rtex_make(1024, 512, "r_setu"));
    EXPECT_EQ(rec->live_textures, 0);
}

// Targets asked for ahead are made one a frame (none in a busy frame) and
// taken, cleared, by the rtex_make of their size; sizes are rounded as
// rtex_make rounds them, and what does not fit the kept targets' 8 MB is
// not made.
TEST_F(TexTest, RenderTargetsAskedForAheadAreMadeOneAFrameAndTakenCleared)
{
    rtex_ahead(512, 200);  // made 512 x 256
    rtex_ahead(100, 100);  // made 128 x 128
    EXPECT_FALSE(rtex_ahead_step(true));
    EXPECT_EQ(rec->live_textures, 0);
    EXPECT_TRUE(rtex_ahead_step());
    EXPECT_EQ(rec->live_textures, 1);
    EXPECT_TRUE(rtex_ahead_step());
    EXPECT_FALSE(rtex_ahead_step());
    EXPECT_EQ(rec->live_textures, 2);
    rec->calls.clear();
    tex_slot* a = rtex_make(512, 256, "w_cv_waza");
    tex_slot* b = rtex_make(128, 128, "rt");
    EXPECT_EQ(rec->live_textures, 2) << "both taken, none made";
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"clear 512x256 0", "clear 128x128 0"}));
    tex_free(a);
    tex_free(b);
    EXPECT_EQ(rec->live_textures, 0) << "not kept: no screen keeps its targets";
    // Five 1024 x 512 targets: four fit the 8 MB.
    for (int i = 0; i < 5; ++i)
        rtex_ahead(1024, 512);
    int made = 0;
    for (int i = 0; i < 5; ++i)
        made += rtex_ahead_step() ? 1 : 0;
    EXPECT_EQ(made, 4);
    EXPECT_EQ(rec->live_textures, 4);
    tex_targets_keep(false);  // lets go of them
    EXPECT_EQ(rec->live_textures, 0);
}

TEST_F(TexTest, MakeSizeReplacesTheTexture)
{
    tex_slot* s = rtex_make(16, 16, "rt");
    tex_make_size(s, 300, 40);
    EXPECT_STREQ(s->name, "make_size");
    EXPECT_EQ(s->width, 512u);
    EXPECT_EQ(s->height, 64u);
    EXPECT_EQ(rec->live_textures, 1);
}

TEST_F(TexTest, CpuImageCreateUploadAndSize)
{
    tex_slot* s = tga_create(20, 10);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "tga32");
    EXPECT_EQ(s->texture, nullptr);
    EXPECT_EQ(tga_size(s->tga), 46u + 20 * 10 * 4);
    EXPECT_EQ(std::memcmp(s->tga + 18 + 800 + 8, "TRUEVISION-TARGA", 16), 0);
    bool tagged = false;
    for (int i = 0; i < MEM_TAG_MAX; ++i)
        if (mem_tag_at(i)->used && mem_tag_at(i)->block == s->tga)
            tagged = std::strcmp(mem_tag_at(i)->tag, "tga_create") == 0;
    EXPECT_TRUE(tagged);
    tga_upload(s);
    EXPECT_NE(s->texture, nullptr);
    EXPECT_EQ(s->width, 20u);
    tga_upload(s);  // a second upload replaces the texture
    EXPECT_EQ(rec->live_textures, 1);

    uint8_t hdr[18] = {};
    const struct {
        uint8_t bpp;
        uint32_t size;
    } depths[] = {{8, 46 + 6}, {24, 46 + 18}, {32, 46 + 24}, {16, 46}};
    hdr[12] = 3;
    hdr[14] = 2;
    for (const auto& d : depths) {
        hdr[16] = d.bpp;
        EXPECT_EQ(tga_size(hdr), d.size) << int(d.bpp);
    }
}

TEST_F(TexTest, CopyRectClipsToBothImages)
{
    tex_slot* src = tga_create(8, 8);
    tex_slot* dst = tga_create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::memset(px(src, x, y), y * 8 + x + 1, 4);
    // Destination partly outside on the right and the top.
    tga_copy_rect(src, dst, 5, -2, 0, 0, 6, 6);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 5 && y < 4;
            const int expect = inside ? (y + 2) * 8 + (x - 5) + 1 : 0;
            EXPECT_EQ(px(dst, x, y)[0], expect) << x << "," << y;
        }
    tga_copy_rect(src, nullptr, 0, 0, 0, 0, 8, 8);
    tex_slot* plain = rtex_make(8, 8, "no cpu image");
    tga_copy_rect(src, plain, 0, 0, 0, 0, 8, 8);
}

TEST_F(TexTest, AlphaClearZeroesTransparentPixelsOnly)
{
    tex_slot* s = tga_create(2, 1);
    const uint8_t a[4] = {9, 9, 9, 0}, b[4] = {9, 9, 9, 1};
    std::memcpy(px(s, 0, 0), a, 4);
    std::memcpy(px(s, 1, 0), b, 4);
    tga_alpha_clr(s);
    EXPECT_EQ(px(s, 0, 0)[0], 0);
    EXPECT_EQ(px(s, 1, 0)[0], 9);
}
