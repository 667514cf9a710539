// CSurfaceMgr: creates and names surfaces; it shares none.
#pragma once

#include "engine/cdeviceobjectmgr.h"
#include "engine/csurface.h"

// Each call makes a new surface, names it after its size and format or after the file's resolved
// path, and returns null when the creation fails, so callers must test the result.
class CSurfaceMgr : public CDeviceObjectMgr {
public:
    using CDeviceObjectMgr::CDeviceObjectMgr;

    virtual CSurface* CreateOffscreen(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual CSurface* CreateVram(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual CSurface* CreateFromFile(const char* file, uint32_t formatKind);
    virtual CSurface* CreateRenderTarget(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual CSurface* CreateDepthStencil(uint32_t width, uint32_t height, uint32_t formatKind);
};
