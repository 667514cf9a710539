// CTexture: one Direct3D 9 texture of one mip level: empty, a render target,
// a copy of another, or a picture from a file or from memory, always scaled
// to its power-of-two size and addressed in the picture's own pixels.
// Render targets and copies carry a system-memory copy through which the
// CPU reads, writes and saves them.
#pragma once

#include "engine/cbasesurface.h"

#include <functional>

#include "d3d9_shim.h"

// How a default-pool texture is made again after a device reset.
enum TextureKind : uint32_t {
    TEXTURE_KIND_RENDER_TARGET = 0,
    TEXTURE_KIND_PLAIN = 2,
};

class CTexture : public CBaseSurface {
public:
    using CBaseSurface::CBaseSurface;
    ~CTexture() override;

    void OnLostDevice() override;
    void OnResetDevice() override;
    bool SetAsRenderTarget() override;
    bool SetAsDepthStencil() override { return false; }

    virtual bool Create(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual bool CreateEx(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool);
    virtual bool CreateRenderTarget(uint32_t width, uint32_t height, uint32_t formatKind);
    virtual bool CreateCopy(CTexture* source);
    virtual bool CreateFromLAG(const char* archivePath, const char* entry, uint32_t formatKind);
    virtual bool CreateFromFile(const char* file, uint32_t formatKind, D3DCOLOR colorKey);
    virtual bool CreateFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colorKey,
                                  bool defaultPool);
    virtual bool LoadFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colorKey,
                                bool defaultPool);
    virtual bool LoadFromFile(const char* file, uint32_t formatKind, D3DCOLOR colorKey);
    virtual bool CreateAndLoad(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colorKey,
                               bool defaultPool);
    // A 32-bit picture handed over band by band (a managed texture of its
    // size, as from a TGA of it in memory): on a device whose GPU alone holds
    // a texture's picture it is never whole in main memory.
    bool CreateFromBands(shim::d3d9::PictureBands& bands, uint32_t formatKind);
    virtual bool Lock(const RECT* rect, void** bits, uint32_t* pitch, uint32_t* outWidth, uint32_t* outHeight,
                      D3DFORMAT* outFormat);
    virtual void Unlock();
    virtual bool StretchFrom(const RECT* dstRect, CTexture* source, const RECT* srcRect, bool scale);
    virtual bool CopyBack();
    virtual void Clear(D3DCOLOR color);
    virtual bool GetDC(HDC* dc);
    virtual void ReleaseDC(HDC dc);
    virtual void UpdateTexture();
    virtual void GetSurfaceLevel0(IDirect3DSurface9** out);
    virtual void GetWorkSurface(IDirect3DSurface9** out);
    virtual void GetTexture(IDirect3DTexture9** out);
    virtual void GetWorkTexture(IDirect3DTexture9** out);
    virtual float PixelToU(float x) { return x / static_cast<float>(imageInfo.Width); }
    virtual float PixelToV(float y) { return y / static_cast<float>(imageInfo.Height); }
    virtual bool SaveToFile(const char* file, D3DXIMAGE_FILEFORMAT fileFormat);

    // The power-of-two side for a requested one, within the device's limit.
    static uint32_t SideFor(uint32_t requested, uint32_t limit);

    uint8_t locked = 0;
    uint32_t kind = TEXTURE_KIND_PLAIN;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DTexture9* systemCopy = nullptr;
    D3DPOOL pool = D3DPOOL_DEFAULT;

private:
    void ReleaseTextures();
    // A plain texture of imageInfo's picture made (in the first pool that
    // takes it) and each level filled; false (nothing kept) when either fails.
    bool CreateAndFill(uint32_t formatKind, bool defaultPool,
                       const std::function<HRESULT(IDirect3DSurface9*, const D3DSURFACE_DESC&)>& fill);
    // Lock without the render target's copy-back (for a caller that writes
    // every word of level 0).
    bool LockLevel0(const RECT* rect, void** bits, uint32_t* pitch, uint32_t* outWidth, uint32_t* outHeight,
                    D3DFORMAT* outFormat);
    IDirect3DTexture9* LockedTexture() { return pool == D3DPOOL_DEFAULT ? systemCopy : texture; }
};
