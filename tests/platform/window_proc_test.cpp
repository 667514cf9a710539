// Frame pacing and logic ticks with a test clock, the window procedure's
// messages, and the refusal of a display mode.
#include "platform/window_proc.h"

#include "app/game_main.h"
#include "app/sys_file.h"
#include "platform/seed.h"
#include "platform/startup.h"
#include "platform/test_options.h"

#include "shim_hooks.h"
#include "win32/input_state.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A clock that only moves when the pacing sleeps or reads it.
struct TestClock {
    static int64_t now;
    static std::vector<DWORD> sleeps;
    static std::vector<int64_t> deadlines;  // the sleeps to a time
    static int64_t spin_step;
    static int64_t wake_late;  // how far past its deadline a sleep to a time wakes
    static int reads;
    static int64_t counter()
    {
        ++reads;
        now += spin_step;
        return now;
    }
    static void sleep(DWORD ms)
    {
        sleeps.push_back(ms);
        now += static_cast<int64_t>(ms) * 1000000;  // the counter runs at 1 GHz here
    }
    static void sleep_until(int64_t deadline)
    {
        deadlines.push_back(deadline);
        now = std::max(now, deadline + wake_late);
    }
};
int64_t TestClock::now = 0;
std::vector<DWORD> TestClock::sleeps;
std::vector<int64_t> TestClock::deadlines;
int64_t TestClock::spin_step = 0;
int64_t TestClock::wake_late = 0;
int TestClock::reads = 0;

class Pacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_PacingClock;
        g_PacingClock = {TestClock::counter, TestClock::sleep, TestClock::sleep_until};
        TestClock::now = 5'000'000'000;
        TestClock::sleeps.clear();
        TestClock::deadlines.clear();
        TestClock::wake_late = 0;
        TestClock::reads = 0;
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

