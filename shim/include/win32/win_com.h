// Component objects beyond the GUID and IUnknown basics: a few more result
// codes and names, and a test switch that registers a class with
// CoCreateInstance.
#pragma once

#include "win32/win_guid.h"

using LPUNKNOWN = IUnknown*;
using LPGUID = GUID*;
using LPCGUID = const GUID*;

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110u))

// Tests: makes CoCreateInstance create a class through `factory` (null
// forgets it), standing in for a component the system would provide.
using ShimClassFactory = HRESULT (*)(REFIID riid, void** object);
void ShimRegisterClass(REFCLSID clsid, ShimClassFactory factory);
