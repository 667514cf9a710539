// DirectShow, as far as the media pool releases graphs and handles their
// events: the control, seeking and event interfaces of a filter graph. The
// shim provides no filter graphs; objects come from their creators (tests).
#pragma once

#include <windows.h>

#include "win32/win_com.h"

using REFTIME = double;
using OAEVENT = LONG_PTR;

#define EC_COMPLETE 0x01
#define AM_SEEKING_NoPositioning 0x0
#define AM_SEEKING_AbsolutePositioning 0x1
#define E_ABORT (static_cast<HRESULT>(0x80004004u))

struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;

protected:
    ~IMediaControl() = default;
};

struct IMediaSeeking : IUnknown {
    virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;

protected:
    ~IMediaSeeking() = default;
};

struct IMediaEventEx : IUnknown {
    // Takes the next event; E_ABORT when none came within the time-out (ms).
    virtual HRESULT GetEvent(LONG* eventCode, LONG_PTR* param1, LONG_PTR* param2, LONG timeout) = 0;
    virtual HRESULT FreeEventParams(LONG eventCode, LONG_PTR param1, LONG_PTR param2) = 0;
    virtual HRESULT SetNotifyWindow(OAEVENT window, LONG message, LONG_PTR instance) = 0;

protected:
    ~IMediaEventEx() = default;
};
