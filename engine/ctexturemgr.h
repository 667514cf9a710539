// CTextureMgr: creates, names and shares textures (by file path, without
// regard to letter case), and carries the texel offset of 2D drawing.
#pragma once

#include "engine/cdeviceobjectmgr.h"
#include "engine/ctexture.h"

class CTextureMgr : public CDeviceObjectMgr {
public:
    using CDeviceObjectMgr::CDeviceObjectMgr;

    virtual CTexture* CreateOffscreen(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual CTexture* CreateOffscreenEx(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                        D3DFORMAT format, D3DPOOL pool);
    virtual CTexture* CreateRenderTarget(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual CTexture* CreateCopy(CTexture* source);
    virtual CTexture* CreateFromLAG(const char* archive, const char* entry, uint32_t formatKind);
    virtual CTexture* CreateFromFile(const char* file, uint32_t formatKind, D3DCOLOR colorKey);
    virtual CTexture* CreateFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colorKey,
                                       bool defaultPool);
    CTexture* CreateFromBands(shim::d3d9::PictureBands& bands, uint32_t formatKind);

    // The listed texture whose name equals this one (letter case aside), with
    // one more reference; null when none.
    CTexture* FindShared(const char* name);

    float texelOffset = 0.0f;
};
