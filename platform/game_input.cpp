// GameInput: DirectInput keyboard and joysticks, and the mouse.
#include "platform/game_input.h"

#include "app/sys_file.h"
#include "platform/engine_lock.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

// Turns keyboard, joystick and mouse input into per-frame state and pad button words. Init builds
// the DirectInput data formats, allocates the pad records and opens the devices. Update then takes
// one snapshot per frame: raw pad values scaled to a common range, keys and mouse buttons latched
// so that short taps are not lost. UpdatePads must follow Update, since it merges that snapshot
// into one bit word per record and derives trigger, hold and repeat from it. A null g_PadRecords
// marks the module as not started, and both calls then return at once.
IDirectInput8A* g_pDirectInput = nullptr;
IDirectInputDevice8A* g_pKeyboard = nullptr;
PadRecord* g_PadRecords = nullptr;
uint32_t g_PadMax = 0;
uint32_t g_PadCount = 0;
// How many records UpdatePads steps. It is separate from g_PadCount, so a record without a device
// can still be driven by the keyboard.
int32_t g_PadsInUse = 0;
bool g_KeyboardOnPad = false;
int32_t g_RepeatStartDefault = 30;
int32_t g_RepeatIntervalDefault = 3;
// Holds 0 or 1 after latching, not DirectInput's 0x80 flag; BitsOf depends on this by comparing
// with 1.
uint8_t g_KeyState[256];
uint8_t g_KeyStateBefore[256];
MouseState g_Mouse;

void fatal_error(const char* text);

namespace {

const GUID* const kAxisGuids[6] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
const char* const kAxisNames[6] = {"X", "Y", "Z", "Rx", "Ry", "Rz"};
uint8_t g_MousePrevDown[3];
// A press seen while the button was shown down: it shows on the next frame.
uint8_t g_MousePendingPress[3];
// The same for the keys, with the presses the keyboard's buffered events
// told and that are not yet shown (two at most, as a double tap).
uint8_t g_KeyPendingPress[256];
uint8_t g_KeyPresses[256];

// Whether a button or key shows down on this frame. A press and its release
// can both fall between two frames (a quick click, a touchpad tap, a quick
// key tap): every press counts as down for one frame and its release as up
// on the next, the two presses of a double click included. One down on the
// last frame and pressed again since shows its release first. `take_press`
// answers one press not yet shown, and is asked only when one can show.
template <class TakePress>
uint8_t latched_down(uint8_t shown_before, bool held, uint8_t& pending, TakePress take_press)
{
    // Two taps between frames, with the key already up again, show as 1, 0, 1, 0. The first frame
    // takes one press; the second finds the other, shows the release and sets pending; the third
    // shows the pending press; the fourth finds nothing left.
    if (shown_before) {
        const bool pressed_again = take_press();
        pending = pressed_again ? 1 : 0;
        return held && !pressed_again ? 1 : 0;
    }
    if (pending) {
        pending = 0;
        return 1;
    }
    // take_press is asked first even when held is true. Swapping the two would leave the press of
    // a held key untaken, and the next frame would mistake it for a second press.
    return take_press() || held ? 1 : 0;
}

// The joystick data format: 24 axis aspects, 8 sliders on two offsets, 4 hats
// and 48 buttons; every object of any instance and optional.
DIOBJECTDATAFORMAT g_JoyObjects[84];
DIDATAFORMAT g_JoyFormat;
DIOBJECTDATAFORMAT g_KeyObjects[256];
DIDATAFORMAT g_KeyFormat;

// The offsets must match the layout of JoyState, since DirectInput writes straight into it: axes
// at 0 to 92, sliders at 96 and 100, hats from 104, buttons from 120. The Z velocity, a = 1 and i
// = 2, lands at 24 + 8 = 32. Marking the objects optional lets a pad without some of them accept
// the format.
void build_formats()
{
    int n = 0;
    const DWORD aspects[4] = {DIDOI_ASPECTPOSITION, DIDOI_ASPECTVELOCITY, DIDOI_ASPECTACCEL, DIDOI_ASPECTFORCE};
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 6; ++i)
            g_JoyObjects[n++] = {kAxisGuids[i], static_cast<DWORD>(a * 24 + i * 4),
                                 DIDFT_AXIS | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, aspects[a]};
    for (int a = 0; a < 4; ++a)
        for (int s = 0; s < 2; ++s)
            g_JoyObjects[n++] = {&GUID_Slider, static_cast<DWORD>(96 + s * 4),
                                 DIDFT_AXIS | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, aspects[a]};
    for (int p = 0; p < 4; ++p)
        g_JoyObjects[n++] = {&GUID_POV, static_cast<DWORD>(104 + p * 4), DIDFT_POV | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0};
    for (int b = 0; b < 48; ++b)
        g_JoyObjects[n++] = {&GUID_Button, static_cast<DWORD>(120 + b),
                             DIDFT_BUTTON | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0};
    g_JoyFormat = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, sizeof(JoyState), 84, g_JoyObjects};
    // Key i is stored at byte i, so the state array can be indexed directly by DIK code.
    for (int i = 0; i < 256; ++i)
        g_KeyObjects[i] = {&GUID_Key, static_cast<DWORD>(i),
                           DIDFT_OPTIONAL | DIDFT_BUTTON | DIDFT_MAKEINSTANCE(i), 0};
    g_KeyFormat = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 256, g_KeyObjects};
}

