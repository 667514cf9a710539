// The sprite pool: allocation, the order of the draw pass, the geometry of
// one sprite (origin, scale, clipping) and the letterbox bars.
#include "app/spr.h"

#include "app/sys_file.h"
#include "app/tex.h"
#include "draw_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
class SprTest : public ::testing::Test {
protected:
    draw_record* rec = nullptr;
    void SetUp() override
    {
        rec = &draw_recorder_install();
        spr_clear_all();
        tex_clear_all();
        sys_file_defaults_fill(sys_file);
        sys_file.window_mode = 1;
        sys_file.screen_width = sys_file.visible_width = 1280;
        sys_file.screen_height = sys_file.visible_height = 720;
    }
    void TearDown() override
    {
        spr_free_all();
        tex_free_all();
        draw_recorder_uninstall();
    }
    // A visible sprite on a layer and priority whose x tells it apart.
    spr_entry* shown(int layer, int priority, int x)
    {
        spr_entry* s = spr_new();
        s->layer = layer;
        s->priority = priority;
        s->x = x;
        s->w = s->h = s->uw = s->vh = 8;
        s->visible = 1;
        return s;
    }
    std::vector<int> drawn_x() const
    {
        std::vector<int> xs;
        for (const sprite_draw& q : rec->quads)
            xs.push_back(int(q.x));
        return xs;
    }
};
}  // namespace

TEST_F(SprTest, NewSpriteDefaultsAndFullPool)
{
    spr_entry* s = spr_new();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->blend, 1u);
    EXPECT_EQ(s->scale_x, 100);
    EXPECT_EQ(s->scale_y, 100);
    EXPECT_EQ(s->colour.a, 255);
    EXPECT_EQ(s->colour.r, 255);
    EXPECT_EQ(s->filter, 0);
    EXPECT_EQ(spr_use_count, 1);
    for (int i = 1; i < SPR_MAX; ++i)
        ASSERT_NE(spr_new(), nullptr);
    EXPECT_EQ(spr_new(), nullptr);
    EXPECT_EQ(spr_use_count, SPR_MAX);
    spr_clear(s);
    spr_clear(s);  // a second give-back changes nothing
    EXPECT_EQ(spr_use_count, SPR_MAX - 1);
}

TEST_F(SprTest, NewSpritesTakeGroupTransformAndTag)
{
    spr_group_xf xf{};
    spr_group_cur = &xf;
    spr_name_on("TITLELONG");
    spr_entry* s = spr_new();
    EXPECT_EQ(s->draw_mode, SPR_MODE_GROUP);
    EXPECT_EQ(s->group, &xf);
    EXPECT_STREQ(s->tag, "TITLELO");
    spr_group_cur = nullptr;
}

TEST_F(SprTest, PassDrawsByLayerThenPriorityThenPoolPosition)
{
    shown(1, 0, 10);    // layer 1 comes after all of layer 0
    shown(0, 255, 20);
    shown(0, 3, 30);
    shown(0, 3, 40);    // same bucket: pool order
    spr_entry* hidden = shown(0, 0, 50);
    hidden->visible = 0;
    spr_draw_all();
    EXPECT_EQ(drawn_x(), (std::vector<int>{30, 40, 20, 10}));
}

TEST_F(SprTest, SameBucketFollowsPoolOrderNotCreationOrder)
{
    for (int i = 0; i < SPR_MAX; ++i)
        spr_new();
    spr_clear(&spr_pool[5]);
    spr_entry* first = spr_new();  // takes entry 5
    spr_clear(&spr_pool[3]);
    spr_entry* second = spr_new();  // wraps round to entry 3
    ASSERT_EQ(first->index, 5u);
    ASSERT_EQ(second->index, 3u);
    for (spr_entry* s : {first, second}) {
        s->visible = 1;
        s->layer = 2;
        s->priority = 7;
        s->w = s->h = 4;
    }
    first->x = 1;
    second->x = 2;
    spr_draw_all();
    EXPECT_EQ(drawn_x(), (std::vector<int>{2, 1}));
}

