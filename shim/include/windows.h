// windows.h: our stand-in for the Win32 declarations the game uses.
// Each family lives in its own header under win32/; this one gathers them so
// game code includes <windows.h> as it would on Windows.
#pragma once

#include "win32/win_types.h"
#include "win32/win_sync.h"
#include "win32/win_time.h"
#include "win32/win_file.h"
#include "win32/win_com.h"
#include "win32/win_gdi.h"
#include "win32/win_window.h"
#include "win32/win_dialog.h"
#include "win32/win_sysinfo.h"
#include "win32/win_display.h"
#include "win32/win_registry.h"
#include "win32/win_mutex.h"
#include "win32/win_fiber.h"
#include "win32/win_module.h"
