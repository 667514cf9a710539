// MCI playback commands, as far as the MCI player uses them. The shim has no
// MCI devices: every command fails with MCIERR_DEVICE_NOT_INSTALLED unless a
// test installs a handler standing in for a device.
#pragma once

#include <windows.h>

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

#define MM_MCINOTIFY 0x3B9
#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008

#define MCI_CLOSE 0x0804
#define MCI_PLAY 0x0806
#define MCI_STOP 0x0808

#define MCI_NOTIFY 0x00000001L
#define MCI_WAIT 0x00000002L
#define MCI_FROM 0x00000004L
#define MCI_TO 0x00000008L

#define MCIERR_DEVICE_NOT_INSTALLED 306

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params);

// Tests: a stand-in device that answers every command (null removes it).
using ShimMciHandler = MCIERROR (*)(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params);
void ShimMciSetHandler(ShimMciHandler handler);