// All ones means a centred hat; a plain zero would read as a hat pushed up.
void clear_raw(JoyState& raw)
{
    std::memset(&raw, 0, sizeof raw);
    for (uint32_t& p : raw.pov)
        p = 0xFFFFFFFFu;
}

void clear_all_raw()
{
    for (int i = 0; i < PAD_MAX; ++i)
        clear_raw(g_PadRecords[i].raw);
}

bool fail(const char* text)
{
    HtmlLogRed("%s", text);
    HtmlLogBreak();
    LogTxtPrintf("%s\n", text);
    fatal_error(text);
    return false;
}

// The record takes over the new device's reference. A failed creation ends the enumeration without
// making EnumDevices fail, so the pads found so far are kept.
BOOL enum_joystick(const DIDEVICEINSTANCEA* instance, LPVOID)
{
    if (g_PadCount >= g_PadMax)
        return DIENUM_STOP;
    IDirectInputDevice8A* device = nullptr;
    if (FAILED(g_pDirectInput->CreateDevice(instance->guidInstance, &device, nullptr)))
        return DIENUM_STOP;
    g_PadRecords[g_PadCount++].device = device;
    return g_PadCount >= g_PadMax ? DIENUM_STOP : DIENUM_CONTINUE;
}

// Runs once for each axis of a pad and records its centre and reach for NormaliseRaw. When the
// range can't be read it releases the device and nulls the pointer, which init_joysticks checks
// after the enumeration.
BOOL enum_axis(const DIDEVICEOBJECTINSTANCEA* object, LPVOID ref)
{
    auto* pad = static_cast<PadRecord*>(ref);
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = DIPH_BYID;
    if (FAILED(pad->device->GetProperty(DIPROP_RANGE, &range.diph))) {
        pad->device->Release();
        pad->device = nullptr;
        HtmlLogRed("　　　軸データ取得に失敗");
        return DIENUM_STOP;
    }
    for (int i = 0; i < 6; ++i)
        if (object->guidType == *kAxisGuids[i]) {
            pad->hasAxis[i] = 1;
            // A range of 0 to 65535 gives centre 32767 and halfRange 32768. Taking the reach from
            // the centre up to lMax makes the upper end scale to exactly 65535.
            pad->centre[i] = (range.lMin + range.lMax) / 2;
            pad->halfRange[i] = range.lMax - pad->centre[i];
            HtmlLogPrint("　　　%s", kAxisNames[i]);
        }
    HtmlLogPrint("　　　( %d ～ %d )", static_cast<int>(range.lMin), static_cast<int>(range.lMax));
    HtmlLogBreak();
    return DIENUM_CONTINUE;
}

