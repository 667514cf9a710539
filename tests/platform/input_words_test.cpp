// Button words and key repeat: the frame sequences of held keys, sticks and
// mouse buttons, the mapping of pad bits to game buttons, and the
// configuration read from the system file.
#include "platform/game_input.h"
#include "platform/input_words.h"

#include "app/game_main.h"
#include "app/sys_file.h"
#include "platform/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Pad record 0 as InitInputMapping sets it up, without any device.
struct MappedPad {
    MappedPad()
    {
        records.resize(PAD_MAX);
        std::memset(records.data(), 0, sizeof(PadRecord) * PAD_MAX);
        g_PadRecords = records.data();
        std::memset(&sys_file, 0, sizeof sys_file);
        InitInputMapping();
    }
    ~MappedPad() { g_PadRecords = nullptr; }
    PadRecord& pad() { return records[0]; }
    std::vector<PadRecord> records;
};

// Frames (counted from the first frame the bit is down) on which the pad's
// repeat word has the bit, over a hold of `frames` frames.
std::vector<int> repeat_frames(PadRecord& pad, int bit, int frames)
{
    std::vector<int> out;
    pad.current = pad.previous = 0;
    std::memset(pad.counters, 0, sizeof pad.counters);
    for (int f = 1; f <= frames; ++f) {
        GameInput::StepWords(pad, uint64_t{1} << bit);
        if ((pad.repeat >> bit) & 1)
            out.push_back(f);
    }
    return out;
}

