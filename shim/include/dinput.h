// DirectInput 8 as the program uses it: the keyboard as 256 key states and
// joysticks written into the program's own data format. The keyboard follows
// the window's input (SDL events); joysticks are SDL joysticks.
#pragma once

#include <windows.h>

// The high byte is the major version and the low byte the minor, so 0x0800 is 8.0; this is the
// form the version argument of Initialize takes.
#define DIRECTINPUT_VERSION 0x0800

// These are only declared here, so exactly one source file must define them. Their addresses go
// into DIOBJECTDATAFORMAT::pguid, while operator== on GUID compares contents.
extern const GUID CLSID_DirectInput8;
extern const GUID IID_IDirectInput8A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_Key;
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Slider;
extern const GUID GUID_POV;
extern const GUID GUID_Button;

#define DI_OK S_OK
// S_FALSE is a success code, so a SUCCEEDED test cannot tell it from DI_OK; compare the value
// itself where the difference matters.
#define DI_NOEFFECT S_FALSE
#define DIERR_INPUTLOST (static_cast<HRESULT>(0x8007001Eu))
#define DIERR_NOTACQUIRED (static_cast<HRESULT>(0x8007000Cu))
#define DIERR_OTHERAPPHASPRIO (static_cast<HRESULT>(0x80070005u))
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_DEVICENOTREG (static_cast<HRESULT>(0x80040154u))
#define DIERR_NOTINITIALIZED (static_cast<HRESULT>(0x80070015u))

// The two axis flag families number the modes the opposite way round: absolute is 1 in DIDF_ (the
// whole format) but 2 in DIDFT_ (one object's type). Swapping the prefixes still compiles and
// selects the other mode.
#define DIDF_ABSAXIS 0x00000001u
#define DIDF_RELAXIS 0x00000002u
#define DIDFT_RELAXIS 0x00000001u
#define DIDFT_ABSAXIS 0x00000002u
// Covers both axis bits (1 | 2), as DIDFT_BUTTON covers both button bits (4 | 8). Test a type with
// a nonzero AND, not with equality.
#define DIDFT_AXIS 0x00000003u
#define DIDFT_PSHBUTTON 0x00000004u
#define DIDFT_TGLBUTTON 0x00000008u
#define DIDFT_BUTTON 0x0000000Cu
#define DIDFT_POV 0x00000010u
#define DIDFT_ANYINSTANCE 0x00FFFF00u
#define DIDFT_OPTIONAL 0x80000000u
// The instance number sits in bits 8 to 23, above the type bits. Button 3 is 0x04 | 0x300 = 0x304,
// and DIDFT_GETINSTANCE shifts it back to 3; its WORD cast drops the top byte, so DIDFT_OPTIONAL
// does not disturb the result.
#define DIDFT_MAKEINSTANCE(n) (static_cast<DWORD>(static_cast<WORD>(n)) << 8)
#define DIDFT_GETINSTANCE(n) (static_cast<WORD>((n) >> 8))
#define DIDOI_ASPECTPOSITION 0x00000100u
#define DIDOI_ASPECTVELOCITY 0x00000200u
// The aspects are numbers in one field, not separate bits: 0x300 equals position | velocity. Apply
// DIDOI_ASPECTMASK first, then compare for equality.
#define DIDOI_ASPECTACCEL 0x00000300u
#define DIDOI_ASPECTFORCE 0x00000400u
#define DIDOI_ASPECTMASK 0x00000F00u

#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u

#define DI8DEVCLASS_ALL 0
#define DI8DEVCLASS_GAMECTRL 4
#define DIEDFL_ATTACHEDONLY 0x00000001u
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

#define DIPH_DEVICE 0
// dwHow decides how dwObj is read: as an offset in the data format here, as a type and instance
// value for DIPH_BYID.
#define DIPH_BYOFFSET 1
#define DIPH_BYID 2
// Property names are small integers dressed as GUID pointers. Compare the pointer only; reading
// through it would touch address 1 or 4.
#define DIPROP_BUFFERSIZE (reinterpret_cast<const GUID*>(static_cast<uintptr_t>(1)))
#define DIPROP_RANGE (reinterpret_cast<const GUID*>(static_cast<uintptr_t>(4)))

#define DIDC_ATTACHED 0x00000001u
#define DIDC_POLLEDDEVICE 0x00000002u
#define DIDC_POLLEDDATAFORMAT 0x00000008u
#define DIDC_FORCEFEEDBACK 0x00000100u

// DirectInput key codes the program names.
#define DIK_ESCAPE 0x01
#define DIK_BACK 0x0E
#define DIK_TAB 0x0F
#define DIK_RETURN 0x1C
#define DIK_Z 0x2C
#define DIK_X 0x2D
#define DIK_C 0x2E
#define DIK_V 0x2F
#define DIK_NUMPAD8 0x48
#define DIK_NUMPAD4 0x4B
#define DIK_NUMPAD6 0x4D
#define DIK_NUMPAD2 0x50
// Extended keys are the plain code with 0x80 added: keypad Enter is 0x1C + 0x80 = 0x9C, and the Up
// arrow is keypad 8, 0x48 + 0x80 = 0xC8. Codes therefore need all 256 key states.
#define DIK_NUMPADENTER 0x9C
#define DIK_UP 0xC8
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_DOWN 0xD0

struct DIOBJECTDATAFORMAT {
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
};

// dwObjSize is the size of one rgodf entry, while dwDataSize is the size of the record the device
// writes; each entry's dwOfs must lie within that record.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    DIOBJECTDATAFORMAT* rgodf;
};

// dwSize covers the whole property structure and dwHeaderSize this header alone: 24 and 16 bytes
// for DIPROPRANGE, 20 and 16 for DIPROPDWORD.
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[MAX_PATH];
    CHAR tszProductName[MAX_PATH];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};

struct DIDEVICEOBJECTINSTANCEA {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    CHAR tszName[MAX_PATH];
};

struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    UINT_PTR uAppData;
};

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA*, LPVOID);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA*, LPVOID);

// DirectInput expects SetDataFormat before Acquire, and GetDeviceState with the size that format
// gave. Polled devices need Poll before each read.
struct IDirectInputDevice8A : IUnknown {
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) = 0;
    virtual HRESULT GetProperty(const GUID* property, DIPROPHEADER* header) = 0;
    virtual HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    // count goes both ways: the room in data on entry, the number of events on return.
    virtual HRESULT GetDeviceData(DWORD object_size, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
    virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) = 0;
    virtual HRESULT Poll() = 0;
protected:
    // Protected and not virtual, so deleting through the interface does not compile; an object's
    // life ends through Release.
    ~IDirectInputDevice8A() = default;
};

struct IDirectInput8A : IUnknown {
    virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A** device, IUnknown* outer) = 0;
    virtual HRESULT EnumDevices(DWORD device_type, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD flags) = 0;
    virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
protected:
    ~IDirectInput8A() = default;
};
