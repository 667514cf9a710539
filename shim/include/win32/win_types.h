// Basic Win32 scalar types, handles and constants, with Windows' widths
// (LONG and DWORD are 32 bits, as on Windows, not as a Linux `long`).
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using CHAR = char;
using UCHAR = uint8_t;
using FLOAT = float;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using HRESULT = int32_t;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using PVOID = void*;
using HANDLE = void*;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// Handles are pointers to distinct opaque types, as with STRICT on Windows.
#define TAV_DECLARE_HANDLE(name) \
    struct name##__;             \
    using name = name##__*
// Each use declares an incomplete struct and names a pointer to it, so HWND is HWND__* and passing
// an HDC where an HWND is wanted fails to compile. HANDLE and HGDIOBJ are plain void*: they take
// any of these without a cast but need one on the way back.
TAV_DECLARE_HANDLE(HWND);
TAV_DECLARE_HANDLE(HINSTANCE);
TAV_DECLARE_HANDLE(HMENU);
TAV_DECLARE_HANDLE(HDC);
TAV_DECLARE_HANDLE(HFONT);
TAV_DECLARE_HANDLE(HICON);
TAV_DECLARE_HANDLE(HCURSOR);
TAV_DECLARE_HANDLE(HBITMAP);
TAV_DECLARE_HANDLE(HBRUSH);
TAV_DECLARE_HANDLE(HKEY);
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// All bits set, not null, so a null test does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

#define S_OK (static_cast<HRESULT>(0))
#define S_FALSE (static_cast<HRESULT>(1))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
// Only the sign decides: S_FALSE is 1 and counts as success, while 0x80004005 turns negative as a
// 32-bit HRESULT and counts as failure.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
// Each half is cut to 16 bits first: MAKELONG(0x1234, 0xFFFF) is 0xFFFF1234, a negative LONG.
// Widening that straight to 64 bits would copy the sign into the upper half.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

// LowPart overlays the low half of QuadPart only on a little-endian host.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};
