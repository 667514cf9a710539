// CDeviceObject: an engine object that owns Direct3D resources, listed in the
// manager that created it (and holding one reference of that manager).
#pragma once

#include <d3d9.h>

#include "engine/cbasemgr.h"

class CTexture;

class CDeviceObject : public CBaseObject {
public:
    explicit CDeviceObject(CBaseMgr* manager);
    ~CDeviceObject() override;

    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;
    // Binds the texture's Direct3D texture to a stage (null: no texture).
    virtual HRESULT SetTexture(uint32_t stage, CTexture* texture);
    virtual const char* GetErrorText(HRESULT result);
    virtual IDirect3DDevice9* GetDevice();
    virtual HWND GetFocusWindow();
    // A dynamic, write-only vertex buffer in the default pool, as the
    // primitives stream their vertices; *out is null when there is no device
    // or it refuses, and the answer says why.
    HRESULT CreateDynamicVertexBuffer(uint32_t bytes, DWORD fvf, IDirect3DVertexBuffer9** out);

    CBaseMgr* manager;
};

// Releases a manager reference: the manager dies when its count reaches 0.
void ReleaseManager(CBaseMgr* manager);
