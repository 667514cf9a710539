// windows.h: our stand-in for the Win32 declarations the game uses.
// Each family lives in its own header under win32/; this one gathers them so
// game code includes <windows.h> as it would on Windows.
#pragma once

#include "win32/win_types.h"
#include "win32/win_sync.h"
#include "win32/win_time.h"
#include "win32/win_module.h"
