// GameInput over the DirectInput stand-in: a (virtual) joystick is found,
// its axes are calibrated, and its state reaches the pad words only while pad
// input is on; the keyboard always does. Every mouse press and every key
// press counts, also one whose release falls in the same frame.
#include "platform/game_input.h"
#include "platform/input_words.h"
#include "platform/startup.h"

#include "app/sys_file.h"
#include "shim_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(GameInputDevices, AJoystickIsOpenedCalibratedAndReadIntoThePadWords)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "game input test";
    RegisterClassExA(&wc);
    g_hWnd = CreateWindowExA(0, "game input test", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(g_hWnd, nullptr);
    ShowWindow(g_hWnd, SW_SHOW);
    shim_focus_event(true);
    if (!shim_joystick_attach(6, 16, 1))
        GTEST_SKIP() << "SDL cannot make a virtual joystick here";
    std::memset(&sys_file, 0, sizeof sys_file);

    ASSERT_TRUE(GameInput::Init());
    EXPECT_EQ(g_PadMax, 16u);
    ASSERT_EQ(g_PadCount, 1u);
    PadRecord& pad = g_PadRecords[0];
    for (int a = 0; a < 6; ++a) {
        EXPECT_EQ(pad.hasAxis[a], 1) << a;
        EXPECT_EQ(pad.centre[a], 32767) << a;
        EXPECT_EQ(pad.halfRange[a], 32768) << a;
    }
    InitInputMapping();

    for (int a = 0; a < 6; ++a)
        shim_joystick_axis(a, 0);   // a pad at rest (SDL starts triggers at one end)
    shim_joystick_axis(1, -30000);  // left stick up
    shim_joystick_hat(0, 45);       // up and right
    shim_joystick_button(0, true);
    shim_key_event("C", true);      // game button 3: pad bit 6
    sys_file.pad_input_off = 0;
    GameInput::Update();
    GameInput::UpdatePads();
    EXPECT_EQ(pad.raw.pov[0], 45u);
    EXPECT_EQ(pad.raw.axes[0], 0) << "a centred axis reads 0";
    EXPECT_LT(pad.raw.axes[1], -32768);
    const uint64_t bit = 1;
    EXPECT_EQ(pad.current, (bit << 0) | (bit << 3) | (bit << 44) | (bit << 4) | (bit << 6));

    sys_file.pad_input_off = 1;  // as every start sets it
    GameInput::Update();
    GameInput::UpdatePads();
    EXPECT_EQ(pad.current, bit << 6) << "only the keyboard reaches the words";

    shim_key_event("C", false);
    GameInput::Release();
    EXPECT_EQ(g_PadRecords, nullptr);
    shim_joystick_detach();
    DestroyWindow(g_hWnd);
    g_hWnd = nullptr;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Each frame's mouse events, as the pump delivers them between two frames:
// d down, u up, D the down of a double click's second press.
struct MouseFrames {
    const char* name;
    std::vector<std::string> frames;
    const char* down;   // the left button's down flag, frame by frame
    const char* state;  // its state: 0 up, 1 released, 2 pressed, 3 held
};

TEST(GameInputMouse, EveryPressCountsForOneFrameAndItsReleaseOnTheNext)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "game input mouse test";
    RegisterClassExA(&wc);
    g_hWnd = CreateWindowExA(0, "game input mouse test", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(g_hWnd, nullptr);
    ShowWindow(g_hWnd, SW_SHOW);
    shim_focus_event(true);
    ASSERT_TRUE(GameInput::Init());
    auto frame = [](const std::string& events) {
        for (char c : events)
            shim_mouse_button_event(1, c != 'u', c == 'D' ? 2 : 1);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        GameInput::Update();
    };
    const MouseFrames cases[] = {
        {"a quick click", {"du", "", ""}, "100", "210"},
        {"a click held over frames", {"d", "", "u", ""}, "1100", "2310"},
        {"a double click inside one frame", {"duDu", "", "", ""}, "1010", "2121"},
        {"a double click over two frames", {"du", "Du", "", ""}, "1010", "2121"},
        {"a release and a new press inside one frame", {"d", "", "ud", "", "u", ""}, "110100", "231210"},
        {"a press, release and press inside one frame", {"dud", "", "u", ""}, "1010", "2121"},
        {"three clicks in a frame count as two", {"duduDu", "", "", "", ""}, "10100", "21210"},
    };
    for (const MouseFrames& c : cases) {
        frame("");
        frame("");
        std::string down, state;
        for (const std::string& events : c.frames) {
            frame(events);
            down += char('0' + g_Mouse.down[0]);
            state += char('0' + g_Mouse.state[0]);
        }
        EXPECT_EQ(down, c.down) << c.name;
        EXPECT_EQ(state, c.state) << c.name;
    }
    GameInput::Release();
    DestroyWindow(g_hWnd);
    g_hWnd = nullptr;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Each frame's key events, as the pump delivers them between two frames:
// d Escape down, u Escape up.
struct KeyFrames {
    const char* name;
    std::vector<std::string> frames;
    const char* down;    // Escape's key state, frame by frame
    const char* cancel;  // the cancel button's new press, frame by frame
};

TEST(GameInputKeys, EveryKeyPressCountsForOneFrameAndItsReleaseOnTheNext)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "game input key test";
    RegisterClassExA(&wc);
    g_hWnd = CreateWindowExA(0, "game input key test", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(g_hWnd, nullptr);
    ShowWindow(g_hWnd, SW_SHOW);
    shim_focus_event(true);
    std::memset(&sys_file, 0, sizeof sys_file);
    ASSERT_TRUE(GameInput::Init());
    InitInputMapping();
    auto frame = [](const std::string& events) {
        for (char c : events)
            shim_key_event("Escape", c == 'd');
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        GameInput::Update();
        GameInput::UpdatePads();
        UpdateInputWords();
    };
    const KeyFrames cases[] = {
        {"a quick tap", {"du", "", ""}, "100", "100"},
        {"a key held over frames", {"d", "", "u", ""}, "1100", "1000"},
        {"two taps inside one frame", {"dudu", "", "", ""}, "1010", "1010"},
        {"a release and a new press inside one frame", {"d", "", "ud", "", "u", ""}, "110100", "100100"},
        {"three taps in a frame count as two", {"dududu", "", "", "", ""}, "10100", "10100"},
    };
    for (const KeyFrames& c : cases) {
        frame("");
        frame("");
        std::string down, cancel;
        for (const std::string& events : c.frames) {
            frame(events);
            down += char('0' + g_KeyState[DIK_ESCAPE]);
            cancel += (g_BtnTrigger & 0x800) ? '1' : '0';
        }
        EXPECT_EQ(down, c.down) << c.name;
        EXPECT_EQ(cancel, c.cancel) << c.name;
    }
    GameInput::Release();
    DestroyWindow(g_hWnd);
    g_hWnd = nullptr;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace
