// Frame pacing and logic ticks with a test clock, the window procedure's
// messages, and the refusal of a display mode.
#include "platform/window_proc.h"

#include "app/game_main.h"
#include "app/sys_file.h"
#include "platform/startup.h"

#include "shim_hooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock that only moves when the pacing sleeps or spins.
struct TestClock {
    static int64_t now;
    static std::vector<DWORD> sleeps;
    static int64_t spin_step;
    static int64_t counter()
    {
        now += spin_step;
        return now;
    }
    static void sleep(DWORD ms)
    {
        sleeps.push_back(ms);
        now += static_cast<int64_t>(ms) * 1000000;  // the counter runs at 1 GHz here
    }
};
int64_t TestClock::now = 0;
std::vector<DWORD> TestClock::sleeps;
int64_t TestClock::spin_step = 0;

class Pacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_PacingClock;
        g_PacingClock = {TestClock::counter, TestClock::sleep};
        TestClock::now = 5'000'000'000;
        TestClock::sleeps.clear();
        TestClock::spin_step = 100'000;  // each read of the counter takes 0.1 ms
        g_CounterFrequency = 1'000'000'000;
        g_LastFrameStamp = TestClock::now;
        g_SecondStart = TestClock::now;
        g_TimingReset = 0;
        g_MeasuredFps = 0;
        g_TickRemainder = 0;
        g_FramesThisSecond = 0;
        g_TargetFps = 60;
    }
    void TearDown() override { g_PacingClock = saved_; }
    PacingClock saved_{};
};

TEST(LogicTicks, FollowTheMeasuredRate)
{
    struct Case {
        int32_t fps;
        std::vector<int32_t> ticks;
    };
    const Case cases[] = {
        {0, {1, 1, 1}},   {60, {1, 1, 1}}, {57, {1, 1, 1}},  {55, {1, 1, 1}},
        {30, {2, 2, 2}},  {25, {2, 2, 3, 2}}, {15, {4, 4, 4}}, {14, {5, 5}}, {13, {5, 5}}, {1, {5, 5}},
    };
    for (const Case& c : cases) {
        int32_t remainder = 0;
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.ticks.size(); ++i)
            got.push_back(LogicTicksStep(c.fps, remainder));
        EXPECT_EQ(got, c.ticks) << c.fps << " frames per second";
    }
}

TEST_F(Pacing, AShortFrameSleepsMostOfTheRestAndSpinsTheLast)
{
    g_LastFrameStamp = TestClock::now - 5'000'000;  // 5 ms of the frame used
    FramePacing();
    ASSERT_EQ(TestClock::sleeps.size(), 1u);
    EXPECT_EQ(TestClock::sleeps[0], 10u) << "11 ms left: sleep all but the last millisecond";
    EXPECT_GE(g_FrameSeconds, 1.0f / 60.0f);
    EXPECT_LT(g_FrameSeconds, 1.0f / 60.0f + 0.001f);
    EXPECT_EQ(g_LogicTicks, 1);
}

TEST_F(Pacing, ALongFrameIsNotDelayed)
{
    g_LastFrameStamp = TestClock::now - 40'000'000;  // 40 ms already
    FramePacing();
    EXPECT_TRUE(TestClock::sleeps.empty());
    EXPECT_NEAR(g_FrameSeconds, 0.040f, 0.001f);
}

TEST_F(Pacing, NoTargetRateStillYieldsWithAZeroSleep)
{
    g_TargetFps = 0;
    FramePacing();
    EXPECT_EQ(TestClock::sleeps, std::vector<DWORD>{0});
}

TEST_F(Pacing, TheMeasuredRateComesAfterOneSecond)
{
    TestClock::spin_step = 1'000'000;  // 1 ms per counter read
    g_TargetFps = 25;
    for (int i = 0; i < 26 && g_MeasuredFps == 0; ++i)
        FramePacing();
    EXPECT_EQ(g_MeasuredFps, 25);
    // From here each frame adds 960 / 25 = 38 units.
    g_TickRemainder = 0;
    std::vector<int32_t> ticks;
    for (int i = 0; i < 4; ++i) {
        FramePacing();
        ticks.push_back(g_LogicTicks);
    }
    EXPECT_EQ(ticks, (std::vector<int32_t>{2, 2, 3, 2}));
}

TEST_F(Pacing, ATimingResetOfTenRestartsTheSecondTwice)
{
    g_TimingReset = 10;
    FramePacing();
    EXPECT_EQ(g_TimingReset, 1);
    FramePacing();
    EXPECT_EQ(g_TimingReset, 0);
}

TEST(WindowProc, ActivationWheelDoubleClicksAndScreenSaver)
{
    HWND hwnd = reinterpret_cast<HWND>(0x1234);  // not a window: default processing does nothing
    g_AppActive = false;
    WindowProc(hwnd, WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(g_AppActive);
    EXPECT_EQ(g_TimingReset, 1);
    WindowProc(hwnd, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(g_AppActive);
    EXPECT_EQ(g_TimingReset, 2);

    g_WheelTotal = 0;
    WindowProc(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)) << 16, 0);
    EXPECT_EQ(g_WheelTotal, -120) << "a notch toward the user";
    WindowProc(hwnd, WM_RBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(g_DoubleClickRight, 1);
    g_DoubleClickRight = 0;

    EXPECT_EQ(WindowProc(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(WindowProc(hwnd, WM_SYSCOMMAND, SC_MONITORPOWER, 0), 0);
}

TEST(WindowProc, ARefusedDisplayModeIsNeverTakenForSuccess)
{
    // Every failure answer, the ones between and beyond the named codes too,
    // shows the refusal and leaves the window as it was.
    const LONG answers[] = {DISP_CHANGE_BADMODE, DISP_CHANGE_FAILED, DISP_CHANGE_BADFLAGS, DISP_CHANGE_BADPARAM,
                            DISP_CHANGE_BADDUALVIEW, -7};
    for (LONG answer : answers) {
        shim_message_boxes_clear();
        shim_display_change_force(true, answer);
        g_Windowed = true;
        g_AppFullScreen = 0;
        ToggleFullScreen();
        EXPECT_TRUE(g_Windowed) << answer;
        EXPECT_EQ(g_AppFullScreen, 0u) << answer;
        ASSERT_EQ(shim_message_boxes().size(), 1u) << answer;
        EXPECT_EQ(shim_message_boxes()[0].caption, "ChangeDisplaySettings");
        EXPECT_EQ(shim_message_boxes()[0].text, "不正なディスプレイモードです");
    }
    shim_message_boxes_clear();
    shim_display_change_force(true, DISP_CHANGE_RESTART);
    ToggleFullScreen();
    EXPECT_TRUE(g_Windowed);
    EXPECT_EQ(shim_message_boxes().size(), 2u);
    shim_display_change_force(false, 0);
    shim_message_boxes_clear();
}

}  // namespace
