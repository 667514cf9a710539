// Time: the tick count, the high-resolution counter and Sleep.
#pragma once

#include "win32/win_types.h"

DWORD GetTickCount();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);
