// Button words, key repeat of the mouse and the hotkeys, key configuration.
// Owns the words, the two repeat machines and the capture states.
#include "platform/input_words.h"

#include "app/game_main.h"
#include "app/sys_file.h"
#include "platform/game3d.h"
#include "platform/game_input.h"
#include "platform/log.h"
#include "platform/startup.h"

#include <windows.h>

#include <cstring>

uint32_t g_BtnTrigger, g_BtnRepeat, g_BtnHold;
uint32_t g_HotkeyTrigger, g_HotkeyRepeat, g_HotkeyHold;
int32_t g_MouseX, g_MouseY, g_MousePrevY, g_MouseWheel;
int32_t g_KeyInputMode;
int32_t g_KeyCaptureState, g_KeyCaptured;
int32_t g_ButtonCaptureState, g_ButtonCaptured;

// A key went down in the last update (see UpdateInputWords).
static bool g_KeyPressedLastFrame;
// The keys and buttons that went down in the last update (see
// UpdateInputWords).
static uint32_t g_PadDownLastFrame;

// Windows virtual-key codes to DirectInput key codes, Japanese layout.
static constexpr auto make_vk_to_dik()
{
    struct Table {
        uint8_t v[256]{};
    } t;
    for (int i = 0; i < 26; ++i) {
        constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                         0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        t.v['A' + i] = letters[i];
    }
    t.v['0'] = 0x0B;
    for (int i = 1; i <= 9; ++i)
        t.v['0' + i] = static_cast<uint8_t>(0x01 + i);
    t.v[0x08] = 0x0E, t.v[0x09] = 0x0F, t.v[0x0D] = 0x1C, t.v[0x12] = 0xDD, t.v[0x13] = 0xC5, t.v[0x14] = 0x3A;
    t.v[0x1B] = 0x01, t.v[0x20] = 0x39, t.v[0x21] = 0xC9, t.v[0x22] = 0xD1, t.v[0x23] = 0xCF, t.v[0x24] = 0xC7;
    t.v[0x25] = 0xCB, t.v[0x26] = 0xC8, t.v[0x27] = 0xCD, t.v[0x28] = 0xD0, t.v[0x2D] = 0xD2, t.v[0x2E] = 0xD3;
    constexpr uint8_t numpad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (int i = 0; i < 10; ++i)
        t.v[0x60 + i] = numpad[i];
    t.v[0x6A] = 0x37, t.v[0x6B] = 0x4E, t.v[0x6C] = 0xB3, t.v[0x6D] = 0x4A, t.v[0x6E] = 0x53, t.v[0x6F] = 0xB5;
    for (int i = 0; i < 10; ++i)
        t.v[0x70 + i] = static_cast<uint8_t>(0x3B + i);
    t.v[0x7A] = 0x57, t.v[0x7B] = 0x58, t.v[0x7C] = 0x64, t.v[0x7D] = 0x65, t.v[0x7E] = 0x66;
    t.v[0x90] = 0x45, t.v[0x91] = 0x46, t.v[146] = 0x8D;
    t.v[0xBA] = 0x92, t.v[0xBB] = 0x27, t.v[0xBC] = 0x33, t.v[0xBD] = 0x0C, t.v[0xBE] = 0x34, t.v[0xBF] = 0x35;
    t.v[0xC0] = 0x91, t.v[0xDB] = 0x1A, t.v[0xDC] = 0x7D, t.v[0xDD] = 0x1B, t.v[0xDE] = 0x90, t.v[0xDF] = 0x93;
    return t;
}
static constexpr auto kVkToDik = make_vk_to_dik();
const uint8_t g_VkToDik[256] = {
#define R(i) kVkToDik.v[i]
#define R16(b) R(b), R(b + 1), R(b + 2), R(b + 3), R(b + 4), R(b + 5), R(b + 6), R(b + 7), R(b + 8), R(b + 9), \
    R(b + 10), R(b + 11), R(b + 12), R(b + 13), R(b + 14), R(b + 15)
    R16(0), R16(16), R16(32), R16(48), R16(64), R16(80), R16(96), R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240),
#undef R16
#undef R
};

