// Fades: the timing of fade out and fade in at several frame rates, the
// rectangle's alpha, and the capture modes.
#include "app/fade.h"

#include "app/game_main.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "draw_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
class FadeTest : public ::testing::Test {
protected:
    draw_record* rec = nullptr;
    void SetUp() override
    {
        rec = &draw_recorder_install();
        spr_clear_all();
        tex_clear_all();
        sys_file_defaults_fill(sys_file);
        sys_file.visible_width = 1280;
        sys_file.visible_height = 720;
        game_frame_fps = 60;
        fade_init();
    }
    void TearDown() override
    {
        fade_free();
        tex_free_all();
        draw_recorder_uninstall();
        game_frame_fps = 0;
    }
    // A fade out held black over the 1920 x 1080 stretch, and back in.
    void black_throughout();
    // Runs one frame's update and draw; the alpha drawn, or -1 for none.
    int frame()
    {
        const size_t pushes = rec->prim_pushes.size();
        const int renders = rec->prim_renders;
        fade_ctrl();
        fade_draw();
        if (rec->prim_renders == renders || rec->prim_pushes.size() == pushes)
            return -1;
        return int(rec->prim_pushes.back()[0].colour >> 24);
    }
};
}  // namespace

TEST_F(FadeTest, FadeOutReachesBlackOnThe15thUpdateAndIsDoneOnThe16th)
{
    EXPECT_EQ(fade_out(), 16);
    for (int n = 1; n <= 16; ++n) {
        const int alpha = frame();
        EXPECT_EQ(alpha, n >= 15 ? 255 : n * 16 * 255 / 240) << n;
        EXPECT_EQ(fade_state.done, n >= 16 ? 1 : 0) << n;
    }
    // The screen stays black after the fade out.
    EXPECT_EQ(frame(), 255);
    ASSERT_FALSE(rec->prim_pushes.empty());
    const auto& v = rec->prim_pushes.back();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[4].x, 1280);
    EXPECT_FLOAT_EQ(v[4].y, 720);
    EXPECT_EQ(v[0].colour & 0xffffff, 0u);
}

TEST_F(FadeTest, FadeInDrawsFor14UpdatesThenNothingAndIsDoneOnThe16th)
{
    fade_in();
    for (int n = 1; n <= 17; ++n) {
        const int alpha = frame();
        EXPECT_EQ(alpha, n <= 14 ? 255 - n * 17 : -1) << n;
        EXPECT_EQ(fade_state.done, n >= 16 ? 1 : 0) << n;
    }
    EXPECT_EQ(fade_state.mode, FADE_IN);
}

TEST_F(FadeTest, StepFollowsTheMeasuredRate)
{
    const struct {
        int fps, step, done_frame;
    } cases[] = {{60, 16, 16}, {0, 16, 16}, {57, 16, 16}, {30, 32, 8}, {10, 80, 4}, {14, 80, 4}, {20, 48, 6}};
    for (const auto& c : cases) {
        game_frame_fps = c.fps;
        EXPECT_EQ(fade_out(), c.step) << c.fps;
        int frames = 0;
        while (!fade_state.done && frames < 100) {
            fade_ctrl();
            ++frames;
        }
        EXPECT_EQ(frames, c.done_frame) << c.fps;
    }
}

TEST_F(FadeTest, HoldBlackAndClearedFade)
{
    fade_state.mode = FADE_HOLD_BLACK;
    fade_state.duration = FADE_CAPTURE_DURATION;
    fade_state.elapsed = 0;
    EXPECT_EQ(frame(), 255);
    fade_clr();
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(fade_state.drawing, 0);
}

TEST_F(FadeTest, CaptureSetKeepsTheFirstCaptureAndCaptureOutTakesANewOne)
{
    fade_cap_set();
    frame();
    ASSERT_NE(fade_state.capture, nullptr);
    EXPECT_EQ(fade_state.done, 1);
    const tex_slot* first = fade_state.capture;
    const int captures = int(std::count(rec->calls.begin(), rec->calls.end(), "capture"));
    EXPECT_EQ(captures, 1);
    // The captured frame is drawn over everything at the capture alpha.
    ASSERT_FALSE(rec->quads.empty());
    EXPECT_EQ(rec->quads.back().colour[0] >> 24, 255u);
    EXPECT_FLOAT_EQ(rec->quads.back().w, 2048);
    EXPECT_FLOAT_EQ(rec->quads.back().h, 1024);

    fade_cap_set();
    frame();
    EXPECT_EQ(fade_state.capture, first);
    EXPECT_EQ(fade_state.done, 0);
    EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "capture"), 1);

    fade_cap_out();
    fade_state.capture_alpha = 100;
    frame();
    EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "capture"), 2);
    EXPECT_EQ(rec->quads.back().colour[0] >> 24, 100u);

    const int live = tex_use_count;
    fade_cap_end();
    EXPECT_EQ(tex_use_count, live - 1);
    EXPECT_EQ(fade_state.mode, FADE_OFF);
    EXPECT_EQ(fade_state.done, 1);
}

