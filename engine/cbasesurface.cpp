// CBaseSurface: picture information and loading through D3DX.
#include "engine/cbasesurface.h"

#include "platform/game3d.h"
#include "platform/log.h"

// Reads a picture's description into imageInfo and scales the picture from memory onto a surface;
// LoadSurfaceFromMemory takes its source rectangle from imageInfo, so GetImageInfo must have
// succeeded on the same data first.
HRESULT CBaseSurface::LoadSurfaceFromMemory(IDirect3DSurface9* surface, const void* data, uint32_t size,
                                            uint32_t w, uint32_t h, D3DCOLOR colorKey)
{
    const RECT dst{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    const RECT src{0, 0, static_cast<LONG>(imageInfo.Width), static_cast<LONG>(imageInfo.Height)};
    return D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &dst, data, size, &src, D3DX_FILTER_TRIANGLE, colorKey,
                                           nullptr);
}

bool CBaseSurface::GetImageInfo(const void* data, uint32_t size)
{
    // imageInfo is filled in place, and LoadSurfaceFromMemory and the ImageWidth and ImageHeight
    // getters read it afterwards.
    const HRESULT hr = D3DXGetImageInfoFromFileInMemory(data, size, &imageInfo);
    if (FAILED(hr)) {
        HtmlLogRed("メモリテスクチャの設定に失敗しました [%x %d %s ]", static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)),
                   static_cast<int>(size), Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    return true;
}
