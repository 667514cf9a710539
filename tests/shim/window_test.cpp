// Windows and messages made from SDL events: creation and activation,
// characters in Shift-JIS, closing, mouse moves, double clicks, the wheel,
// the key state, and message boxes with nobody to answer them.
#include <windows.h>

#include "shim_hooks.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds events to the windowing shim through the shim_ calls, pumps the message queue, and checks
// what reached the window procedure. record_proc notes each message in g_seen and passes it on to
// DefWindowProcA, whose default handling may send further ones. The fixture empties g_seen once
// its window is up, so a test sees only what its own events brought about. Tests that check
// messages or key state call drain after the event and before the check. The message box and
// display mode tests use no window of their own.
std::vector<MSG> g_seen;

LRESULT record_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    // Recorded before the default handling, so a message that DefWindowProcA sends in turn lands
    // after the one that caused it. Time and position are left zero.
    g_seen.push_back(MSG{hwnd, msg, wparam, lparam, 0, {}});
    if (msg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class outlives each test's window, so it is registered once for the whole run.
        // CS_DBLCLKS is needed for the double-click test, as a window gets no double-click
        // messages without it.
        static bool registered = false;
        if (!registered) {
            ASSERT_TRUE(register_test_window_class("shim test", record_proc, CS_DBLCLKS));
            registered = true;
        }
        g_seen.clear();
        hwnd_ = CreateWindowExA(0, "shim test", "タイトル", WS_POPUP | WS_CAPTION, 10, 10, 320 + 6, 240 + 29,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        ShowWindow(hwnd_, SW_SHOW);
        drain();
        // Showing the window produces messages of its own; they are dropped so that tests can
        // count from index 0.
        g_seen.clear();
    }
    void TearDown() override
    {
        // The closing test has already destroyed its window by now.
        if (IsWindow(hwnd_))
            DestroyWindow(hwnd_);
        MSG m;
        // DestroyWindow makes record_proc post WM_QUIT. Left in the queue, it would end the next
        // test's first drain early.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Dispatches everything waiting; answers whether WM_QUIT came.
    bool drain()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT belongs to no window and is not dispatched; messages behind it stay queued.
            if (m.message == WM_QUIT)
                return true;
            DispatchMessageA(&m);
        }
        return false;
    }
    std::vector<UINT> messages() const
    {
        std::vector<UINT> out;
        for (const MSG& m : g_seen)
            out.push_back(m.message);
        return out;
    }
    HWND hwnd_ = nullptr;
};

TEST_F(Window, TheClientAreaIsTheSizeLessTheReportedFrame)
{
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd_, &client));
    // SetUp asked for 326 x 269; less the frame's 6 and 29 that leaves 320 x 240.
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    char title[32];
    GetWindowTextA(hwnd_, title, sizeof title);
    EXPECT_STREQ(title, "タイトル");
}

TEST_F(Window, TypedTextArrivesAsShiftJisCharacters)
{
    shim_text_event("A\xe3\x81\x82");  // "A" and hiragana a
    drain();
    std::vector<WPARAM> chars;
    for (const MSG& m : g_seen)
        if (m.message == WM_CHAR)
            chars.push_back(m.wParam);
    // The event carries UTF-8, but WM_CHAR carries one Shift-JIS byte at a time, so the single
    // hiragana arrives as two messages, lead byte 0x82 first.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'A', 0x82, 0xA0}));
}

TEST_F(Window, ADetachedInputContextTurnsTextInputOff)
{
    // The call returns the context it replaces. It has to be kept, since handing it back is what
    // turns text input on again below.
    const HIMC own = ImmAssociateContext(hwnd_, nullptr);
    EXPECT_NE(own, nullptr) << "the window had its context";
    EXPECT_FALSE(shim_text_input_active()) << "game keys reach the game, not an input method";
    EXPECT_EQ(ImmAssociateContext(hwnd_, nullptr), nullptr) << "already detached";
    ImmAssociateContext(hwnd_, own);
    EXPECT_TRUE(shim_text_input_active()) << "text is asked for again";
}

TEST_F(Window, ClosingGoesThroughCloseAndDestroyToQuit)
{
    // Only the first message comes from the event. The default handling turns SC_CLOSE into
    // WM_CLOSE and that into DestroyWindow, and record_proc answers WM_DESTROY with the quit that
    // drain reports.
    shim_close_event();
    EXPECT_TRUE(drain());
    const std::vector<UINT> seen = messages();
    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_EQ(seen[1], static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(seen[2], static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(hwnd_));
}

TEST_F(Window, MouseMovesAreMergedAndDoubleClicksAndTheWheelArrive)
{
    shim_mouse_move_event(5, 6);
    shim_mouse_move_event(7, 8);
    // Three moves wait in the queue together, and only one message may come out, with this last
    // position.
    shim_mouse_move_event(100, 50);
    shim_mouse_button_event(1, true, 2);
    shim_mouse_wheel_event(-1);
    drain();
    int moves = 0;
    for (const MSG& m : g_seen) {
        if (m.message == WM_MOUSEMOVE) {
            ++moves;
            EXPECT_EQ(LOWORD(m.lParam), 100);
            EXPECT_EQ(HIWORD(m.lParam), 50);
        }
        if (m.message == WM_MOUSEWHEEL) {
            // HIWORD is unsigned: one notch down reads as 65416 and becomes -120 only through the
            // signed cast.
            EXPECT_EQ(static_cast<int16_t>(HIWORD(m.wParam)), -120);
        }
    }
    EXPECT_EQ(moves, 1);
    const std::vector<UINT> seen = messages();
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_LBUTTONDBLCLK)), seen.end());
    EXPECT_NE(GetKeyState(VK_LBUTTON) & 0x80, 0);
    POINT p{};
    GetCursorPos(&p);
    // GetCursorPos answers in screen coordinates and the window was placed at 10, 10, so the point
    // must be converted before it can equal the event's.
    ScreenToClient(hwnd_, &p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 50);
    shim_mouse_button_event(1, false, 2);
    drain();
    EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x80, 0);
}

