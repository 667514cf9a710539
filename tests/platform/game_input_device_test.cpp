// GameInput over the DirectInput stand-in: a (virtual) joystick is found,
// its axes are calibrated, and its state reaches the pad words only while pad
// input is on; the keyboard always does. Every mouse press and every key
// press counts, also one whose release falls in the same frame.
#include "platform/game_input.h"
#include "platform/input_words.h"
#include "platform/startup.h"

#include "app/sys_file.h"
#include "shim_hooks.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A small shown window with the focus, for the devices to read; closed again
// after the test.
class InputWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_test_window_class("game input test");
        g_hWnd = CreateWindowExA(0, "game input test", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(g_hWnd, nullptr);
        ShowWindow(g_hWnd, SW_SHOW);
        shim_focus_event(true);
    }
    void TearDown() override
    {
        if (g_PadRecords)
            GameInput::Release();
        DestroyWindow(g_hWnd);
        g_hWnd = nullptr;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};
class GameInputDevices : public InputWindow {};
class GameInputMouse : public InputWindow {};
class GameInputKeys : public InputWindow {};

// Presses and releases frame by frame, as the pump delivers them between two
// frames (d down, u up, D the down of a double click's second press), and
// two readings after each frame, as digits.
struct LatchCase {
    const char* name;
    std::vector<std::string> frames;
    const char* first;
    const char* second;
};

// Each case after two quiet frames: `send` posts one event, `update` runs
// the frame's reading, `read` gives the two readings.
template <class Send, class Update, class Read>
void expect_latched(const std::vector<LatchCase>& cases, Send send, Update update, Read read)
{
    auto frame = [&](const std::string& events) {
        for (char c : events)
            send(c);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        update();
    };
    for (const LatchCase& c : cases) {
        frame("");
        frame("");
        std::string first, second;
        for (const std::string& events : c.frames) {
            frame(events);
            const auto [a, b] = read();
            first += char('0' + a);
            second += char('0' + b);
        }
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(second, c.second) << c.name;
    }
}

TEST_F(GameInputDevices, AJoystickIsOpenedCalibratedAndReadIntoThePadWords)
{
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
}

// The left button: its down flag and its state (0 up, 1 released, 2
// pressed, 3 held).
TEST_F(GameInputMouse, EveryPressCountsForOneFrameAndItsReleaseOnTheNext)
{
    ASSERT_TRUE(GameInput::Init());
    expect_latched(
        {
            {"a quick click", {"du", "", ""}, "100", "210"},
            {"a click held over frames", {"d", "", "u", ""}, "1100", "2310"},
            {"a double click inside one frame", {"duDu", "", "", ""}, "1010", "2121"},
            {"a double click over two frames", {"du", "Du", "", ""}, "1010", "2121"},
            {"a release and a new press inside one frame", {"d", "", "ud", "", "u", ""}, "110100", "231210"},
            {"a press, release and press inside one frame", {"dud", "", "u", ""}, "1010", "2121"},
            {"three clicks in a frame count as two", {"duduDu", "", "", "", ""}, "10100", "21210"},
        },
        [](char c) { shim_mouse_button_event(1, c != 'u', c == 'D' ? 2 : 1); }, [] { GameInput::Update(); },
        [] { return std::pair{int(g_Mouse.down[0]), int(g_Mouse.state[0])}; });
}

// Escape: its key state, and the cancel button's new press in the words.
TEST_F(GameInputKeys, EveryKeyPressCountsForOneFrameAndItsReleaseOnTheNext)
{
    std::memset(&sys_file, 0, sizeof sys_file);
    ASSERT_TRUE(GameInput::Init());
    InitInputMapping();
    expect_latched(
        {
            {"a quick tap", {"du", "", ""}, "100", "100"},
            {"a key held over frames", {"d", "", "u", ""}, "1100", "1000"},
            {"two taps inside one frame", {"dudu", "", "", ""}, "1010", "1010"},
            {"a release and a new press inside one frame", {"d", "", "ud", "", "u", ""}, "110100", "100100"},
            {"three taps in a frame count as two", {"dududu", "", "", "", ""}, "10100", "10100"},
        },
        [](char c) { shim_key_event("Escape", c == 'd'); },
        [] {
            GameInput::Update();
            GameInput::UpdatePads();
            UpdateInputWords();
        },
        [] { return std::pair{int(g_KeyState[DIK_ESCAPE]), (g_BtnTrigger & 0x800) ? 1 : 0}; });
}

}  // namespace
