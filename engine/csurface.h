// CSurface: one Direct3D 9 surface that is not part of a texture: an
// offscreen plain surface, a render target, a depth-stencil surface, a
// picture from a file (kept in system memory for resets) or a copy of the
// displayed screen.
#pragma once

#include "engine/cbasesurface.h"

class CSurface : public CBaseSurface {
public:
    using CBaseSurface::CBaseSurface;
    ~CSurface() override;

    void OnLostDevice() override;
    void OnResetDevice() override;
    bool SetAsRenderTarget() override;
    bool SetAsDepthStencil() override;

    virtual bool Create(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual bool CreateVram(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual bool CreateFromFile(const char* path, uint32_t formatKind);
    virtual bool CreateRenderTarget(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual bool CreateDepthStencil(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual bool StretchFrom(const RECT* dstRect, CSurface* source, const RECT* srcRect);
    virtual HDC GetDC();
    virtual void ReleaseDC(HDC dc);
    virtual void GetSurface(IDirect3DSurface9** out);

    uint32_t formatKind = 0;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* systemCopy = nullptr;
    uint8_t isRenderTarget = 0;
    uint8_t isDepthStencil = 0;

private:
    bool Created(uint32_t kind, uint32_t w, uint32_t h, HRESULT hr, const char* failText);
};