bool init_keyboard()
{
    HtmlLogBold("　キーボードデバイスの初期化");
    if (FAILED(g_pDirectInput->CreateDevice(GUID_SysKeyboard, &g_pKeyboard, nullptr)))
        return fail("　　エラー : キーボードデバイスの生成に失敗");
    if (FAILED(g_pKeyboard->SetDataFormat(&g_KeyFormat)))
        return fail("　　エラー : キーボード　データフォーマットの設定に失敗");
    if (FAILED(g_pKeyboard->SetCooperativeLevel(g_hWnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
        return fail("　　エラー : キーボード　協調レベルの設定に失敗");
    // The buffer size has to be set before Acquire, as DirectInput refuses it on an acquired
    // device. ReadKeyboard fetches up to the same 32 events at a time.
    DIPROPDWORD buffer{};
    buffer.diph = {sizeof buffer, sizeof buffer.diph, 0, DIPH_DEVICE};
    buffer.dwData = 32;
    if (FAILED(g_pKeyboard->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph)))
        return fail("　　エラー : キーボード　プロパティの設定に失敗");
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    g_pKeyboard->GetCapabilities(&caps);
    HtmlLogPrint("　　%dキー キーボード", static_cast<int>(caps.dwButtons));
    g_pKeyboard->Acquire();
    return true;
}

bool init_joysticks()
{
    HtmlLogBold("　ジョイスティックデバイスの初期化");
    // joyGetNumDevs tells how many joysticks the system supports, not how many are plugged in; the
    // enumeration below counts the attached ones.
    g_PadMax = std::min<uint32_t>(joyGetNumDevs(), PAD_MAX);
    HtmlLogPrint("　　使用可能な最大ジョイスティック数 [ %d ]", static_cast<int>(g_PadMax));
    g_PadCount = 0;
    if (g_PadMax > 0 &&
        FAILED(g_pDirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, enum_joystick, nullptr, DIEDFL_ATTACHEDONLY))) {
        for (uint32_t i = 0; i < g_PadCount; ++i)
            if (g_PadRecords[i].device) {
                g_PadRecords[i].device->Release();
                g_PadRecords[i].device = nullptr;
            }
        return fail("　　エラー : ジョイスティックデバイスの列挙に失敗");
    }
    HtmlLogPrint("　　ジョイスティックデバイスの列挙 [ %d ]", static_cast<int>(g_PadCount));
    for (uint32_t i = 0; i < g_PadCount; ++i) {
        PadRecord& pad = g_PadRecords[i];
        HtmlLogPrint("　　　デバイス番号　[ %d ]", static_cast<int>(i));
        // Gives up the current pad and ends the set-up with false. Pads already opened keep their
        // devices until Release.
        auto drop = [&](const char* text) {
            pad.device->Release();
            pad.device = nullptr;
            return fail(text);
        };
        if (FAILED(pad.device->SetDataFormat(&g_JoyFormat)))
            return drop("　　　エラー : ジョイスティック データフォーマットの設定に失敗");
        // Force feedback needs exclusive access, and exclusive access is granted only in the
        // foreground, so the pad is lost when the window loses focus.
        if (FAILED(pad.device->SetCooperativeLevel(g_hWnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND)))
            return drop("　　　エラー : ジョイスティック 協調レベルの設定に失敗");
        DIDEVICEINSTANCEA info{};
        info.dwSize = sizeof info;
        pad.device->GetDeviceInfo(&info);
        DIDEVCAPS caps{};
        caps.dwSize = sizeof caps;
        pad.device->GetCapabilities(&caps);
        pad.forceFeedback = (caps.dwFlags & DIDC_FORCEFEEDBACK) ? 1 : 0;
        pad.polled = (caps.dwFlags & (DIDC_POLLEDDEVICE | DIDC_POLLEDDATAFORMAT)) ? 1 : 0;
        HtmlLogPrint("　　　%s", info.tszProductName);
        HtmlLogPrint("　　　%d軸 %dボタン %dPov", static_cast<int>(caps.dwAxes), static_cast<int>(caps.dwButtons),
                     static_cast<int>(caps.dwPOVs));
        HtmlLogPrint("　　　ForceFeedback　[ %s ]", pad.forceFeedback ? "YES" : "NO");
        HtmlLogPrint("　　　Polling　[ %s ]", pad.polled ? "YES" : "NO");
        // Defaults for axes the pad does not report: with centre 0 and reach 65535 NormaliseRaw
        // leaves the value unchanged. enum_axis overwrites them for the axes it finds.
        for (int a = 0; a < 6; ++a) {
            pad.centre[a] = 0;
            pad.halfRange[a] = 65535;
        }
        if (FAILED(pad.device->EnumObjects(enum_axis, &pad, DIDFT_AXIS)))
            return drop("　　　エラー : ジョイスティック 軸の列挙に失敗");
        if (pad.device)
            pad.device->Acquire();
    }
    return true;
}

// The detail lines of the line log: the record's 24 axis values (positions,
// velocities, accelerations, forces), its axes as read, then its buttons.
void log_pad_detail(int record, const PadRecord& pad)
{
    const JoyState& j = pad.raw;
    const int32_t* groups[4] = {j.axes, j.velocity, j.acceleration, j.force};
    int32_t v[24];
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 6; ++i)
            v[g * 6 + i] = groups[g][i];
    LogTxtPrintf("pad %d : %d %d %d: %d %d %d: %d %d %d: %d %d %d: %d %d %d: %d %d %d: %d %d %d: %d %d %d : "
                 "%d %d %d %d %d %d\n",
                 record, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
                 v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23], pad.rawAxes[0],
                 pad.rawAxes[1], pad.rawAxes[2], pad.rawAxes[3], pad.rawAxes[4], pad.rawAxes[5]);
    // Buttons are printed in the order of the pad's button map, with 0 for an entry that maps to
    // none.
    for (int i = 0; i < 24; ++i) {
        const int b = pad.padButtonMap[i];
        LogTxtPrintf("%d", b >= 0 && b < 48 ? j.buttons[b] : 0);
    }
}

}  // namespace

