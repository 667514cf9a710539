// Keyboard, joysticks and mouse: GameInput reads DirectInput's keyboard and
// up to sixteen joysticks and the mouse through the cursor and the window
// messages, and turns each device into 64-bit virtual button words (held,
// newly pressed, auto-repeated). Owns the pad records, the key state and the
// mouse record.
#pragma once

#include <dinput.h>

#include <cstdint>

// The raw state of one joystick in the program's data format (168 bytes).
struct JoyState {
    int32_t axes[6];          // X, Y, Z, Rx, Ry, Rz positions
    int32_t velocity[6];
    int32_t acceleration[6];
    int32_t force[6];
    int32_t sliders[2];
    uint32_t pov[4];
    uint8_t buttons[48];
};
static_assert(sizeof(JoyState) == 168);
static_assert(offsetof(JoyState, pov) == 104);
static_assert(offsetof(JoyState, buttons) == 120);

constexpr int PAD_MAX = 16;
constexpr int PAD_BITS = 52;

struct PadRecord {
    JoyState raw;
    int32_t centre[6];        // X, Y, Z, Rx, Ry, Rz
    int32_t halfRange[6];
    IDirectInputDevice8A* device;
    uint64_t trigger, hold, repeat;
    uint64_t current, previous;
    int32_t counters[PAD_BITS];
    int32_t padButtonMap[24];
    int32_t keyMap[28];
    int32_t rawAxes[6];
    int32_t repeatStart[PAD_BITS];
    int32_t repeatInterval[PAD_BITS];
    uint8_t hasAxis[6];       // hasX .. hasRz
    uint8_t hatOn;
    uint8_t polled;
    uint8_t forceFeedback;
};

struct MouseState {
    int32_t x, y;             // client coordinates of the main window
    int32_t wheel;            // the window procedure's wheel total
    int32_t dx, dy;
    uint8_t down[3];          // left, right, middle
    uint8_t dblclick[3];
    int32_t state[3];         // 0 up, 1 released, 2 pressed, 3 held
};

extern IDirectInput8A* g_pDirectInput;
extern IDirectInputDevice8A* g_pKeyboard;
extern PadRecord* g_PadRecords;
extern uint32_t g_PadMax;
extern uint32_t g_PadCount;
extern int32_t g_PadsInUse;
extern bool g_KeyboardOnPad;
extern int32_t g_RepeatStartDefault;
extern int32_t g_RepeatIntervalDefault;
extern uint8_t g_KeyState[256];
// g_KeyState as the frame before had it.
extern uint8_t g_KeyStateBefore[256];
extern MouseState g_Mouse;

namespace GameInput {
bool Init();
void Release();
bool Started();
void Update();
void UpdatePads();
void ReadPads();
void ReadKeyboard();
void ReadMouse();
// The key with this DirectInput code went down on this frame (a quick tap
// included); for the screens that take a key beyond the button words.
bool KeyTriggered(int dik);

// Pure steps of a pad record, for the frame and for tests.
// Normalises the six position axes, the hats and the buttons after a read.
void NormaliseRaw(PadRecord& pad);
// previous/current/trigger/hold/repeat of one record from its current bits.
void StepWords(PadRecord& pad, uint64_t current);
// The bits a record's device and the keyboard set this frame.
uint64_t BitsOf(const PadRecord& pad, bool pad_input_on, const uint8_t key_state[256], bool keyboard);
}  // namespace GameInput
