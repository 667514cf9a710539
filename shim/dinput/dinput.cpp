// DirectInput 8 on SDL. The keyboard reads the key state that the message
// pump keeps from SDL's events (immediate, like DirectInput, and empty while
// the window is inactive). Joysticks are SDL joysticks; their state is written
// into whatever data format the program sets, object by object: position axes
// in 0..65535, point-of-view hats in hundredths of a degree (or 0xFFFFFFFF),
// buttons 0x80 or 0.
#include <dinput.h>

#include "dinput/key_codes.h"
#include "win32/ref_counted.h"
#include "shim_hooks.h"
#include "win32/input_state.h"

#include <SDL.h>

#include "cp932.h"

#include <cstring>
#include <string>
#include <vector>

// Answers the DirectInput 8 interfaces from SDL state. shim_dinput_create makes a DirectInput,
// whose Initialize has to succeed before EnumDevices or CreateDevice will work; enumeration hands
// out instance GUIDs that CreateDevice turns back into SDL device indexes. DeviceBase holds the
// data format and the acquired flag for both device classes, and a device needs a format, then
// Acquire, before its state can be read. Keyboard loses acquisition with the focus, while Joystick
// queries its own SDL handle. The functions at the end drive an SDL virtual joystick for the same
// path.
const GUID CLSID_DirectInput8 = {0x25E609E4, 0xB259, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Key = {0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ZAxis = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RxAxis = {0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RyAxis = {0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RzAxis = {0xA36D02E3, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Slider = {0xA36D02E4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_POV = {0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Button = {0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// Joystick instances are named by their SDL device index.
constexpr uint32_t kJoystickTag = 0x7A760000u;

// The position in this table is the SDL axis number: 0 is X, 3 is Rx. kAxisNames has to keep the
// same order.
const GUID* const kAxisGuids[6] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
const char* const kAxisNames[6] = {"X", "Y", "Z", "Rx", "Ry", "Rz"};

// The input objects answer no other interface.
template <class Interface>
class Counted : public shim::RefCounted<Interface> {
public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
};

class DeviceBase : public Counted<IDirectInputDevice8A> {
public:
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        if (!format || (format->dwNumObjs && !format->rgodf))
            return DIERR_INVALIDPARAM;
        // The object list is copied, so the caller's array may go away after the call. The pguid
        // pointers in it are copied only as pointers, and Joystick follows them at each
        // GetDeviceState, so the GUIDs themselves have to stay alive.
        objects_.assign(format->rgodf, format->rgodf + format->dwNumObjs);
        data_size_ = format->dwDataSize;
        format_set_ = true;
        return DI_OK;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
    HRESULT SetProperty(const GUID*, const DIPROPHEADER* header) override
    {
        return header ? DI_OK : DIERR_INVALIDPARAM;
    }
    HRESULT Acquire() override
    {
        if (!format_set_)
            return DIERR_INVALIDPARAM;
        acquired_ = true;
        return DI_OK;
    }
    HRESULT Unacquire() override
    {
        const bool was = acquired_;
        acquired_ = false;
        return was ? DI_OK : DI_NOEFFECT;
    }
    HRESULT GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD* count, DWORD) override
    {
        if (!acquired_)
            return DIERR_NOTACQUIRED;
        if (count)
            *count = 0;  // no buffered events are kept
        return DI_OK;
    }
    // Nothing to do here, because Joystick::GetDeviceState updates SDL itself. DI_NOEFFECT still
    // counts as success.
    HRESULT Poll() override { return acquired_ ? DI_NOEFFECT : DIERR_NOTACQUIRED; }

protected:
    std::vector<DIOBJECTDATAFORMAT> objects_;
    DWORD data_size_ = 0;
    bool format_set_ = false;
    bool acquired_ = false;
};

class Keyboard final : public DeviceBase {
public:
    HRESULT GetCapabilities(DIDEVCAPS* caps) override
    {
        if (!caps)
            return DIERR_INVALIDPARAM;
        const DWORD size = caps->dwSize;
        std::memset(caps, 0, sizeof *caps);
        caps->dwSize = size;
        caps->dwFlags = DIDC_ATTACHED;
        caps->dwDevType = 0x13;  // keyboard
        caps->dwButtons = 128;
        return DI_OK;
    }
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override { return DI_OK; }
    HRESULT GetProperty(const GUID*, DIPROPHEADER* header) override
    {
        return header ? DI_OK : DIERR_INVALIDPARAM;
    }
    HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override
    {
        if (!info)
            return DIERR_INVALIDPARAM;
        const DWORD size = info->dwSize;
        std::memset(info, 0, sizeof *info);
        info->dwSize = size;
        info->guidInstance = GUID_SysKeyboard;
        std::strcpy(info->tszProductName, "Keyboard");
        return DI_OK;
    }
    // Acquiring a device that is already held leaves queued events alone. After a loss of focus
    // still_acquired has cleared acquired_, so the next successful Acquire empties the queue.
    HRESULT Acquire() override
    {
        // The buffer starts empty at each acquisition: what came before it
        // was not the device's.
        const bool was = acquired_;
        const HRESULT hr = DeviceBase::Acquire();
        if (SUCCEEDED(hr) && !was)
            shim_key_events_clear();
        return hr;
    }
    // The presses and releases since the last read, oldest first, as many
    // as `count` asks; the rest wait for the next read.
    HRESULT GetDeviceData(DWORD, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD) override
    {
        if (!count)
            return DIERR_INVALIDPARAM;
        const HRESULT hr = still_acquired();
        if (FAILED(hr)) {
            *count = 0;
            return hr;
        }
        DWORD n = 0;
        ShimKeyEvent e{};
        // The count is tested first, so that no event is taken without room for it. Asking for 10
        // with 3 queued returns 3. With null data the events are still removed and counted, which
        // flushes the queue.
        while (n < *count && shim_key_event_take(&e)) {
            if (data)
                data[n] = DIDEVICEOBJECTDATA{e.dik, e.down ? 0x80u : 0u, e.time, ++sequence_, 0};
            ++n;
        }
        *count = n;
        return DI_OK;
    }
    // Fills a table indexed by DIK code without consulting the data format. The 256-byte minimum
    // covers every index, since the code is a uint8_t.
    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        if (!data || size < 256)
            return DIERR_INVALIDPARAM;
        const HRESULT hr = still_acquired();
        if (FAILED(hr))
            return hr;
        auto* keys = static_cast<uint8_t*>(data);
        std::memset(keys, 0, size);
        // Scancode 0 is SDL's unknown key, so the scan starts at 1. Entries are set but not
        // cleared here, so if two scancodes share a DIK code, either one shows it as down.
        for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc)
            if (shim_scancode_down(sc))
                if (const uint8_t dik = shim_dik_of_scancode(sc))
                    keys[dik] = 0x80;
        return DI_OK;
    }

private:
    // Reads only while acquired and in the foreground: the foreground level
    // loses the device with the focus.
    HRESULT still_acquired()
    {
        if (!acquired_)
            return DIERR_NOTACQUIRED;
        shim_pump_events();
        if (!shim_app_active()) {
            // The read that notices the lost focus returns DIERR_INPUTLOST, later ones
            // DIERR_NOTACQUIRED, until the program calls Acquire again.
            acquired_ = false;
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }
    DWORD sequence_ = 0;
};

class Joystick final : public DeviceBase {
public:
    explicit Joystick(SDL_Joystick* joystick) : joystick_(joystick) {}
    ~Joystick() override { SDL_JoystickClose(joystick_); }

    HRESULT GetCapabilities(DIDEVCAPS* caps) override
    {
        if (!caps)
            return DIERR_INVALIDPARAM;
        const DWORD size = caps->dwSize;
        std::memset(caps, 0, sizeof *caps);
        caps->dwSize = size;
        caps->dwFlags = SDL_JoystickGetAttached(joystick_) ? DIDC_ATTACHED : 0;
        caps->dwDevType = 0x14;  // game controller
        caps->dwAxes = static_cast<DWORD>(axes());
        caps->dwButtons = static_cast<DWORD>(std::max(0, SDL_JoystickNumButtons(joystick_)));
        caps->dwPOVs = static_cast<DWORD>(std::max(0, SDL_JoystickNumHats(joystick_)));
        return DI_OK;
    }
    // Reports axes alone. Flags of 0 ask for all objects; other flags without DIDFT_AXIS end with
    // no callback. Each axis takes four bytes, so axis 2 (Z) has offset 8.
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) override
    {
        if (!callback)
            return DIERR_INVALIDPARAM;
        if (!(flags & DIDFT_AXIS) && flags != 0)
            return DI_OK;
        for (int i = 0; i < axes(); ++i) {
            DIDEVICEOBJECTINSTANCEA object{};
            object.dwSize = sizeof object;
            object.guidType = *kAxisGuids[i];
            object.dwOfs = static_cast<DWORD>(i * 4);
            object.dwType = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i);
            std::strcpy(object.tszName, kAxisNames[i]);
            if (callback(&object, ref) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }
    HRESULT GetProperty(const GUID* property, DIPROPHEADER* header) override
    {
        if (!header)
            return DIERR_INVALIDPARAM;
        // DIPROP_RANGE is a small integer cast to a GUID pointer, so the pointers are compared and
        // not followed. The range has to match what GetDeviceState writes for an axis.
        if (property == DIPROP_RANGE) {
            if (header->dwSize < sizeof(DIPROPRANGE))
                return DIERR_INVALIDPARAM;
            auto* range = reinterpret_cast<DIPROPRANGE*>(header);
            range->lMin = 0;  // DirectInput's default range
            range->lMax = 65535;
        }
        return DI_OK;
    }
    HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override
    {
        if (!info)
            return DIERR_INVALIDPARAM;
        const DWORD size = info->dwSize;
        std::memset(info, 0, sizeof *info);
        info->dwSize = size;
        const char* name = SDL_JoystickName(joystick_);
        std::string text = utf8_to_cp932(name ? name : "");
        if (text.empty())
            text = "Joystick";
        std::strncpy(info->tszProductName, text.c_str(), sizeof info->tszProductName - 1);
        std::strncpy(info->tszInstanceName, text.c_str(), sizeof info->tszInstanceName - 1);
        return DI_OK;
    }
    // Walks the program's format in order and numbers buttons and hats as they turn up: the third
    // button object gets SDL button 2, whatever its offset. Axes are matched by GUID instead, so
    // their order does not matter. Bytes that no object fills stay 0 from the memset.
    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        if (!data || size < data_size_)
            return DIERR_INVALIDPARAM;
        if (!acquired_)
            return DIERR_NOTACQUIRED;
        SDL_JoystickUpdate();
        if (!SDL_JoystickGetAttached(joystick_))
            return DIERR_INPUTLOST;
        auto* bytes = static_cast<uint8_t*>(data);
        std::memset(bytes, 0, size);
        int pov = 0, button = 0;
        for (const DIOBJECTDATAFORMAT& o : objects_) {
            const size_t width = is_button(o) ? 1 : 4;
            if (o.dwOfs + width > size)
                continue;
            uint8_t* at = bytes + o.dwOfs;
            if (is_button(o)) {
                const int n = button++;
                *at = (n < SDL_JoystickNumButtons(joystick_) && SDL_JoystickGetButton(joystick_, n)) ? 0x80 : 0;
            } else if (is_pov(o)) {
                const int n = pov++;
                // A hat the joystick lacks reads as centred, since 0 would mean pushed up.
                put32(at, n < SDL_JoystickNumHats(joystick_) ? hat_value(SDL_JoystickGetHat(joystick_, n)) : 0xFFFFFFFFu);
            } else if ((o.dwFlags & DIDOI_ASPECTMASK) <= DIDOI_ASPECTPOSITION) {
                // Aspect 0 (none stated) and position get here. Velocity, acceleration and force
                // have higher aspect values, so those objects stay 0.
                const int axis = axis_index(o);
                // SDL gives -32768 to 32767, so adding 32768 yields 0 to 65535, with an SDL value
                // of 0 read as 32768.
                if (axis >= 0 && axis < axes())
                    put32(at, static_cast<uint32_t>(SDL_JoystickGetAxis(joystick_, axis) + 32768));
            }
        }
        return DI_OK;
    }

private:
    // SDL returns a negative count on error, which becomes 0. A stick with 8 axes counts as 6, the
    // length of the axis tables.
    int axes() const { return std::min(6, std::max(0, SDL_JoystickNumAxes(joystick_))); }
    // A format may leave pguid null to accept any object of a kind, as the button entries of
    // c_dfDIJoystick do; the type bits in dwType then decide.
    static bool is_button(const DIOBJECTDATAFORMAT& o)
    {
        return o.pguid ? *o.pguid == GUID_Button : (o.dwType & DIDFT_BUTTON) != 0;
    }
    static bool is_pov(const DIOBJECTDATAFORMAT& o) { return o.pguid ? *o.pguid == GUID_POV : (o.dwType & DIDFT_POV) != 0; }
    static int axis_index(const DIOBJECTDATAFORMAT& o)
    {
        if (!o.pguid)
            return -1;
        for (int i = 0; i < 6; ++i)
            if (*o.pguid == *kAxisGuids[i])
                return i;
        return -1;
    }
    // Counts clockwise from up, 4500 per step of 45 degrees. The centred position falls to the
    // default.
    static uint32_t hat_value(Uint8 hat)
    {
        switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return 0xFFFFFFFFu;
        }
    }
    // Uses memcpy because the offset comes from the program's format and need not be aligned for a
    // 32-bit store.
    static void put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

    SDL_Joystick* joystick_;
};

class DirectInput final : public Counted<IDirectInput8A> {
public:
    HRESULT Initialize(HINSTANCE, DWORD version) override
    {
        if (version != DIRECTINPUT_VERSION)
            return DIERR_INVALIDPARAM;
        initialized_ = true;
        return DI_OK;
    }
    HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A** device, IUnknown*) override
    {
        if (!device)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (!initialized_)
            return DIERR_NOTINITIALIZED;
        if (guid == GUID_SysKeyboard) {
            *device = new Keyboard;
            return DI_OK;
        }
        // The upper half of Data1 is the tag and the lower half the device index, so 0x7A760002
        // opens SDL joystick 2. The other GUID fields are not looked at.
        if ((guid.Data1 & 0xFFFF0000u) == kJoystickTag && start_joysticks()) {
            SDL_Joystick* j = SDL_JoystickOpen(static_cast<int>(guid.Data1 & 0xFFFF));
            if (!j)
                return DIERR_DEVICENOTREG;
            *device = new Joystick(j);
            return DI_OK;
        }
        return DIERR_DEVICENOTREG;
    }
    HRESULT EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD) override
    {
        if (!callback)
            return DIERR_INVALIDPARAM;
        if (!initialized_)
            return DIERR_NOTINITIALIZED;
        // The keyboard is not listed; CreateDevice takes it by GUID_SysKeyboard. If SDL's joystick
        // support will not start, the program gets an empty list with DI_OK.
        if ((type != DI8DEVCLASS_GAMECTRL && type != DI8DEVCLASS_ALL) || !start_joysticks())
            return DI_OK;
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            DIDEVICEINSTANCEA info{};
            info.dwSize = sizeof info;
            info.guidInstance.Data1 = kJoystickTag | static_cast<uint32_t>(i);
            const SDL_JoystickGUID sdl = SDL_JoystickGetDeviceGUID(i);
            std::memcpy(&info.guidProduct, sdl.data, sizeof info.guidProduct);
            info.dwDevType = 0x14;
            const char* name = SDL_JoystickNameForIndex(i);
            std::strncpy(info.tszProductName, utf8_to_cp932(name ? name : "").c_str(), MAX_PATH - 1);
            if (callback(&info, ref) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

private:
    // Starts SDL's joystick subsystem on first use. A failed start leaves the flag false, so the
    // next call tries again. The hint comes first so that it is in force from the start; it lets
    // sticks report without window focus, which Joystick does not test.
    static bool start_joysticks()
    {
        static bool started = false;
        if (!started) {
            SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
            started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        }
        return started;
    }
    bool initialized_ = false;
};

}  // namespace

// Called by CoCreateInstance for CLSID_DirectInput8.
HRESULT shim_dinput_create(REFIID iid, void** out)
{
    if (iid == IID_IDirectInput8A) {
        *out = static_cast<IDirectInput8A*>(new DirectInput);
        return S_OK;
    }
    return E_NOINTERFACE;
}

// A fixed figure, whatever is plugged in: the winmm call reports how many joysticks the driver
// supports, not how many are attached.
UINT joyGetNumDevs() { return 16; }

// --- virtual joysticks for tests ------------------------------------------------

namespace {
SDL_Joystick* g_virtual = nullptr;
int g_virtual_index = -1;
}  // namespace

// Opens the virtual joystick as well, because the setters need an open handle. One pair of globals
// holds it, so detach before attaching another. If the open fails, the index is kept and
// shim_joystick_detach can still remove the device.
bool shim_joystick_attach(int axes, int buttons, int hats)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    g_virtual_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    if (g_virtual_index < 0)
        return false;
    g_virtual = SDL_JoystickOpen(g_virtual_index);
    return g_virtual != nullptr;
}

// Takes SDL's signed range: 32767 here reads as 65535 through Joystick. The value takes effect at
// the next SDL_JoystickUpdate, which GetDeviceState calls before reading.
void shim_joystick_axis(int axis, int value)
{
    if (g_virtual)
        SDL_JoystickSetVirtualAxis(g_virtual, axis, static_cast<Sint16>(value));
}

void shim_joystick_button(int button, bool down)
{
    if (g_virtual)
        SDL_JoystickSetVirtualButton(g_virtual, button, down ? SDL_PRESSED : SDL_RELEASED);
}

// Takes whole degrees: 90 / 45 = 2 picks SDL_HAT_RIGHT, which Joystick reports as 9000, and 360
// wraps to up. A negative angle, or one such as 50 that is no multiple of 45, centres the hat.
void shim_joystick_hat(int hat, int degrees)
{
    static const Uint8 hats[8] = {SDL_HAT_UP,   SDL_HAT_RIGHTUP,  SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN,
                                  SDL_HAT_DOWN, SDL_HAT_LEFTDOWN, SDL_HAT_LEFT,  SDL_HAT_LEFTUP};
    if (g_virtual)
        SDL_JoystickSetVirtualHat(g_virtual, hat,
                                  degrees < 0 || degrees % 45 ? SDL_HAT_CENTERED : hats[(degrees / 45) % 8]);
}

// Closes the handle before removing its device. Both globals are reset, so a second call does
// nothing and later setter calls are ignored.
void shim_joystick_detach()
{
    if (g_virtual)
        SDL_JoystickClose(g_virtual);
    g_virtual = nullptr;
    if (g_virtual_index >= 0)
        SDL_JoystickDetachVirtual(g_virtual_index);
    g_virtual_index = -1;
}