namespace GameInput {

bool Started() { return g_PadRecords != nullptr; }

bool Init()
{
    HtmlLogHeading("GameInputクラスの初期化");
    HtmlLogBold("　ジョイスティック用メモリを確保");
    build_formats();
    {
        EngineLockGuard lock;
        g_PadRecords = static_cast<PadRecord*>(std::calloc(PAD_MAX, sizeof(PadRecord)));
    }
    if (!g_PadRecords)
        return fail("　エラー : ジョイスティック用メモリ確保に失敗");
    // The zeroed allocation is not enough, because a hat value of 0 means up.
    clear_all_raw();
    std::memset(g_KeyState, 0, sizeof g_KeyState);
    std::memset(g_KeyStateBefore, 0, sizeof g_KeyStateBefore);
    std::memset(&g_Mouse, 0, sizeof g_Mouse);
    std::memset(g_MousePrevDown, 0, sizeof g_MousePrevDown);
    std::memset(g_MousePendingPress, 0, sizeof g_MousePendingPress);
    std::memset(g_KeyPendingPress, 0, sizeof g_KeyPendingPress);
    std::memset(g_KeyPresses, 0, sizeof g_KeyPresses);
    void* object = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8A, &object))) {
        LogTxtPrintf("　　[ DirectX9.0c以降をインストールしてください ]\n");
        return fail("　エラー : DirectInputオブジェクトの生成に失敗");
    }
    g_pDirectInput = static_cast<IDirectInput8A*>(object);
    HtmlLogBold("　DirectInputオブジェクトを生成");
    // An object made with CoCreateInstance must be initialised before it can create devices.
    if (FAILED(g_pDirectInput->Initialize(g_hInstance, DIRECTINPUT_VERSION)))
        return fail("　エラー : DirectInputオブジェクトの初期化に失敗２");
    HtmlLogBold("　DirectInputオブジェクトの初期化に成功");
    // Joysticks are opened only if the keyboard came up. After a failure, what was created stays
    // in the globals, and Release frees whichever pointers are set.
    return init_keyboard() && init_joysticks();
}