TEST(InputWords, HeldPadBitsRepeatWithTheirOwnTiming)
{
    MappedPad m;
    struct Case {
        const char* what;
        int bit;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {"Return (defaults 30, 3)", 20, {2, 35, 38, 41}},
        {"up arrow (20, 3)", 0, {2, 23, 26, 29, 32, 35, 38, 41}},
        {"right stick up (7, 1)", 48, {2, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                       29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repeat_frames(m.pad(), c.bit, 41), c.frames) << c.what;
}

TEST(InputWords, TriggerOnTheFirstFrameHoldFromTheSecond)
{
    MappedPad m;
    PadRecord& pad = m.pad();
    GameInput::StepWords(pad, uint64_t{1} << 20);
    const uint8_t defaults[8] = {4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(MapPadWord(pad.trigger, defaults), 0x1000u);
    EXPECT_EQ(pad.hold, 0u);
    GameInput::StepWords(pad, uint64_t{1} << 20);
    EXPECT_EQ(pad.trigger, 0u);
    EXPECT_EQ(pad.hold, uint64_t{1} << 20);
}

// The input mode follows the last device used. A key counts from its second
// frame down, as a held key; a press already up again by then counts on that
// frame all the same (its next decide must reach the key cursor, not a
// pointer resting beside the window).
TEST(InputWords, AKeyPressOfOneFrameLeavesMouseModeAndTheMouseTakesItBack)
{
    MappedPad m;
    PadRecord& pad = m.pad();
    const MouseState mouse_before = g_Mouse;
    g_Mouse = {};
    UpdateInputWords();  // the pointer's position as the previous one
    struct Step {
        const char* what;
        uint64_t pad_bits;  // pad bits down this frame
        int mouse_dx;       // the pointer moved by this much
        bool left_button;
        int mode;           // g_KeyInputMode after the frame
    };
    const Step steps[] = {
        {"start", 0, 0, false, 0},
        {"Return down for one frame", uint64_t{1} << 20, 0, false, 0},
        {"Return up: counted as held", 0, 0, false, 1},
        {"nothing", 0, 0, false, 1},
        {"the pointer moves", 0, 5, false, 0},
        {"the pointer rests", 0, 0, false, 0},
        {"a left click", 0, 0, true, 0},
        {"Escape down for one frame", uint64_t{1} << 21, 0, false, 0},
        {"Escape up, the pointer moving: the key wins", 0, 5, false, 1},
        {"the pointer moves", 0, 5, false, 0},
        {"an arrow down, the pointer moving", 1, 5, false, 0},
        {"the arrow held, the pointer moving: the key wins", 1, 5, false, 1},
        {"the arrow up, the pointer moving", 0, 5, false, 0},
        {"an arrow held two frames", 1, 0, false, 0},
        {"", 1, 0, false, 1},
        {"the arrow up", 0, 0, false, 1},
    };
    g_KeyInputMode = 0;
    for (const Step& s : steps) {
        GameInput::StepWords(pad, s.pad_bits);
        g_Mouse.x += s.mouse_dx;
        g_Mouse.down[0] = s.left_button;
        UpdateInputWords();
        EXPECT_EQ(g_KeyInputMode, s.mode) << s.what;
    }
    g_Mouse = mouse_before;
    g_KeyInputMode = 0;
}

// Full screen with the menu bar down shows the frame in a smaller box below
// the bar, of the frame's own shape: the pointer is taken back into the
// frame's pixels there, and is taken as it is otherwise.
TEST(InputWords, WithTheMenuBarDownThePointerIsTakenBackIntoTheFrame)
{
    MappedPad m;
    const MouseState mouse_before = g_Mouse;
    const bool windowed_before = g_Windowed;
    g_WindowWidth = 1280;
    g_WindowHeight = 720;
    g_LetterboxX = g_LetterboxY = 0;
    const struct {
        const char* what;
        bool windowed, bar;
        POINT client, frame;
    } cases[] = {
        {"a window", true, false, {100, 50}, {100, 50}},
        {"full screen", false, false, {100, 50}, {100, 50}},
        {"the bar down: the box's top left", false, true, {18, 0}, {0, 0}},
        {"its middle", false, true, {640, 350}, {640, 360}},
        {"its bottom right", false, true, {1262, 700}, {1280, 720}},
        {"on the bar", false, true, {18, -10}, {0, -10}},
    };
    for (const auto& c : cases) {
        g_Windowed = c.windowed;
        g_MenuBarShown = c.bar ? 1 : 0;
        g_Mouse.x = c.client.x;
        g_Mouse.y = c.client.y;
        UpdateInputWords();
        EXPECT_EQ(g_MouseX, c.frame.x) << c.what;
        EXPECT_EQ(g_MouseY, c.frame.y) << c.what;
    }
    g_MenuBarShown = 0;
    g_Windowed = windowed_before;
    g_Mouse = mouse_before;
}

// The cursors follow the repeat word. A held arrow repeats from its second
// frame; an arrow already up by then makes its one step on the frame it
// comes up, so a short tap is never lost. Every key does the same (a few
// screens take Return by the repeat word): a press of one frame repeats as
// one of two frames does.
TEST(InputWords, AnArrowTappedForOneFrameStillStepsOnce)
{
    MappedPad m;
    PadRecord& pad = m.pad();
    const MouseState mouse_before = g_Mouse;
    g_Mouse = {};
    struct Step {
        const char* what;
        uint64_t pad_bits;  // pad bits down this frame
        uint32_t repeat;    // g_BtnRepeat after the frame
    };
    const Step steps[] = {
        {"start", 0, 0},
        {"down arrow down for one frame", uint64_t{1} << 1, 0},
        {"up again: its step", 0, 0x2},
        {"nothing", 0, 0},
        {"right arrow down", uint64_t{1} << 3, 0},
        {"held: the pad's step, and no second one", uint64_t{1} << 3, 0x8},
        {"up", 0, 0},
        {"Return down for one frame", uint64_t{1} << 20, 0},
        {"up: Return's one repeat too, as a press of two frames", 0, 0x1000},
        {"nothing", 0, 0},
        {"Return down for two frames", uint64_t{1} << 20, 0},
        {"held: the pad's repeat, and no second one", uint64_t{1} << 20, 0x1000},
        {"up", 0, 0},
    };
    UpdateInputWords();
    for (const Step& s : steps) {
        GameInput::StepWords(pad, s.pad_bits);
        UpdateInputWords();
        EXPECT_EQ(g_BtnRepeat, s.repeat) << s.what;
    }
    g_Mouse = mouse_before;
    g_KeyInputMode = 0;
}

TEST(InputWords, ARepeatIntervalOfZeroNeverDividesByZero)
{
    MappedPad m;
    PadRecord& pad = m.pad();
    pad.repeatStart[5] = 4;
    pad.repeatInterval[5] = 0;
    const std::vector<int> frames = repeat_frames(pad, 5, 8);
    EXPECT_EQ(frames, (std::vector<int>{2, 7, 8})) << "after the start every frame repeats";
}

TEST(InputWords, PadBitsMapToGameButtons)
{
    const uint8_t defaults[8] = {4, 5, 6, 7, 8, 9, 10, 11};
    struct Case {
        int bit;
        uint32_t word;
    };
    const Case cases[] = {
        {0, 0x1}, {24, 0x1}, {1, 0x2}, {25, 0x2}, {2, 0x4}, {26, 0x4}, {3, 0x8}, {27, 0x8},
        {21, 0x800}, {20, 0x1000}, {23, 0x1000}, {22, 0x2000}, {4, 0x10000}, {11, 0x800000},
        {48, 0x10000000}, {49, 0x20000000}, {50, 0x40000000}, {51, 0x80000000}, {12, 0}, {44, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapPadWord(uint64_t{1} << c.bit, defaults), c.word) << "pad bit " << c.bit;
}

TEST(InputWords, ConfiguredSlotsOutsideThePadBitsDriveNothing)
{
    // Slots come from the system file as bytes: one past the 52 pad bits
    // (or past a 64-bit word) must neither shift out of range nor match.
    const uint8_t slots[8] = {12, 200, 64, 63, 52, 5, 6, 7};
    EXPECT_EQ(MapPadWord(uint64_t{1} << 12, slots), 0x10000u) << "game button 1 moved to pad bit 12";
    EXPECT_EQ(MapPadWord(~uint64_t{0} & ~((uint64_t{1} << 12) | (0xEull << 4) | (0xFFFull << 20) | 0xF | (0xFull << 48)), slots), 0u);
    EXPECT_EQ(MapPadWord(uint64_t{1} << 4, slots), 0u) << "joystick button 0 then drives no game button";
}

TEST(InputWords, AConfiguredKeyReplacesItsSlotsKey)
{
    MappedPad m;
    sys_file.pad_slots_set = 1;
    sys_file.keys_set = 1;
    const uint8_t slots[8] = {12, 5, 6, 7, 8, 9, 10, 11};
    const uint8_t keys[16] = {'A', 'X', 'C', 'V', 'F', 'G', 'H', 'J', VK_PRIOR, VK_NEXT, 'Q', 'W', 'E', 'A', 'S', 'D'};
    std::memcpy(sys_file.pad_slots, slots, 8);
    std::memcpy(sys_file.keys, keys, 16);
    InitInputMapping();
    EXPECT_EQ(m.pad().keyMap[12], 0x1E) << "DIK_A drives pad bit 12";
    EXPECT_EQ(m.pad().keyMap[4], DIK_Z) << "bit 4 keeps its own key";
    uint8_t key_state[256] = {};
    key_state[0x1E] = 1;
    const uint64_t bits = GameInput::BitsOf(m.pad(), false, key_state, true);
    EXPECT_EQ(MapPadWord(bits, slots), 0x10000u);
}

TEST(InputWords, MouseAndHotkeyRepeatMachine)
{
    // A held left button: repeat on its first frame, 11 frames later, then
    // every 4 frames; the mouse moving with it and then stopping (bit 0x100)
    // keeps the count.
    RepeatMachine m{};
    uint32_t prev = 0;
    std::vector<int> frames;
    for (int f = 1; f <= 24; ++f) {
        const uint32_t cur = 0x200 | (f <= 6 ? 0x100u : 0u);
        if (RepeatStep(m, cur, prev) & 0x200)
            frames.push_back(f);
        prev = cur;
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 12, 16, 20, 24}));

    // Another bit changing restarts the delay.
    RepeatMachine r{};
    EXPECT_EQ(RepeatStep(r, 0x200, 0), 0x200u);
    for (int f = 2; f <= 5; ++f)
        RepeatStep(r, 0x200, 0x200);
    EXPECT_EQ(RepeatStep(r, 0x8200, 0x200), 0x8000u) << "Shift pressed: a new trigger";
    EXPECT_EQ(r.counter, 0);
}

TEST(InputWords, VirtualKeysOfTheJapaneseLayout)
{
    struct Case {
        int vk;
        uint8_t dik;
    };
    const Case cases[] = {{'A', 0x1E}, {'Z', 0x2C}, {'0', 0x0B}, {'1', 0x02}, {VK_RETURN, 0x1C}, {VK_ESCAPE, 0x01},
                          {VK_F1, 0x3B}, {VK_F11, 0x57}, {VK_NUMPAD0, 0x52}, {VK_NUMPAD8, 0x48}, {VK_PRIOR, 0xC9},
                          {VK_OEM_1, 0x92}, {VK_OEM_3, 0x91}, {VK_OEM_7, 0x90}, {VK_OEM_5, 0x7D}, {VK_MENU, 0xDD},
                          {VK_LBUTTON, 0}, {0xFF, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(g_VkToDik[c.vk], c.dik) << "vk " << c.vk;
}

TEST(GameInput, AxesHatsAndButtonsAfterARead)
{
    PadRecord pad{};
    for (int i = 0; i < 6; ++i) {
        pad.centre[i] = 32767;
        pad.halfRange[i] = 32768;
    }
    pad.raw.axes[0] = 32767;          // at rest
    pad.raw.axes[1] = 32767 + 1500;   // within 5 %: rest
    pad.raw.axes[2] = 65535;          // full
    pad.raw.axes[3] = 0;              // full the other way
    pad.halfRange[4] = 0;             // no range: reads 0
    pad.raw.axes[4] = 1234;
    pad.raw.pov[0] = 4500;
    pad.raw.pov[1] = 0xFFFFFFFF;
    pad.raw.pov[2] = 0x0000FFFF;
    pad.raw.buttons[0] = 0x80;
    pad.raw.buttons[1] = 0x7F;
    GameInput::NormaliseRaw(pad);
    EXPECT_EQ(pad.raw.axes[0], 0);
    EXPECT_EQ(pad.raw.axes[1], 0);
    EXPECT_EQ(pad.raw.axes[2], 65535);
    EXPECT_EQ(pad.raw.axes[3], -65533);
    EXPECT_EQ(pad.raw.axes[4], 0);
    EXPECT_EQ(pad.rawAxes[2], 65535);
    EXPECT_EQ(pad.raw.pov[0], 45u);
    EXPECT_EQ(pad.raw.pov[1], 0xFFFFFFFFu);
    EXPECT_EQ(pad.raw.pov[2], 0xFFFFFFFFu);
    EXPECT_EQ(pad.raw.buttons[0], 1);
    EXPECT_EQ(pad.raw.buttons[1], 0);
}

TEST(GameInput, HatAndSticksSetDirectionBits)
{
    PadRecord pad{};
    pad.device = reinterpret_cast<IDirectInputDevice8A*>(1);  // only tested for presence
    pad.hatOn = 1;
    const uint8_t no_keys[256] = {};
    struct Case {
        uint32_t hat;
        uint64_t bits;
    };
    const Case hats[] = {{0, 0x1}, {30, 0}, {45, 0x9}, {90, 0x8}, {135, 0xA}, {180, 0x2},
                         {225, 0x6}, {270, 0x4}, {315, 0x5}, {0xFFFFFFFF, 0}};
    for (const Case& c : hats) {
        pad.raw.pov[0] = c.hat;
        EXPECT_EQ(GameInput::BitsOf(pad, true, no_keys, false), c.bits) << "hat " << c.hat;
    }
    pad.raw.pov[0] = 0xFFFFFFFF;
    pad.raw.axes[1] = -40000;  // left stick up
    EXPECT_EQ(GameInput::BitsOf(pad, true, no_keys, false), (uint64_t{1} << 0) | (uint64_t{1} << 44));
    EXPECT_EQ(GameInput::BitsOf(pad, false, no_keys, false), 0u) << "pad input off: only keys count";
    pad.raw.axes[1] = 0;
    pad.hasAxis[3] = pad.hasAxis[4] = 1;
    pad.raw.axes[4] = 40000;  // Ry down
    EXPECT_EQ(GameInput::BitsOf(pad, true, no_keys, false), uint64_t{1} << 49);
    pad.hasAxis[2] = pad.hasAxis[5] = 1;
    pad.raw.axes[2] = -40000;  // Z left while Rz rests: only Z counts
    EXPECT_EQ(GameInput::BitsOf(pad, true, no_keys, false), uint64_t{1} << 50);
}

}  // namespace
