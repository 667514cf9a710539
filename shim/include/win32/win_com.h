// Component objects: GUIDs, the IUnknown base and CoCreateInstance. Objects
// count their references; there is no apartment, marshalling or registry:
// CoCreateInstance knows the few classes the shim itself provides.
#pragma once

#include "win32/win_types.h"

#include "win32/win_guid.h"

using LPGUID = GUID*;
using LPCGUID = const GUID*;

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110u))
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10

using LPUNKNOWN = IUnknown*;

// Creates an object of a class the shim provides (DirectSound 8). Any other
// class answers REGDB_E_CLASSNOTREG.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
