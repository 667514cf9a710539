// MCI commands: no device exists unless a test installs one.
#include <mmsystem.h>

namespace {
ShimMciHandler g_handler = nullptr;
}

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params) {
    if (g_handler) return g_handler(device, message, flags, params);
    return MCIERR_DEVICE_NOT_INSTALLED;
}

void ShimMciSetHandler(ShimMciHandler handler) { g_handler = handler; }