TEST_F(FadeTest, CaptureWithoutShowingDrawsNothing)
{
    fade_cap_get();
    const size_t quads = rec->quads.size();
    frame();
    EXPECT_NE(fade_state.capture, nullptr);
    EXPECT_EQ(rec->quads.size(), quads);
}

TEST_F(FadeTest, FadeEndsEvenWithoutAPrimitive)
{
    fade_free();
    draw_link.prim_create = [](int) -> void* { return nullptr; };
    fade_init();
    ASSERT_EQ(fade_state.prim, nullptr);
    fade_out();
    int frames = 0;
    while (!fade_state.done && frames < 100) {
        fade_ctrl();
        fade_draw();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(rec->prim_renders, 0);
}

// A black fade over an opaque copy of the frame is drawn in one pass: at
// 1280 x 720 the frame's copy dimmed by the fade's alpha, with a scaled
// presentation the stretched copy dimmed (filtered, or through the bicubic
// effect); never both that and the rectangle. Black throughout or a copy
// with an alpha of its own keep the rectangle.
TEST_F(FadeTest, ABlackFadeDimsAnOpaqueCopyOfTheFrameInsteadOfARectangle)
{
    struct Case {
        const char* what;
        int w, h;
        bool letterbox, bicubic, opaque;
        int updates;      // fade-out updates before the frame looked at
        bool dimmed;      // a dimmed copy is drawn (else the rectangle)
    };
    const Case cases[] = {
        {"1280x720", 1280, 720, false, false, true, 4, true},
        {"1280x720, a copy with alpha", 1280, 720, false, false, false, 4, false},
        {"1280x720, black", 1280, 720, false, false, true, 15, false},
        {"1920x1080 stretched", 1920, 1080, true, false, true, 4, true},
        {"1920x1080 bicubic", 1920, 1080, true, true, true, 4, true},
        {"1920x1080 bicubic, a copy with alpha", 1920, 1080, true, true, false, 4, false},
    };
    for (const Case& c : cases) {
        rec->back_w = c.w;
        rec->back_h = c.h;
        rec->opaque_copies = c.opaque;
        sys_file.letterbox = c.letterbox;
        sys_file.bicubic = c.bicubic;
        sys_file.visible_width = 1280;
        sys_file.visible_height = 720;
        fade_out();
        for (int n = 1; n < c.updates; ++n)
            fade_ctrl();
        fade_ctrl();
        rec->quads.clear();
        rec->calls.clear();
        const int renders = rec->prim_renders;
        spr_draw_all();
        fade_draw();
        const int alpha = c.updates * 16 * 255 / 240;
        const bool rect = rec->prim_renders != renders;
        const auto dim = std::find_if(rec->quads.begin(), rec->quads.end(), [](const sprite_draw& q) {
            return q.texture != nullptr;
        });
        const bool blendDim = std::find(rec->calls.begin(), rec->calls.end(), "blend 9") != rec->calls.end();
        EXPECT_EQ(rect, !c.dimmed) << c.what;
        EXPECT_EQ(blendDim, c.dimmed) << c.what;
        if (c.dimmed) {
            ASSERT_NE(dim, rec->quads.end()) << c.what;
            EXPECT_EQ(dim->colour[0] >> 24, uint32_t(std::min(alpha, 255))) << c.what;
        }
        fade_clr();
        fade_draw();
    }
}

// While a screen keeps its targets (the table) the dimmed copy of one fade is
// taken again by the next: a fade out and in at each hand's end makes no
// texture after the first. Without keeping, or once the screen stops, the
// copy goes when no fade dims.
TEST_F(FadeTest, TheDimmedCopyStaysForTheNextFadeWhileTargetsAreKept)
{
    struct Case {
        const char* what;
        bool keep;
        int black;           // frames held black between the fade out and in
        int made_by_second;  // textures made by the second fade out and in
    };
    // Not kept, the copy still stays through a short black (a screen changed
    // under it) for the fade in, not through a long one.
    const Case cases[] = {{"targets kept", true, 40, 0},
                          {"not kept, short black", false, 10, 1},
                          {"not kept, long black", false, 40, 2}};
    rec->opaque_copies = true;
    for (const Case& c : cases) {
        const int before = rec->live_textures;
        tex_targets_keep(c.keep);
        auto step = [] {
            fade_ctrl();
            spr_draw_all();
            fade_draw();
        };
        auto fade_through = [&step, &c] {
            fade_out();
            for (int n = 0; n < 17 + c.black; ++n)
                step();
            fade_in();
            for (int n = 0; n < 17; ++n)
                step();
            fade_clr();
            step();
        };
        fade_through();
        const size_t made = rec->textures.size();
        EXPECT_EQ(rec->live_textures, before + (c.keep ? 1 : 0)) << c.what;
        fade_through();
        EXPECT_EQ(int(rec->textures.size() - made), c.made_by_second) << c.what;
        tex_targets_keep(false);
        step();
        EXPECT_EQ(rec->live_textures, before) << c.what;
    }
}

// The frame after a fade in shows the picture the last dimmed copy was taken
// of: the copy is still there for it (the device shows it by drawing the
// copy alone) and goes in the frame after.
TEST_F(FadeTest, TheDimmedCopyOutlivesItsFadeInByOneFrame)
{
    rec->opaque_copies = true;
    const int before = rec->live_textures;
    auto step = [] {
        fade_ctrl();
        spr_draw_all();
        fade_draw();
    };
    fade_in();
    int dimmed = 0;
    for (step(); fade_dim_alpha() >= 0; step())
        ++dimmed;
    EXPECT_EQ(dimmed, 14);
    EXPECT_EQ(rec->live_textures, before + 1) << "the first frame undimmed";
    step();
    EXPECT_EQ(rec->live_textures, before) << "the second";
}

// Black throughout with a stretch of an opaque copy (filtered or bicubic):
// the stretch would be dimmed to black over all of the screen, so once a
// copy stands an opaque black quad over the whole back buffer is drawn
// instead, with no copy taken and no rectangle; the fade in goes back to the
// dimmed copy.
TEST_F(FadeTest, BlackThroughoutOverAScaledPresentationIsAnOpaqueBlackQuad)
{
    for (const bool bicubic : {false, true}) {
        SCOPED_TRACE(bicubic ? "bicubic" : "filtered");
        if (bicubic) {
            TearDown();
            SetUp();
        }
        sys_file.bicubic = bicubic;
        black_throughout();
    }
}

void FadeTest::black_throughout()
{
    rec->back_w = 1920;
    rec->back_h = 1080;
    rec->opaque_copies = true;
    sys_file.letterbox = 1;
    sys_file.visible_width = 1920;
    sys_file.visible_height = 1080;
    fade_out();
    for (int n = 1; n <= 15; ++n)
        fade_ctrl();
    const auto textured = [&]() {
        return std::count_if(rec->quads.begin(), rec->quads.end(),
                             [](const sprite_draw& q) { return q.texture != nullptr; });
    };
    const auto count = [&](const char* call) { return std::count(rec->calls.begin(), rec->calls.end(), call); };
    // The first black frame has no copy to go by: the dimmed stretch.
    spr_draw_all();
    fade_draw();
    EXPECT_EQ(textured(), 1);
    EXPECT_EQ(count("blend 9"), 1);
    for (int frame = 0; frame < 2; ++frame) {
        rec->quads.clear();
        rec->calls.clear();
        const int renders = rec->prim_renders;
        spr_draw_all();
        fade_draw();
        EXPECT_EQ(rec->prim_renders, renders) << frame;
        EXPECT_EQ(textured(), 0) << frame;
        EXPECT_EQ(count("capture top rows") + count("capture"), 0) << frame;
        ASSERT_EQ(rec->quads.size(), 1u) << frame;
        const sprite_draw& q = rec->quads[0];
        EXPECT_FLOAT_EQ(q.x, 0) << frame;
        EXPECT_FLOAT_EQ(q.y, 0) << frame;
        EXPECT_FLOAT_EQ(q.w, 1920) << frame;
        EXPECT_FLOAT_EQ(q.h, 1080) << frame;
        EXPECT_EQ(q.colour[0], 0xff000000u) << frame;
        EXPECT_EQ(count("blend 0"), 1) << frame;
        EXPECT_EQ(count("blend 9"), 0) << frame;
    }
    // Fading in, the copy is dimmed again.
    fade_in();
    fade_ctrl();
    fade_ctrl();
    rec->quads.clear();
    rec->calls.clear();
    spr_draw_all();
    fade_draw();
    EXPECT_EQ(count("capture top rows") + count("capture"), 1);
    EXPECT_EQ(textured(), 1);
    EXPECT_EQ(count("blend 9"), 1);
}