// Devices are given back before the DirectInput object that made them. Nulling g_PadRecords at the
// end is what stops Update and UpdatePads.
void Release()
{
    HtmlLogHeading("GameInputクラスの解放");
    if (g_PadRecords)
        for (uint32_t i = 0; i < g_PadMax; ++i)
            if (g_PadRecords[i].device) {
                g_PadRecords[i].device->Unacquire();
                g_PadRecords[i].device->Release();
                g_PadRecords[i].device = nullptr;
                HtmlLogPrint("ジョイスティック用デバイスの解放 [ %d ]", static_cast<int>(i));
            }
    if (g_pKeyboard) {
        g_pKeyboard->Unacquire();
        g_pKeyboard->Release();
        g_pKeyboard = nullptr;
        HtmlLogPrint("キーボード用デバイスの解放");
    }
    if (g_pDirectInput) {
        g_pDirectInput->Release();
        g_pDirectInput = nullptr;
        HtmlLogPrint("DirectInputオブジェクトの解放");
    }
    EngineLockGuard lock;
    std::free(g_PadRecords);
    g_PadRecords = nullptr;
}

// Must run once per device read: a second pass would scale the axes again and divide the hat
// angles by 100 again. The unscaled axes are kept in rawAxes for the log.
void NormaliseRaw(PadRecord& pad)
{
    for (int i = 0; i < 6; ++i) {
        pad.rawAxes[i] = pad.raw.axes[i];
        int64_t v = 0;
        // Scales to about -65535 to 65535. With centre 32767 and reach 32768, a raw 65535 becomes
        // 65535, while 33000 becomes 233 * 65535 / 32768 = 465 and falls into the dead zone. The
        // 64-bit product leaves room for wide ranges, and a zero reach gives 0 instead of a
        // division by zero.
        if (pad.halfRange[i] != 0)
            v = (static_cast<int64_t>(pad.raw.axes[i]) - pad.centre[i]) * 65535 / pad.halfRange[i];
        if (v >= -3275 && v <= 3275)
            v = 0;  // dead zone: 5 % of full scale
        pad.raw.axes[i] = static_cast<int32_t>(v);
    }
    // DirectInput reports hundredths of a degree, so 4500 becomes 45, the form BitsOf switches on.
    for (uint32_t& hat : pad.raw.pov)
        hat = (hat & 0xFFFF) == 0xFFFF ? 0xFFFFFFFFu : hat / 100;
    for (int b = 0; b < 47; ++b)
        pad.raw.buttons[b] = (pad.raw.buttons[b] & 0x80) ? 1 : 0;
}

// Expects the records to exist; Update checks that before calling.
void ReadPads()
{
    for (uint32_t i = 0; i < g_PadCount; ++i) {
        PadRecord& pad = g_PadRecords[i];
        if (!pad.device) {
            clear_all_raw();
            continue;
        }
        // Such a device does not refresh its data by itself, so it is polled before the state is
        // read.
        if (pad.polled)
            pad.device->Poll();
        if (FAILED(pad.device->GetDeviceState(sizeof(JoyState), &pad.raw))) {
            pad.device->Acquire();  // tried again next frame
            clear_all_raw();
            continue;
        }
        NormaliseRaw(pad);
    }
}