TEST_F(Window, KeysSetTheirVirtualKeyAndTheGenericShift)
{
    ASSERT_TRUE(shim_key_event("Right Shift", true));
    ASSERT_TRUE(shim_key_event("F1", true));
    drain();
    BYTE state[256];
    GetKeyboardState(state);
    EXPECT_TRUE(state[VK_RSHIFT] & 0x80);
    // One physical key sets two entries, its own side and the generic VK_SHIFT, and the release
    // must clear the generic one too.
    EXPECT_TRUE(state[VK_SHIFT] & 0x80);
    EXPECT_TRUE(state[VK_F1] & 0x80);
    // A held key's byte has its top bit set, so 0x80 widens to 0xFF80. The mask leaves out the low
    // seven bits, where the toggle bit lies.
    EXPECT_EQ(static_cast<uint16_t>(GetKeyState(VK_F1)) & 0xFF80, 0xFF80) << "the byte, sign-extended";
    shim_key_event("Right Shift", false);
    shim_key_event("F1", false);
    drain();
    GetKeyboardState(state);
    EXPECT_FALSE(state[VK_SHIFT] & 0x80);
    EXPECT_FALSE(state[VK_F1] & 0x80);
}

TEST_F(Window, LosingTheFocusDeactivatesAndReleasesKeys)
{
    shim_key_event("Z", true);
    shim_focus_event(false);
    drain();
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_ACTIVATEAPP));
    EXPECT_EQ(g_seen.back().wParam, 0u);
    // No release of Z was ever sent, so losing the focus itself must have cleared the key;
    // otherwise it would stay held.
    EXPECT_EQ(GetKeyState('Z') & 0x80, 0);
    shim_focus_event(true);
    drain();
    EXPECT_EQ(g_seen.back().wParam, 1u);
}

TEST(MessageBox, WithNobodyToAnswerTheDefaultButtonIsTaken)
{
    ASSERT_TRUE(shim_headless());
    shim_message_boxes_clear();
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // The default button here would give IDOK, so IDCANCEL proves that the scripted answer was
    // used.
    shim_message_box_script(IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "scripted", "caption", MB_OKCANCEL), IDCANCEL);
    // Five boxes were asked for since the clear, the scripted one last, at index 4.
    ASSERT_EQ(shim_message_boxes().size(), 5u);
    EXPECT_EQ(shim_message_boxes()[4].text, "scripted");
    shim_message_boxes_clear();
}

TEST(DisplayModes, AChangeIsAcceptedOnlyForAListedMode)
{
    DEVMODEA current{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_GT(current.dmPelsWidth, 0u) << "a headless display still has a size";
    EXPECT_EQ(current.dmBitsPerPel, 32u);
    DEVMODEA first{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 0, &first));
    // dmFields says which members of the structure count in the request.
    first.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    EXPECT_EQ(ChangeDisplaySettingsA(&first, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    // Copies the mode just accepted and changes only the width, so the refusal can have no other
    // cause.
    DEVMODEA odd = first;
    odd.dmPelsWidth = 123;
    EXPECT_EQ(ChangeDisplaySettingsA(&odd, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    // A null mode goes back to the display's default settings.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

// A display that lists only its own mode (an X server without mode changes,
// such as Xvfb) still offers the common sizes below it, scaled, so that a
// 1280 x 720 full screen can be chosen; nothing above the desktop is offered,
// and a size the display has is not listed twice.
TEST(DisplayModes, CommonSizesTheDisplayLacksAreListedAsScaled)
{
    const std::vector<ShimDisplayMode> own = {{1920, 1080, 32, 60, false}, {1280, 1024, 32, 75, false},
                                              {1280, 720, 16, 60, false}};
    const std::vector<ShimDisplayMode> all = shim_display_modes_with_scaled(own, 1920, 1080, 60);
    ASSERT_GE(all.size(), own.size());
    // Width and height are packed into one number, 1920 x 1080 as 19201080, so that one comparison
    // covers both; heights stay below 10000.
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(all[i].width * 10000 + all[i].height, own[i].width * 10000 + own[i].height) << "own modes first";
    auto count = [&](int w, int h, int bits, bool scaled) {
        int n = 0;
        for (const ShimDisplayMode& m : all)
            n += m.width == w && m.height == h && m.bits == bits && m.scaled == scaled;
        return n;
    };
    // own32 and scaled32 are how many entries of that size at 32 bits are expected from the
    // display and from scaling. A size with 1 and 0 must not be listed a second time as scaled.
    const struct {
        int w, h;
        int own32, scaled32;
    } cases[] = {
        {1920, 1080, 1, 0},  // the desktop's own mode
        {1280, 1024, 1, 0},  // the display has it
        {1280, 720, 0, 1},   // only at 16 bits on the display: scaled at 32
        {1280, 800, 0, 1},   {640, 480, 0, 1},
        {1920, 1200, 0, 0},  // taller than the desktop
        {2560, 1440, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(count(c.w, c.h, 32, false), c.own32);
        EXPECT_EQ(count(c.w, c.h, 32, true), c.scaled32);
    }
    for (const ShimDisplayMode& m : all) {
        if (m.scaled) {
            // Scaled entries take the desktop's rate passed in, not the 75 of the display's 1280 x
            // 1024 mode.
            EXPECT_EQ(m.refresh, 60);
        }
    }
}

}  // namespace