// A frame that ends early sleeps to its deadline, the end of its 1/60 s, and
// does not spin on the clock: the counter is read a few times a frame, not
// once every few microseconds to the end. A wake-up past the deadline is the
// frame's length, and the next deadline counts from it.
TEST_F(Pacing, AShortFrameSleepsToItsDeadlineWithoutSpinning)
{
    struct Case {
        int64_t used;       // counter units of the frame already taken
        int64_t wake_late;  // the sleep's lateness
    };
    const Case cases[] = {{5'000'000, 0}, {5'000'000, 60'000}, {16'400'000, 0}, {0, 3'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        TestClock::deadlines.clear();
        TestClock::reads = 0;
        TestClock::wake_late = c.wake_late;
        g_LastFrameStamp = TestClock::now - c.used;
        const int64_t deadline = g_LastFrameStamp + 1'000'000'000 / 60;
        FramePacing();
        EXPECT_EQ(TestClock::deadlines, std::vector<int64_t>{deadline});
        EXPECT_TRUE(TestClock::sleeps.empty()) << "no sleep by milliseconds";
        EXPECT_LE(TestClock::reads, 4) << "the clock read a few times, not spun on";
        EXPECT_GE(g_FrameSeconds, 1.0f / 60.0f);
        EXPECT_LT(g_FrameSeconds, 1.0f / 60.0f + 0.0003f + static_cast<float>(c.wake_late) * 1e-9f);
        EXPECT_EQ(g_LastFrameStamp, TestClock::now) << "the next frame counts from the wake-up";
        EXPECT_EQ(g_LogicTicks, 1);
    }
}

TEST_F(Pacing, ALongFrameIsNotDelayed)
{
    g_LastFrameStamp = TestClock::now - 40'000'000;  // 40 ms already
    FramePacing();
    EXPECT_TRUE(TestClock::sleeps.empty());
    EXPECT_TRUE(TestClock::deadlines.empty());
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

// A seeded run sees 60 frames a second and 1/60 s per frame whatever the
// host clock did; with a frame count it never sleeps or spins, without one
// it still paces for the eye.
TEST_F(Pacing, ASeededRunKeepsAFixedClock)
{
    struct Case {
        uint32_t frames;          // TAV_FRAMES
        int64_t used;             // counter units the frame already took
        bool sleeps;
    };
    const Case cases[] = {{600, 1'000'000, false}, {600, 90'000'000, false}, {0, 1'000'000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        seed_set(7);
        g_TestOptions.frames = c.frames;
        TestClock::sleeps.clear();
        TestClock::deadlines.clear();
        g_MeasuredFps = 0;
        g_TickRemainder = 0;
        g_ElapsedSeconds = 0;
        int32_t ticks = 0;
        for (int i = 0; i < 120; ++i) {
            g_LastFrameStamp = TestClock::now - c.used;
            FramePacing();
            EXPECT_EQ(g_MeasuredFps, 60);
            EXPECT_FLOAT_EQ(g_FrameSeconds, 1.0f / 60.0f);
            ticks += g_LogicTicks;
        }
        EXPECT_EQ(ticks, 120) << "one logic step (16 units) a frame";
        EXPECT_NEAR(g_ElapsedSeconds, 2.0f, 1e-3f);
        EXPECT_EQ(!TestClock::deadlines.empty(), c.sleeps);
    }
    g_TestOptions = TestOptions{};
    unsetenv("TAV_SEED");
    seed_init_from_env();
    EXPECT_FALSE(seed_fixed());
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

// A 1280 x 720 window, as the boot's settings give it.
void windowed_at_1280()
{
    g_Windowed = true;
    g_AppFullScreen = 0;
    g_ScreenWidth = g_WindowWidth = 1280;
    g_ScreenHeight = g_WindowHeight = 720;
    sys_file.screen_width = 1280;
    sys_file.screen_height = 720;
}

// Full screen and back, on a desktop larger than the picture and on one of
// its own size: the window covers the screen at the mode set, the program
// still sees a client area of the back buffer's size (the picture is fitted
// into the screen, the mouse turned back), and the way back gives a
// captioned window of the right size.
POINT g_LastMove;

TEST(WindowProc, FullScreenAndBackOnTwoDesktops)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) -> LRESULT {
            if (msg == WM_MOUSEMOVE)
                g_LastMove = POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
            return DefWindowProcA(hwnd, msg, wparam, lparam);
        };
        wc.lpszClassName = "full screen test";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        registered = true;
    }
    const struct {
        int width, height;
        POINT real, client;  // a mouse position on the screen and where the program sees it
    } desktops[] = {{1920, 1080, {960, 540}, {640, 360}}, {1280, 720, {100, 50}, {100, 50}}};
    for (const auto& d : desktops) {
        SCOPED_TRACE(d.width);
        shim_headless_desktop_set(d.width, d.height);
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        g_hWnd = CreateWindowExA(0, "full screen test", "t", style, 0, 0, 1280 + 6, 720 + 29, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(g_hWnd, nullptr);
        ShowWindow(g_hWnd, SW_SHOW);
        windowed_at_1280();

        ToggleFullScreen();
        EXPECT_FALSE(g_Windowed);
        EXPECT_EQ(g_AppFullScreen, 1u);
        EXPECT_TRUE(shim_window_full_screen(g_hWnd));
        RECT client{};
        ASSERT_TRUE(GetClientRect(g_hWnd, &client));
        EXPECT_EQ(client.right, 1280);
        EXPECT_EQ(client.bottom, 720);
        // The client position lies on the screen where the fitted picture
        // puts it; a move there reaches the program at that client position.
        const POINT on_screen = shim_window_point(d.client);
        EXPECT_EQ(on_screen.x, d.real.x);
        EXPECT_EQ(on_screen.y, d.real.y);
        shim_mouse_move_event(d.client.x, d.client.y);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        EXPECT_EQ(g_LastMove.x, d.client.x);
        EXPECT_EQ(g_LastMove.y, d.client.y);

        ToggleFullScreen();
        EXPECT_TRUE(g_Windowed);
        EXPECT_EQ(g_AppFullScreen, 0u);
        EXPECT_FALSE(shim_window_full_screen(g_hWnd));
        EXPECT_TRUE(GetWindowLongA(g_hWnd, GWL_STYLE) & WS_CAPTION);
        ASSERT_TRUE(GetClientRect(g_hWnd, &client));
        EXPECT_EQ(client.right, 1280);
        EXPECT_EQ(client.bottom, 720);
        DestroyWindow(g_hWnd);
        g_hWnd = nullptr;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    shim_headless_desktop_set(0, 0);
}

// The small-window presets: the client area becomes the visible size,
// centred on the desktop; other window modes leave the window alone.
TEST(WindowProc, ASmallWindowPresetFitsTheWindowToTheVisibleSize)
{
    register_test_window_class("small window test");
    const uint32_t modes[] = {SYS_WINDOW_ONLY, SYS_WINDOW_SCALED};
    for (uint32_t mode : modes) {
        g_hWnd = CreateWindowExA(0, "small window test", "t", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 1280 + 6,
                                 720 + 29, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(g_hWnd, nullptr);
        g_DesktopWidth = 1920;
        g_DesktopHeight = 1080;
        g_Windowed = true;
        sys_file.window_mode = mode;
        sys_file.visible_width = 640;
        sys_file.visible_height = 360;
        SmallWindowFit();
        RECT client{}, outer{};
        ASSERT_TRUE(GetClientRect(g_hWnd, &client));
        ASSERT_TRUE(GetWindowRect(g_hWnd, &outer));
        if (mode == SYS_WINDOW_SCALED) {
            EXPECT_EQ(client.right, 640);
            EXPECT_EQ(client.bottom, 360);
            EXPECT_EQ(outer.left, 960 - (outer.right - outer.left) / 2);
        } else {
            EXPECT_EQ(client.right, 1280);
            EXPECT_EQ(client.bottom, 720);
        }
        DestroyWindow(g_hWnd);
        g_hWnd = nullptr;
    }
    sys_file.window_mode = 0;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// The window with its menu bar, made centred as the start makes it, comes
// back from full screen to the same place and size each time, on both
// desktops: the 1280 x 720 window and the small windows alike (whose
// visible size full screen has set to the screen's).
TEST(WindowProc, TheWindowComesBackFromFullScreenWhereItWasMade)
{
    register_test_window_class("round trip test");
    std::snprintf(g_MenuName, sizeof g_MenuName, "MENU_SYS");
    struct Preset {
        uint32_t mode;
        int client_w, client_h;  // the picture's size in the window
    };
    const Preset presets[] = {{SYS_WINDOW_FULLSCREEN_SWITCH, 1280, 720},
                              {SYS_WINDOW_SCALED, 640, 360},
                              {SYS_WINDOW_SCALED, 1024, 576}};
    const int desktops[][2] = {{1920, 1080}, {1600, 900}};
    for (const Preset& p : presets)
        for (const auto& d : desktops) {
            SCOPED_TRACE(std::to_string(p.client_w) + " on " + std::to_string(d[0]));
            shim_headless_desktop_set(d[0], d[1]);
            g_DesktopWidth = d[0];
            g_DesktopHeight = d[1];
            g_hMenu = LoadMenuA(nullptr, g_MenuName);
            ASSERT_NE(g_hMenu, nullptr);
            const RECT made = CentredWindowRect(p.client_w, p.client_h, true, GetSystemMetrics(SM_CXSCREEN),
                                                GetSystemMetrics(SM_CYSCREEN));
            g_hWnd = CreateWindowExA(0, "round trip test", "t", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                     made.left, made.top, made.right - made.left, made.bottom - made.top, nullptr,
                                     g_hMenu, nullptr, nullptr);
            ASSERT_NE(g_hWnd, nullptr);
            ShowWindow(g_hWnd, SW_SHOW);
            windowed_at_1280();
            sys_file.window_mode = p.mode;
            sys_file.sprite_scale_width = p.mode == SYS_WINDOW_SCALED ? p.client_w : 1280;
            sys_file.sprite_scale_height = p.mode == SYS_WINDOW_SCALED ? p.client_h : 720;
            EXPECT_EQ(made.top + (made.bottom - made.top) / 2, d[1] / 2) << "centred with its bar";
            RECT made_client{};
            ASSERT_TRUE(GetClientRect(g_hWnd, &made_client));
            for (int round = 1; round <= 3; ++round) {
                SCOPED_TRACE(round);
                ToggleFullScreen();
                ASSERT_FALSE(g_Windowed);
                EXPECT_FALSE(SmallWindowShown()) << "full screen shows the whole picture";
                sys_file.visible_width = 1280;  // as the display switch sets it for full screen
                sys_file.visible_height = 720;
                ToggleFullScreen();
                ASSERT_TRUE(g_Windowed);
                RECT back{}, client{};
                ASSERT_TRUE(GetWindowRect(g_hWnd, &back));
                ASSERT_TRUE(GetClientRect(g_hWnd, &client));
                EXPECT_EQ(back.left, made.left);
                EXPECT_EQ(back.top, made.top);
                EXPECT_EQ(back.right, made.right);
                EXPECT_EQ(back.bottom, made.bottom);
                EXPECT_EQ(client.right, made_client.right);
                EXPECT_EQ(client.bottom, made_client.bottom);
                if (p.mode == SYS_WINDOW_SCALED) {
                    EXPECT_EQ(sys_file.visible_width, uint32_t(p.client_w)) << "the picture is small again";
                    EXPECT_EQ(sys_file.visible_height, uint32_t(p.client_h));
                }
            }
            DestroyWindow(g_hWnd);
            g_hWnd = nullptr;
            g_hMenu = nullptr;
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
    sys_file.window_mode = 0;
    sys_file.sprite_scale_width = sys_file.sprite_scale_height = 0;
    g_DesktopWidth = g_DesktopHeight = 0;
    ChangeDisplaySettingsA(nullptr, 0);
    shim_headless_desktop_set(0, 0);
}

}  // namespace