void ReadKeyboard()
{
    // Has to come before any change to g_KeyState, as KeyTriggered compares the two arrays.
    std::memcpy(g_KeyStateBefore, g_KeyState, sizeof g_KeyState);
    uint8_t state[256];
    const bool read = g_pKeyboard && SUCCEEDED(g_pKeyboard->GetDeviceState(sizeof state, state));
    if (!read && g_pKeyboard)
        g_pKeyboard->Acquire();
    // The buffered events tell the presses the state missed: a key pressed
    // and released between two frames is down in neither snapshot.
    if (g_pKeyboard) {
        DIDEVICEOBJECTDATA events[32];
        DWORD count = 32;
        if (FAILED(g_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0))) {
            g_pKeyboard->Acquire();
            count = 0;
        }
        // Counts presses, marked by bit 0x80, and ignores releases. Fetching removed the events
        // from the buffer, so a press not counted here is gone.
        for (DWORD e = 0; e < count; ++e)
            if (events[e].dwOfs < 256 && (events[e].dwData & 0x80) && g_KeyPresses[events[e].dwOfs] < 2)
                ++g_KeyPresses[events[e].dwOfs];
    }
    if (!read) {
        // With the keyboard unreadable, for instance after losing focus, all keys show as up and
        // stored presses are dropped, so that old taps do not appear once it can be read again.
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        std::memset(g_KeyPendingPress, 0, sizeof g_KeyPendingPress);
        std::memset(g_KeyPresses, 0, sizeof g_KeyPresses);
        return;
    }
    for (int i = 0; i < 256; ++i) {
        uint8_t& presses = g_KeyPresses[i];
        g_KeyState[i] = latched_down(g_KeyState[i], (state[i] & 0x80) != 0, g_KeyPendingPress[i], [&presses] {
            if (!presses)
                return false;
            --presses;
            return true;
        });
    }
}

bool KeyTriggered(int dik) { return dik >= 0 && dik < 256 && g_KeyState[dik] && !g_KeyStateBefore[dik]; }

void ReadMouse()
{
    const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    for (int b = 0; b < 3; ++b) {
        const bool held = (GetKeyState(vks[b]) & 0x80) != 0;
        const int vk = vks[b];
        // The low bit of GetAsyncKeyState tells of a press since the last call, and asking clears
        // it. It is therefore passed as a function, to be called when latched_down can use the
        // answer.
        const uint8_t down = latched_down(g_MousePrevDown[b], held, g_MousePendingPress[b],
                                          [vk] { return (GetAsyncKeyState(vk) & 1) != 0; });
        g_Mouse.down[b] = down;
        // Packs this frame and the last: 0 up, 2 just pressed, 3 held, 1 just released.
        g_Mouse.state[b] = 2 * down + g_MousePrevDown[b];
        g_MousePrevDown[b] = down;
    }
    g_Mouse.dblclick[0] = g_DoubleClickLeft;
    g_Mouse.dblclick[1] = g_DoubleClickRight;
    g_Mouse.dblclick[2] = g_DoubleClickMiddle;
    // Cleared once copied, so a double click shows for one frame. The wheel total below is copied
    // without being cleared.
    g_DoubleClickLeft = g_DoubleClickRight = g_DoubleClickMiddle = 0;
    g_Mouse.wheel = g_WheelTotal;
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(g_hWnd, &p);
    // The movement must be taken before x and y are overwritten. On the first call after Init it
    // equals the whole position, as both start at 0.
    g_Mouse.dx = p.x - g_Mouse.x;
    g_Mouse.dy = p.y - g_Mouse.y;
    g_Mouse.x = p.x;
    g_Mouse.y = p.y;
}

void Update()
{
    if (!g_PadRecords)
        return;
    ReadPads();
    ReadKeyboard();
    ReadMouse();
}

