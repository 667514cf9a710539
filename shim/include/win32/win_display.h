// Display modes: enumeration of the primary display's modes and the change to
// full screen. A change is carried out as desktop full screen by the window
// that covers the screen; the desktop's own mode is never switched.
#pragma once

#include "win32/win_types.h"

struct DEVMODEA {
    WORD dmSize;
    DWORD dmFields;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};

#define ENUM_CURRENT_SETTINGS (static_cast<DWORD>(-1))
#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFLAGS 0x00200000u
#define DM_DISPLAYFREQUENCY 0x00400000u
#define CDS_FULLSCREEN 0x00000004u

#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_NOTUPDATED (-3)
#define DISP_CHANGE_BADFLAGS (-4)
#define DISP_CHANGE_BADPARAM (-5)
#define DISP_CHANGE_BADDUALVIEW (-6)

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD mode_index, DEVMODEA* mode);
// With a mode: accepted when the display lists it (DISP_CHANGE_SUCCESSFUL),
// else DISP_CHANGE_BADMODE. Without one: back to the desktop, always accepted.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
