// The game's input words: buttons (InputButtons) and hotkeys (HotkeyBits)
// pressed, repeated and held this frame, the mouse in virtual-screen
// coordinates, and whether keys or the mouse were used last. Filled once per
// active frame from pad record 0, the mouse and the Win32 key state.
#pragma once

#include <cstdint>

constexpr uint32_t BTN_DECIDE = 0x11200;
constexpr uint32_t BTN_CANCEL = 0x20c00;
constexpr uint32_t BTN_DECIDE_CANCEL = 0x31e00;
constexpr uint32_t BTN_TAB = 0x2000;
constexpr uint32_t HOTKEY_F1 = 0x100000;

extern uint32_t g_BtnTrigger, g_BtnRepeat, g_BtnHold;
extern uint32_t g_HotkeyTrigger, g_HotkeyRepeat, g_HotkeyHold;
extern int32_t g_MouseX, g_MouseY, g_MousePrevY, g_MouseWheel;
extern int32_t g_KeyInputMode;
extern const uint8_t g_VkToDik[256];
// Capture for a key-configuration screen: state 0 off, 1 capturing, 2 captured.
extern int32_t g_KeyCaptureState, g_KeyCaptured;
extern int32_t g_ButtonCaptureState, g_ButtonCaptured;

void InitInputMapping();
void UpdateInputWords();

// The repeat machine of the mouse word and of the hotkeys.
struct RepeatMachine {
    int32_t state;    // 0 idle, 1 waiting for the first repeat, 2 repeating
    int32_t counter;
};
uint32_t RepeatStep(RepeatMachine& m, uint32_t cur, uint32_t prev);
// A pad word mapped to InputButtons with the configured slots of game buttons 1..8.
uint32_t MapPadWord(uint64_t word, const uint8_t slots[8]);