TEST_F(SprTest, LayerAndPriorityOutOfRangeStayInsideTheBuckets)
{
    spr_entry* first = shown(0, 0, 1);
    spr_entry* wild = shown(9, 300, 2);
    spr_entry* low = shown(-3, -40, 3);
    spr_draw_all();
    EXPECT_EQ(drawn_x(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(spr_bucket(7, 255), wild);
    EXPECT_EQ(spr_bucket(0, 0), first);
    EXPECT_EQ(first->next, low);
}

TEST_F(SprTest, SkipFramesAndReleasedTexturesDrawNothing)
{
    tex_slot* t = rtex_make(64, 64, "t");
    spr_entry* a = shown(0, 0, 1);
    spr_tex_set(a, t);
    shown(0, 1, 2);
    int called = 0;
    static int* counter;
    counter = &called;
    spr_entry* cb = shown(0, 2, 3);
    cb->draw_cb = [](spr_entry*) { ++*counter; };

    spr_skip_frames = 1;
    spr_draw_all();
    EXPECT_TRUE(rec->quads.empty());
    EXPECT_EQ(called, 0);

    tex_free(t);
    spr_draw_all();
    EXPECT_EQ(drawn_x(), (std::vector<int>{2}));  // the callback draws instead of the pass
    EXPECT_EQ(called, 1);
}

TEST_F(SprTest, TexFitCapsAt2046AndOriginMovesTheSprite)
{
    tex_slot* big = rtex_make(2048, 2048, "big");
    spr_entry* s = spr_new();
    spr_tex_set(s, big);
    spr_tex_fit(s);
    EXPECT_EQ(s->w, 2046);
    EXPECT_EQ(s->uw, 2046);
    EXPECT_EQ(s->vh, 2046);

    tex_slot* placed = rtex_make(64, 64, "placed");
    placed->ox = 10;
    placed->oy = 20;
    spr_prio_base = 100;
    spr_set(s, placed, 5, 6, 0, 0, 32, 32, 4);
    EXPECT_EQ(s->priority, 104);
    EXPECT_EQ(s->origin_on, 1);
    spr_prio_base = 0;
    spr_draw(s);
    ASSERT_EQ(rec->quads.size(), 1u);
    EXPECT_FLOAT_EQ(rec->quads[0].x, 15);
    EXPECT_FLOAT_EQ(rec->quads[0].y, 26);
}

TEST_F(SprTest, ScaleKeepsTheCentre)
{
    struct {
        int scale_x, scale_y;
        float x, y, w, h;
    } cases[] = {
        {100, 100, 10, 20, 100, 60},
        {50, 50, 35, 35, 50, 30},
        {200, 100, -40, 20, 200, 60},
        {33, 100, 43.5f, 20, 33, 60},  // q = 33: the left edge moves by (100 - 33) / 2
    };
    for (const auto& c : cases) {
        rec->quads.clear();
        spr_entry* s = spr_new();
        s->x = 10;
        s->y = 20;
        s->w = s->uw = 100;
        s->h = s->vh = 60;
        s->scale_x = c.scale_x;
        s->scale_y = c.scale_y;
        spr_draw(s);
        ASSERT_EQ(rec->quads.size(), 1u);
        const sprite_draw& q = rec->quads[0];
        EXPECT_FLOAT_EQ(q.x, c.x) << c.scale_x;
        EXPECT_FLOAT_EQ(q.y, c.y) << c.scale_y;
        EXPECT_FLOAT_EQ(q.w, c.w) << c.scale_x;
        EXPECT_FLOAT_EQ(q.h, c.h) << c.scale_y;
        EXPECT_FLOAT_EQ(q.uw, 100);
        spr_clear(s);
    }
}

TEST_F(SprTest, ClipCutsGeometryAndSourceInProportion)
{
    const spr_clip clip = {100, 50, 300, 150};
    struct {
        int x, y;
        bool drawn;
        float qx, qy, qw, qh, u, v, uw, vh;
    } cases[] = {
        // crosses the left edge: 10 of 100 pixels cut, 20 of 200 source pixels
        {90, 60, true, 100, 60, 90, 40, 20, 0, 180, 80},
        // crosses the right edge
        {250, 60, true, 250, 60, 50, 40, 0, 0, 100, 80},
        // crosses the top
        {150, 40, true, 150, 50, 100, 30, 0, 20, 200, 60},
        // wholly outside
        {-200, 60, false},
        {150, 200, false},
    };
    for (const auto& c : cases) {
        rec->quads.clear();
        spr_entry* s = spr_new();
        s->x = c.x;
        s->y = c.y;
        s->w = 100;
        s->h = 40;
        s->uw = 200;
        s->vh = 80;
        s->scale_x = 50;  // scale is not applied under a clip
        s->clip = &clip;
        spr_draw(s);
        if (!c.drawn) {
            EXPECT_TRUE(rec->quads.empty()) << c.x << "," << c.y;
        } else {
            ASSERT_EQ(rec->quads.size(), 1u) << c.x << "," << c.y;
            const sprite_draw& q = rec->quads[0];
            EXPECT_FLOAT_EQ(q.x, c.qx);
            EXPECT_FLOAT_EQ(q.y, c.qy);
            EXPECT_FLOAT_EQ(q.w, c.qw);
            EXPECT_FLOAT_EQ(q.h, c.qh);
            EXPECT_FLOAT_EQ(q.u, c.u);
            EXPECT_FLOAT_EQ(q.v, c.v);
            EXPECT_FLOAT_EQ(q.uw, c.uw);
            EXPECT_FLOAT_EQ(q.vh, c.vh);
        }
        spr_clear(s);
    }
}

TEST_F(SprTest, DrawModesColoursAndFog)
{
    tex_slot* t = rtex_make(16, 16, "t");
    spr_entry* s = spr_new();
    spr_set(s, t, 0, 0, 0, 0, 16, 16, 0);
    s->colour = {10, 20, 30, 40};
    s->corner_on = 1;
    s->corner_colour[2] = {1, 2, 3, 4};
    s->fog_on = 1;

    const struct {
        uint8_t mode;
        int draws;
        sprite_draw_kind kind;
    } modes[] = {{0, 1, SPRITE_DRAW_PLAIN}, {1, 1, SPRITE_DRAW_QUAD}, {2, 0, SPRITE_DRAW_PLAIN},
                 {3, 0, SPRITE_DRAW_PLAIN}, {4, 1, SPRITE_DRAW_EFFECT}, {6, 1, SPRITE_DRAW_PLAIN}};
    for (const auto& m : modes) {
        rec->quads.clear();
        rec->calls.clear();
        s->draw_mode = m.mode;
        spr_draw(s);
        ASSERT_EQ(int(rec->quads.size()), m.draws) << int(m.mode);
        if (m.draws) {
            EXPECT_EQ(rec->quads[0].kind, m.kind) << int(m.mode);
        }
        EXPECT_EQ(rec->calls.back(), "fog 0");  // fog is switched off after each sprite
    }
    // Corner colours count in modes above 5 only; mode 0 takes the colour.
    EXPECT_EQ(rec->quads[0].colour[2], 0x04010203u);
    s->draw_mode = 0;
    rec->quads.clear();
    spr_draw(s);
    EXPECT_EQ(rec->quads[0].colour[2], 0x280a141eu);

    // Group transform: colours multiplied, rotations added.
    spr_group_xf xf{};
    xf.colour = {255, 0, 128, 255};
    xf.angle = 7;
    xf.scale = 50;
    s->draw_mode = SPR_MODE_GROUP;
    s->group = &xf;
    s->angle = 3;
    rec->quads.clear();
    spr_draw(s);
    ASSERT_EQ(rec->quads.size(), 1u);
    EXPECT_EQ(rec->quads[0].kind, SPRITE_DRAW_ROTATED);
    EXPECT_EQ(rec->quads[0].angle, 10);
    EXPECT_EQ(rec->quads[0].xf_scale, 50);
    EXPECT_EQ(rec->quads[0].colour[0], 0x280a000fu);
}

TEST_F(SprTest, ParentGivesPoseAndColour)
{
    spr_entry* parent = spr_new();
    parent->angle = 99;
    parent->flip = 2;
    parent->colour = {1, 2, 3, 4};
    spr_entry* child = spr_new();
    child->parent = parent;
    child->w = child->h = 8;
    spr_draw(child);
    ASSERT_EQ(rec->quads.size(), 1u);
    EXPECT_EQ(rec->quads[0].angle, 99);
    EXPECT_EQ(rec->quads[0].flip, 2);
    EXPECT_EQ(rec->quads[0].colour[3], 0x04010203u);
}

TEST_F(SprTest, LetterboxBarsOutsideTheVirtualScreen)
{
    rec->back_w = 1280;
    rec->back_h = 800;
    sys_file.screen_height = 800;
    spr_draw_all();
    ASSERT_EQ(rec->quads.size(), 2u);
    EXPECT_FLOAT_EQ(rec->quads[0].y, -40);
    EXPECT_FLOAT_EQ(rec->quads[0].h, 40);
    EXPECT_FLOAT_EQ(rec->quads[1].y, 720);
    EXPECT_EQ(rec->quads[1].colour[0], 0xff000000u);

    rec->quads.clear();
    rec->back_h = 720;
    spr_draw_all();
    EXPECT_TRUE(rec->quads.empty());
}

TEST_F(SprTest, LetterboxOptionRedrawsTheCapturedFrame)
{
    rec->back_w = 1920;
    rec->back_h = 1200;
    sys_file.letterbox = 1;
    sys_file.visible_width = 1920;
    sys_file.visible_height = 1080;
    spr_draw_all();
    // The frame copy, then the two black bars of 60 and 61 rows.
    ASSERT_EQ(rec->quads.size(), 3u);
    ASSERT_NE(rec->quads[0].texture, nullptr);
    EXPECT_FLOAT_EQ(rec->quads[0].w, 1920.0f * 2048 / 1280);
    EXPECT_FLOAT_EQ(rec->quads[0].h, 1080.0f * 2048 / 720);
    EXPECT_FLOAT_EQ(rec->quads[0].y, 60);
    // Only the top rows are copied (the copy says half the back buffer's
    // height) and the stretch still spans the back buffer's rows.
    EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "capture top rows"), 1);
    EXPECT_EQ(reinterpret_cast<fake_texture*>(rec->quads[0].texture)->height, 600);
    EXPECT_FLOAT_EQ(rec->quads[0].v, 0);
    EXPECT_FLOAT_EQ(rec->quads[0].vh, 1200);
    EXPECT_FLOAT_EQ(rec->quads[1].h, 60);
    EXPECT_FLOAT_EQ(rec->quads[2].y, 1200 - 61);
    EXPECT_FLOAT_EQ(rec->quads[2].h, 61);
    // The next frame is copied into the same texture: none is made or let go.
    const int live = rec->live_textures, slots = tex_use_count;
    const size_t made = rec->textures.size();
    CTexture* copy = rec->quads[0].texture;
    rec->quads.clear();
    spr_draw_all();
    EXPECT_EQ(rec->live_textures, live);
    EXPECT_EQ(rec->textures.size(), made);
    EXPECT_EQ(tex_use_count, slots);
    ASSERT_FALSE(rec->quads.empty());
    EXPECT_EQ(rec->quads[0].texture, copy);
    // A back buffer of another size gets a copy of its own size, and the old
    // one is let go.
    rec->back_w = 1680;
    rec->back_h = 1050;
    sys_file.visible_width = 1680;
    sys_file.visible_height = 1050;
    rec->quads.clear();
    spr_draw_all();
    EXPECT_EQ(rec->live_textures, live);
    EXPECT_EQ(tex_use_count, slots);
    ASSERT_FALSE(rec->quads.empty());
    EXPECT_NE(rec->quads[0].texture, copy);
    EXPECT_EQ(reinterpret_cast<fake_texture*>(rec->quads[0].texture)->height, 525);
    CTexture* const topRows = rec->quads[0].texture;
    // The bicubic stretch takes the top rows too: its quad spans the copy's
    // canvas, so each pixel samples the same place of it.
    sys_file.bicubic = 1;
    rec->quads.clear();
    rec->calls.clear();
    spr_draw_all();
    EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "capture top rows"), 1);
    EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "capture"), 0);
    ASSERT_FALSE(rec->quads.empty());
    EXPECT_EQ(rec->quads[0].texture, topRows);
    EXPECT_EQ(rec->live_textures, live);
}

