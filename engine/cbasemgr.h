// CBaseMgr: a manager of engine objects: the list of its objects and one
// reference of the Direct3D device for its lifetime.
#pragma once

#include <d3d9.h>

#include "engine/cbaselist.h"

class CBaseMgr : public CBaseList {
public:
    explicit CBaseMgr(IDirect3DDevice9* device);
    ~CBaseMgr() override;

    // The device with one more reference for the caller; false without one.
    virtual bool GetDevice(IDirect3DDevice9** out);
    virtual IDirect3DDevice9* GetDevicePtr();
    virtual HWND GetFocusWindow();
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}

    IDirect3DDevice9* device = nullptr;
};
