// DirectMusic, as far as the music pool stops and releases its entries: the
// loader, performances, segments and segment states. The shim registers no
// DirectMusic class, so creating the loader fails as on a system without it.
#pragma once

#include <windows.h>

#include "win32/win_com.h"

inline constexpr CLSID CLSID_DirectMusicLoader = {0xD2AC2892, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
inline constexpr IID IID_IDirectMusicLoader8 = {0x19E7C08C, 0x0A44, 0x4E6A, {0xA1, 0x16, 0x59, 0x5A, 0x7C, 0xD5, 0xDE, 0x8C}};

struct IDirectMusicSegment8;
struct IDirectMusicSegmentState;

struct IDirectMusicSegmentState : IUnknown {
protected:
    ~IDirectMusicSegmentState() = default;
};

struct IDirectMusicSegment8 : IUnknown {
protected:
    ~IDirectMusicSegment8() = default;
};

struct IDirectMusicPerformance8 : IUnknown {
    virtual HRESULT Stop(IDirectMusicSegment8* segment, IDirectMusicSegmentState* state, LONG time, DWORD flags) = 0;
    virtual HRESULT CloseDown() = 0;

protected:
    ~IDirectMusicPerformance8() = default;
};

struct IDirectMusicLoader8 : IUnknown {
    virtual HRESULT ReleaseObjectByUnknown(IUnknown* object) = 0;

protected:
    ~IDirectMusicLoader8() = default;
};