namespace {

constexpr uint8_t kDefaultSlots[8] = {4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kDefaultKeys[16] = {'Z', 'X', 'C', 'V', 'F', 'G', 'H', 'J',
                                      VK_PRIOR, VK_NEXT, 'Q', 'W', 'E', 'A', 'S', 'D'};
constexpr uint32_t kHotkeyBits[8] = {0x1, 0x2, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200};

RepeatMachine g_MouseRepeat, g_HotkeyRepeatMachine;
uint32_t g_PrevMouseWord = 0;
int32_t g_PrevClientX = 0, g_PrevClientY = 0, g_PrevWheel = 0;

const uint8_t* slots()
{
    return sys_file.pad_slots_set ? sys_file.pad_slots : kDefaultSlots;
}

const uint8_t* keys()
{
    return sys_file.keys_set ? sys_file.keys : kDefaultKeys;
}

bool bit(uint64_t word, int n) { return n >= 0 && n < 64 && ((word >> n) & 1); }

}  // namespace

uint32_t MapPadWord(uint64_t w, const uint8_t slot[8])
{
    uint32_t out = 0;
    if (bit(w, 0) || bit(w, 24)) out |= 0x1;
    if (bit(w, 1) || bit(w, 25)) out |= 0x2;
    if (bit(w, 2) || bit(w, 26)) out |= 0x4;
    if (bit(w, 3) || bit(w, 27)) out |= 0x8;
    if (bit(w, 21)) out |= 0x800;
    if (bit(w, 20) || bit(w, 23)) out |= 0x1000;
    if (bit(w, 22)) out |= 0x2000;
    // A slot from the system file is a pad bit: one past the word's 52 bits
    // drives nothing (and is never used as a shift count).
    for (int k = 0; k < 8; ++k)
        if (slot[k] < PAD_BITS && bit(w, slot[k]))
            out |= 0x10000u << k;
    if (bit(w, 48)) out |= 0x10000000;
    if (bit(w, 49)) out |= 0x20000000;
    if (bit(w, 50)) out |= 0x40000000;
    if (bit(w, 51)) out |= 0x80000000;
    return out;
}

uint32_t RepeatStep(RepeatMachine& m, uint32_t cur, uint32_t prev)
{
    if ((cur ^ prev) & ~0x100u) {
        m.counter = 0;
        m.state = 0;
    } else {
        ++m.counter;
    }
    const uint32_t trigger = cur & ~prev;
    uint32_t repeat = 0;
    if (trigger) {
        repeat = trigger;
        m.state = 1;
        m.counter = 0;
    } else if (m.state == 1 && m.counter > 10) {
        m.state = 2;
        repeat = cur;
        m.counter = 0;
    } else if (m.state == 2 && m.counter > 3) {
        repeat = cur;
        m.counter = 0;
    }
    return repeat;
}

void InitInputMapping()
{
    g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
    g_HotkeyTrigger = g_HotkeyRepeat = g_HotkeyHold = 0;
    g_MouseX = g_MouseY = g_MousePrevY = g_MouseWheel = 0;
    g_KeyInputMode = 0;
    g_KeyPressedLastFrame = false;
    g_PadDownLastFrame = 0;
    g_KeyCaptureState = g_KeyCaptured = g_ButtonCaptureState = g_ButtonCaptured = 0;
    g_MouseRepeat = g_HotkeyRepeatMachine = RepeatMachine{};
    g_PrevMouseWord = 0;
    g_PrevClientX = g_PrevClientY = g_PrevWheel = 0;
    if (!g_PadRecords)
        return;
    PadRecord& pad = g_PadRecords[0];
    for (int i = 0; i < PAD_BITS; ++i) {
        const bool arrows = i <= 3 || (i >= 43 && i <= 47);
        const bool right_stick = i >= 48 && i <= 51;
        pad.repeatStart[i] = arrows ? 20 : right_stick ? 7 : 0;
        pad.repeatInterval[i] = arrows ? 3 : right_stick ? 1 : 0;
    }
    pad.hatOn = 1;
    g_PadsInUse = 1;
    g_RepeatStartDefault = 30;
    g_RepeatIntervalDefault = 3;
    g_KeyboardOnPad = true;
    for (int i = 0; i < 24; ++i)
        pad.padButtonMap[i] = i;
    static constexpr int32_t kKeyMap[28] = {0xC8, 0xD0, 0xCB, 0xCD, 0x2C, 0x2D, 0x2E, 0x2F, 0, 0,    0,    0,    0,    0,
                                            0,    0,    0,    0,    0,    0,    0x1C, 0x01, 0x0F, 0x9C, 0x48, 0x50, 0x4B, 0x4D};
    std::memcpy(pad.keyMap, kKeyMap, sizeof kKeyMap);
    const uint8_t* slot = slots();
    const uint8_t* key = keys();
    for (int k = 0; k < 8; ++k)
        if (slot[k] < 28)
            pad.keyMap[slot[k]] = g_VkToDik[key[k]];
}

void UpdateInputWords()
{
    BYTE vk[256];
    GetKeyboardState(vk);
    const uint8_t* slot = slots();
    const uint8_t* key = keys();
    const PadRecord* pad = g_PadRecords;

    if (g_KeyCaptureState == 1)
        for (int code = 0; code < 256; ++code)
            if ((vk[code] & 0x80) && g_VkToDik[code] != 0 && g_VkToDik[code] != 0x1C) {
                g_KeyCaptured = code;
                g_KeyCaptureState = 2;
                break;
            }
    if (pad && g_ButtonCaptureState != 0 && g_ButtonCaptureState != 2)
        for (int b = 4; b <= 19; ++b)
            if ((pad->trigger >> b) & 1) {
                g_ButtonCaptured = b;
                g_ButtonCaptureState = 2;
                break;
            }

    const uint32_t mapped_trigger = pad ? MapPadWord(pad->trigger, slot) : 0;
    const uint32_t mapped_repeat = pad ? MapPadWord(pad->repeat, slot) : 0;
    const uint32_t mapped_hold = pad ? MapPadWord(pad->hold, slot) : 0;

    uint32_t mouse = 0;
    if (g_Mouse.x != g_PrevClientX || g_Mouse.y != g_PrevClientY)
        mouse |= 0x100;
    if (g_Mouse.wheel > g_PrevWheel)
        mouse |= 0x10;
    if (g_Mouse.wheel < g_PrevWheel)
        mouse |= 0x20;
    if (g_Mouse.down[0]) mouse |= 0x200;
    if (g_Mouse.down[1]) mouse |= 0x400;
    if (g_Mouse.down[2]) mouse |= 0x40;
    if (vk[VK_CONTROL] & 0x80) mouse |= 0x4000;
    if (vk[VK_MENU] & 0x80) mouse |= 0x80;
    if (vk[VK_SHIFT] & 0x80) mouse |= 0x8000;

    // Full screen with the menu bar down shows the frame in a smaller box
    // below the bar: the pointer is taken back to the frame's own pixels.
    int32_t x = g_Mouse.x, y = g_Mouse.y;
    if (!g_Windowed && g_MenuBarShown) {
        const RECT box = Game3D::MenuBarFrameRect();
        const int32_t bw = box.right - box.left, bh = box.bottom - box.top;
        if (bw > 0 && bh > 0) {
            x = (x - box.left) * g_WindowWidth / bw;
            y = (y - box.top) * g_WindowHeight / bh;
        }
    }
    g_MousePrevY = g_MouseY;
    g_MouseX = x - g_LetterboxX;
    g_MouseY = y - g_LetterboxY;
    g_MouseWheel = g_Mouse.wheel - g_PrevWheel;
    if (sys_file.letterbox) {
        if (sys_file.window_mode == 3) {
            if (sys_file.visible_width)
                g_MouseX = x * 1280 / static_cast<int32_t>(sys_file.visible_width);
            if (sys_file.visible_height)
                g_MouseY = y * 720 / static_cast<int32_t>(sys_file.visible_height);
        } else {
            if (sys_file.screen_width)
                g_MouseX = (x - g_LetterboxX) * 1280 / static_cast<int32_t>(sys_file.screen_width);
            if (sys_file.visible_height)
                g_MouseY = (y - g_LetterboxY) * 720 / static_cast<int32_t>(sys_file.visible_height);
        }
    }

    const uint32_t mouse_trigger = mouse & ~g_PrevMouseWord;
    const uint32_t mouse_repeat = RepeatStep(g_MouseRepeat, mouse, g_PrevMouseWord);
    g_BtnTrigger = mapped_trigger | mouse_trigger;
    // The pad repeats a held bit from its second frame down. A key already
    // up again by then (a quick tap) would never reach what follows the
    // repeat word (the cursors, the buttons that count while held): its one
    // repeat is given on the frame it comes up, as a press of two frames
    // gives it.
    const uint32_t taps = g_PadDownLastFrame & ~mapped_hold;
    g_PadDownLastFrame = mapped_trigger;
    g_BtnRepeat = mapped_repeat | mouse_repeat | taps;
    g_BtnHold = mapped_hold | mouse;
    g_PrevMouseWord = mouse;
    g_PrevClientX = g_Mouse.x;
    g_PrevClientY = g_Mouse.y;
    g_PrevWheel = g_Mouse.wheel;

    uint32_t hot = 0;
    for (int n = 0; n < 12; ++n)
        if (vk[VK_F1 + n] & 0x80)
            hot |= 0x100000u << n;
    for (int h = 0; h < 8; ++h)
        if (vk[key[8 + h]] & 0x80)
            hot |= kHotkeyBits[h];
    const uint32_t prev_hot = g_HotkeyHold;
    g_HotkeyHold = hot;
    g_HotkeyTrigger = hot & ~prev_hot;
    g_HotkeyRepeat = RepeatStep(g_HotkeyRepeatMachine, hot, prev_hot);

    // Keys win over the mouse in the same frame. A key counts from its second
    // frame down, as the hold word has it; a press already up again by then
    // counts on that frame all the same, as if it had been held. Otherwise a
    // short press never leaves mouse mode and its decide reaches a window
    // whose cursor follows the pointer.
    constexpr uint32_t key_bits = 0xF | 0xFF0000 | 0xF0000000 | 0x3800;
    if (g_BtnHold & 0x700)
        g_KeyInputMode = 0;
    if ((g_BtnHold & key_bits) || hot || g_KeyPressedLastFrame)
        g_KeyInputMode = 1;
    g_KeyPressedLastFrame = (mapped_trigger & key_bits) != 0;

    if (sys_file.log_on && sys_file.log_input)
        LogTxtPrintf("%08x %08x %08x: %08x %08x %08x\n", g_BtnHold, g_BtnTrigger, g_BtnRepeat, g_HotkeyHold,
                     g_HotkeyTrigger, g_HotkeyRepeat);
}
