// Modules: LoadLibrary, GetProcAddress and FreeLibrary over the modules built
// into the program. A name is matched without its folder and regardless of
// letter case (".\\Adec.dll" finds "ADEC.DLL"); nothing is ever loaded from
// disk. Tests can hide a module or one of its exports to reach the paths a
// missing or incomplete library takes.
#pragma once

#include "win32/win_types.h"

using FARPROC = void (*)();

HMODULE LoadLibraryA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// Test switches: a hidden module does not load; a hidden export is not found.
void ShimHideModule(LPCSTR module, bool hidden);
void ShimHideExport(LPCSTR module, LPCSTR exportName, bool hidden);
// Shows every module and export again.
void ShimResetModules();