// A picture blended over an opaque picture in white of the same rectangle,
// the next sprite the pass draws, goes to the engine with it as one quad
// (the picture under named with its source rectangle), when the engine knows
// the texels the back buffer shows of the picture under to be opaque;
// anything else keeps its own quads.
TEST_F(SprTest, APictureBlendedOverTheOpaquePictureUnderItIsOneQuad)
{
    struct Case {
        const char* what;
        void (*change)(spr_entry* under, spr_entry* over, spr_entry* between);
        bool opaque;  // what the engine knows of the texels under
        bool one;
    };
    const Case cases[] = {
        {"a cross-fade", [](spr_entry*, spr_entry*, spr_entry*) {}, true, true},
        {"the picture under of unknown alpha", [](spr_entry*, spr_entry*, spr_entry*) {}, false, false},
        {"the picture over drawn in full", [](spr_entry*, spr_entry* o, spr_entry*) { o->colour.a = 255; }, true, false},
        {"the picture under not in white", [](spr_entry* u, spr_entry*, spr_entry*) { u->colour.g = 200; }, true, false},
        {"the picture over moved", [](spr_entry*, spr_entry* o, spr_entry*) { o->x = 4; }, true, false},
        {"the picture over filtered", [](spr_entry*, spr_entry* o, spr_entry*) { o->filter = 1; }, true, false},
        {"the picture under scaled", [](spr_entry* u, spr_entry*, spr_entry*) { u->scale_x = 90; }, true, false},
        {"a sprite drawn between", [](spr_entry*, spr_entry*, spr_entry* b) { b->visible = 1; }, true, false},
    };
    static bool opaque;
    draw_link.texels_opaque = [](CTexture*, const float source[4]) {
        // Only the part of the 2046 x 1024 picture the back buffer shows is read.
        EXPECT_EQ(source[2], 1280.0f);
        EXPECT_EQ(source[3], 720.0f);
        return opaque;
    };
    for (const Case& c : cases) {
        spr_free_all();
        rec->quads.clear();
        spr_entry* sprites[3] = {};
        for (int i = 0; i < 3; ++i) {
            tex_slot* t = tex_new(TEX_KIND_IMAGE);
            t->width = 2048;
            t->height = 1024;
            t->texture = fake_texture_make(2048, 1024);
            sprites[i] = shown(0, 10 + i * 2 - (i == 2 ? 3 : 0), 0);
            spr_tex_set(sprites[i], t);
            spr_tex_fit(sprites[i]);
        }
        spr_entry *under = sprites[0], *over = sprites[1], *between = sprites[2];
        over->colour.a = 0x80;
        between->visible = 0;
        between->w = between->uw = 64;
        opaque = c.opaque;
        c.change(under, over, between);
        spr_draw_all();
        if (!c.one) {
            EXPECT_GE(rec->quads.size(), 2u) << c.what;
            for (const sprite_draw& q : rec->quads)
                EXPECT_EQ(q.under, nullptr) << c.what;
            continue;
        }
        ASSERT_EQ(rec->quads.size(), 1u) << c.what;
        const sprite_draw& q = rec->quads[0];
        EXPECT_EQ(q.texture, over->tex->texture);
        EXPECT_EQ(q.under, under->tex->texture);
        EXPECT_EQ(q.colour[0], 0x80FFFFFFu);
        EXPECT_EQ(q.w, 2046.0f);
        const float source[4] = {0, 0, 2046, 1024};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(q.under_source[i], source[i]);
    }
}
