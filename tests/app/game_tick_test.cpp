// The screen-timer step of a frame and the debug overlay.
#include "app/game_main.h"

#include "flow/scene.h"

#include <gtest/gtest.h>

TEST(GameTick, LogicTickClampsTheMeasuredRate)
{
    // Rows 54, 30 and 15 equal 960 / fps in whole numbers (17, 32, 64); 55 would give 17 but must
    // stay 16, and 14 would give 68 but must jump to 80. A rate of 0 expects 16.
    const struct {
        int fps, tick;
    } cases[] = {{0, 16}, {60, 16}, {57, 16}, {55, 16}, {120, 16}, {54, 17},
                 {30, 32}, {15, 64}, {14, 80}, {10, 80}, {1, 80}};
    for (const auto& c : cases)
        EXPECT_EQ(logic_tick_of(c.fps), c.tick) << c.fps;
}

TEST(GameTick, TitleGoReturnsToTheTitleScene)
{
    scene_no = SCENE_MENU;
    title_go();
    EXPECT_EQ(scene_no, SCENE_TITLE_BACK);
}

TEST(GameTick, DebugOverlayStaysOffAndKeepsItsCursor)
{
    dbg_init();
    EXPECT_EQ(dbg_state.x, 8);
    EXPECT_EQ(dbg_state.y, 8);
    // None of these four calls may move the cursor from the 8, 8 that dbg_init set.
    dbg_locate(100, 200);
    dbg_newline();
    dbg_print("%d", 5);
    dbg_print_at(1, 2, "%s", "x");
    EXPECT_EQ(dbg_state.x, 8);
    EXPECT_EQ(dbg_state.y, 8);
}