// Bits 0 to 3 are up, down, left and right, and 4 to 27 the mapped buttons. Bits 44 to 47 repeat
// the direction for the main stick alone, and 48 to 51 hold the second stick. An axis counts
// beyond 32768, half of full scale, so Y at -40000 sets bits 0 and 44. pad_input_on masks the
// device but not the keyboard.
uint64_t BitsOf(const PadRecord& pad, bool pad_input_on, const uint8_t key_state[256], bool keyboard)
{
    uint64_t bits = 0;
    auto set = [&bits](int bit) { bits |= uint64_t{1} << bit; };
    if (pad.device && pad_input_on) {
        const int32_t* a = pad.raw.axes;  // X, Y, Z, Rx, Ry, Rz
        if (a[1] < -32768) set(0), set(44);
        if (a[1] > 32768) set(1), set(45);
        if (a[0] < -32768) set(2), set(46);
        if (a[0] > 32768) set(3), set(47);
        // The second stick may be on Rx/Ry or on Z/Rz. A pad with all four uses Rz and Z once Rz
        // leaves its dead zone, Z alone if only Z has moved, and Rx/Ry while both rest. With Rz at
        // 40000 bit 49 is set and Rx/Ry are ignored. A pad lacking Rx or Ry uses Rz and Z.
        const bool z_rz = pad.hasAxis[2] && pad.hasAxis[5];
        if (pad.hasAxis[3] && pad.hasAxis[4] && !(z_rz && a[5] != 0)) {
            if (z_rz && a[5] == 0 && a[2] != 0) {
                if (a[2] < -32768) set(50);
                if (a[2] > 32768) set(51);
            } else {
                if (a[4] < -32768) set(48);
                if (a[4] > 32768) set(49);
                if (a[3] < -32768) set(50);
                if (a[3] > 32768) set(51);
            }
        } else {
            if (a[5] < -32768) set(48);
            if (a[5] > 32768) set(49);
            if (a[2] < -32768) set(50);
            if (a[2] > 32768) set(51);
        }
        for (int i = 0; i < 24; ++i) {
            const int b = pad.padButtonMap[i];
            if (b >= 0 && b < 48 && pad.raw.buttons[b])
                set(4 + i);
        }
        if (pad.hatOn) {
            switch (static_cast<int32_t>(pad.raw.pov[0])) {
            case 0: set(0); break;
            case 45: set(0), set(3); break;
            case 90: set(3); break;
            case 135: set(1), set(3); break;
            case 180: set(1); break;
            case 225: set(1), set(2); break;
            case 270: set(2); break;
            case 315: set(0), set(2); break;
            default: break;
            }
        }
    }
    if (keyboard)
        for (int k = 0; k < 28; ++k) {
            // Code 0 means no key is assigned. Keys reach bits 0 to 27, so they set the directions
            // and buttons but not the stick bits.
            const int code = pad.keyMap[k];
            if (code > 0 && code < 256 && key_state[code] == 1)
                set(k);
        }
    return bits;
}

void StepWords(PadRecord& pad, uint64_t current)
{
    pad.previous = pad.current;
    pad.current = current;
    // Going from 0011 to 0110 gives trigger 0100 and hold 0010.
    pad.trigger = pad.current & ~pad.previous;
    pad.hold = pad.current & pad.previous;
    pad.repeat = 0;
    for (int i = 0; i < PAD_BITS; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        if (!(pad.hold & bit)) {
            pad.counters[i] = 0;
            continue;
        }
        int32_t start = pad.repeatStart[i];
        int32_t interval = pad.repeatInterval[i];
        // The defaults step in only when both values are 0; a record with start 0 and interval 5
        // keeps its own.
        if (start == 0 && interval == 0) {
            start = g_RepeatStartDefault;
            interval = g_RepeatIntervalDefault;
        }
        // An interval of 0 or less would divide by zero: it repeats every frame.
        if (interval <= 0)
            interval = 1;
        // The first held frame, the one after the trigger, repeats at once. After that the counter
        // must exceed start and be a multiple of interval: with 30 and 3 it fires at 33, 36, 39
        // and so on. Letting go sets the counter back to 0.
        if (pad.counters[i] == 0) {
            pad.repeat |= bit;
            pad.counters[i] = 1;
        } else {
            if (pad.counters[i] > start && pad.counters[i] % interval == 0)
                pad.repeat |= bit;
            ++pad.counters[i];
        }
    }
}

void UpdatePads()
{
    if (!g_PadRecords)
        return;
    // Clamped to the number of records allocated; a zero or negative g_PadsInUse steps none.
    const int in_use = std::min(g_PadsInUse, PAD_MAX);
    for (int r = 0; r < in_use; ++r) {
        PadRecord& pad = g_PadRecords[r];
        const uint64_t bits = BitsOf(pad, sys_file.pad_input_off == 0, g_KeyState, g_KeyboardOnPad);
        StepWords(pad, bits);
        if (sys_file.log_on && pad.device) {
            LogTxtPrintf("\n");
            if (sys_file.pad_input_off == 0 && pad.hatOn)
                LogTxtPrintf("%d\n", static_cast<int32_t>(pad.raw.pov[0]));
            if (sys_file.log_input)
                log_pad_detail(r, pad);
        }
    }
}

}  // namespace GameInput
