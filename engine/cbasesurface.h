// CBaseSurface: what textures and surfaces share: the source picture's
// description, the created size and format, and picture loading through D3DX.
#pragma once

#include <d3dx9.h>

#include "engine/cdeviceobject.h"

class CBaseSurface : public CDeviceObject {
public:
    using CDeviceObject::CDeviceObject;

    // Loads the whole picture into the whole surface, scaled (triangle filter).
    virtual HRESULT LoadSurfaceFromMemory(IDirect3DSurface9* surface, const void* data, uint32_t size, uint32_t width,
                                          uint32_t height, D3DCOLOR colorKey);
    virtual bool GetImageInfo(const void* data, uint32_t size);
    virtual uint32_t ImageWidth() { return imageInfo.Width; }
    virtual uint32_t ImageHeight() { return imageInfo.Height; }
    virtual uint32_t Width() { return width; }
    virtual uint32_t Height() { return height; }
    virtual D3DFORMAT Format() { return format; }
    virtual bool SetAsRenderTarget() = 0;
    virtual bool SetAsDepthStencil() = 0;

    D3DXIMAGE_INFO imageInfo{};
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
};
