// Scroll bars: thumb length and offset, a bar of no positions, the wheel,
// arrows, the track, dragging and the key steps with wrap.
#include "app/tate_bar.h"

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "platform/input_words.h"

#include <gtest/gtest.h>

namespace {
struct TateBarTest : ::testing::Test {
    tate_bar bar{};
    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        g_MouseX = g_MouseY = -1;
        g_MouseWheel = 0;
        g_BtnRepeat = g_BtnTrigger = g_BtnHold = 0;
        g_HotkeyRepeat = 0;
        g_KeyInputMode = 0;
        hit_disable = 0;
    }
    void TearDown() override
    {
        bar.in_use = 1;
        tate_bar_free(&bar);
        g_MouseWheel = 0;
        g_BtnRepeat = g_BtnTrigger = g_BtnHold = g_HotkeyRepeat = 0;
        g_KeyInputMode = 0;
    }
    // A bar of track length `track` at (1000, 100).
    void make(int count, int track) { tate_bar_init(&bar, 25, count, 1000, 100, track + 44, 10); }
    int frame(int step = 0, int wrap = 0) { return tate_bar_ctrl(&bar, 0, 0, step, wrap); }
};
}  // namespace

TEST_F(TateBarTest, ThumbLengthAndOffset)
{
    struct row {
        int count, track, pos, length, offset;
    };
    const row rows[] = {
        {10, 600, 0, 60, 0},    {10, 600, 9, 60, 540}, {1000, 600, 999, 32, 568},
        {1, 600, 0, 600, 0},    {0, 600, 0, 600, 0},   {3, 40, 2, 32, 8},
        {3, 20, 2, 20, 0},
    };
    for (const row& r : rows) {
        make(r.count, r.track);
        bar.pos = r.pos;
        tate_bar_layout(&bar);
        EXPECT_EQ(bar.thumb_len, r.length) << r.count << " " << r.track;
        EXPECT_EQ(bar.thumb_off, r.offset) << r.count << " " << r.track;
        EXPECT_EQ(bar.thumb_top->y, 122 + r.offset);
        EXPECT_EQ(bar.thumb_top->h + bar.thumb_bottom->h, r.length);
        EXPECT_EQ(bar.thumb_bottom->v + bar.thumb_bottom->vh, TATE_BAR_PIC_H);
        // The two bar halves cover the whole bar.
        EXPECT_EQ(bar.bar_top->h + bar.bar_bottom->h, r.track + 44);
        EXPECT_EQ(bar.bar_bottom->y + bar.bar_bottom->h, 100 + r.track + 44);
        bar.in_use = 1;
        tate_bar_free(&bar);
    }
}

TEST_F(TateBarTest, WheelArrowsAndTrack)
{
    make(100, 600);
    g_MouseX = 500;
    g_MouseWheel = -240;  // two notches back
    EXPECT_EQ(frame(), TATE_BAR_MOVED);
    EXPECT_EQ(bar.pos, 2);
    g_MouseWheel = 50;  // below half a notch
    EXPECT_EQ(frame(), TATE_BAR_SAME);
    g_MouseWheel = 130;
    EXPECT_EQ(frame(), TATE_BAR_MOVED);
    EXPECT_EQ(bar.pos, 0);
    g_MouseWheel = 0;
    // The down arrow on the repeat word, the up arrow at 0 stays.
    g_MouseX = 1005;
    g_MouseY = 100 + 644 - 5;
    g_BtnRepeat = BTN_DECIDE;
    EXPECT_EQ(frame(), TATE_BAR_MOVED);
    EXPECT_EQ(bar.pos, 1);
    g_MouseY = 105;
    frame();
    EXPECT_EQ(frame(), TATE_BAR_SAME);
    g_BtnRepeat = 0;
    // A click on the track below the thumb jumps by proportion.
    g_BtnTrigger = BTN_DECIDE;
    g_MouseY = 122 + 300;
    EXPECT_EQ(frame(), TATE_BAR_MOVED);
    EXPECT_EQ(bar.pos, 50);
}

TEST_F(TateBarTest, DraggingTheThumb)
{
    make(10, 600);
    g_MouseX = 1005;
    g_MouseY = 130;
    g_BtnTrigger = BTN_DECIDE;
    EXPECT_EQ(frame(), TATE_BAR_DRAGGING);
    EXPECT_EQ(hit_disable, 1);
    g_BtnTrigger = 0;
    g_BtnHold = 0x200;
    g_MouseY = 130 + 270;  // half of T - L further
    EXPECT_EQ(frame(), TATE_BAR_MOVED);
    EXPECT_EQ(bar.pos, 5);
    EXPECT_EQ(frame(), TATE_BAR_DRAGGING);
    g_MouseY = 5000;  // far below: the last position
    frame();
    EXPECT_EQ(bar.pos, 9);
    g_BtnHold = 0;
    EXPECT_EQ(frame(), TATE_BAR_SAME);
    EXPECT_EQ(hit_disable, 0);
    EXPECT_EQ(tate_bar_drag, 0);
}

TEST_F(TateBarTest, KeyStepsAndWrap)
{
    make(100, 600);
    g_KeyInputMode = 1;
    g_HotkeyRepeat = 0x2;
    EXPECT_EQ(frame(25), TATE_BAR_MOVED);
    EXPECT_EQ(bar.pos, 25);
    g_HotkeyRepeat = 0;
    bar.pos = 0;
    // The up key at 0 with wrap goes to the last position and leaves its
    // bit set to tell the caller.
    g_HotkeyRepeat = 0x4;
    g_BtnRepeat = HIT_UP;
    EXPECT_EQ(frame(25, 1), TATE_BAR_MOVED);
    EXPECT_EQ(bar.pos, 99);
    EXPECT_EQ(g_HotkeyRepeat & 0x4, 0x4u);
    EXPECT_EQ(g_BtnRepeat & HIT_UP, 0u);
    // The down key at the end without wrap stays, clearing its bit.
    g_HotkeyRepeat = 0x8;
    EXPECT_EQ(frame(25, 0), TATE_BAR_SAME);
    EXPECT_EQ(g_HotkeyRepeat & 0x8, 0u);
    // Without a step the keys do nothing.
    g_HotkeyRepeat = 0x1;
    EXPECT_EQ(frame(0), TATE_BAR_SAME);
    // Game buttons 7 and 8 only with their switch.
    g_HotkeyRepeat = 0;
    g_BtnRepeat = 0x400000;
    EXPECT_EQ(frame(25), TATE_BAR_SAME);
    bar.keys_7_8 = 1;
    EXPECT_EQ(frame(25), TATE_BAR_MOVED);
    EXPECT_EQ(bar.pos, 74);
    // No current bar of the menu shell: nothing happens.
    EXPECT_EQ(tate_bar_ctrl_cur(), TATE_BAR_SAME);
}
