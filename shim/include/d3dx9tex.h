// d3dx9tex.h: D3DX image functions: image information, loading a surface from
// a file image (PNG, JPEG, BMP, TGA, DDS) or from raw pixels, and saving a
// surface or texture to a PNG or BMP file.
#pragma once

#include "d3d9.h"

// The code fills the low 16 bits and must stay below 0x10000, or it would alter the facility bits.
// For example 2900 is 0xB54 and gives 0x88760B54; the top bit is set, so FAILED() holds.
#define TAV_D3DXERR(code) (static_cast<HRESULT>(0x88760000u | (code)))
#define D3DXERR_CANNOTMODIFYINDEXBUFFER TAV_D3DXERR(2900)
#define D3DXERR_INVALIDMESH TAV_D3DXERR(2901)
#define D3DXERR_CANNOTATTRSORT TAV_D3DXERR(2902)
#define D3DXERR_SKINNINGNOTSUPPORTED TAV_D3DXERR(2903)
#define D3DXERR_TOOMANYINFLUENCES TAV_D3DXERR(2904)
#ifndef D3DXERR_INVALIDDATA  // also given by d3dx9effect.h
#define D3DXERR_INVALIDDATA TAV_D3DXERR(2905)
#endif
#define D3DXERR_LOADEDMESHASNODATA TAV_D3DXERR(2906)
#define D3DXERR_DUPLICATENAMEDFRAGMENT TAV_D3DXERR(2907)
#define D3DXERR_CANNOTREMOVELASTITEM TAV_D3DXERR(2908)

// All 32 bits are set, so as a filter it must be compared whole before single flags are tested;
// otherwise the mirror and dither bits would seem to be requested.
#define D3DX_DEFAULT (static_cast<UINT>(-1))
// The filter kinds are numbers from 1 to 5, not separate bits: LINEAR (3) equals NONE | POINT.
// Mask off the high flags and compare the rest; the MIRROR and DITHER flags from bit 16 up can be
// combined with a kind.
#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_DITHER (1 << 19)

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8
};

// Describes the image as stored in the file, which may differ in size and format from the surface
// it is loaded into.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Palettes are never used: the palette arguments take null.
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info);
HRESULT D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info);
// By D3DX convention a null rectangle means the whole surface or image, and a colorKey of 0 turns
// keying off. The key includes alpha, so opaque black is 0xFF000000.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* dst, const void* dstPalette, const RECT* dstRect,
                                        LPCVOID data, UINT size, const RECT* srcRect, DWORD filter,
                                        D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);
HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface9* dst, const void* dstPalette, const RECT* dstRect, LPCSTR file,
                                 const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);
// Raw pixels carry no header, so format, pitch and srcRect must describe them. The pitch is in
// bytes per row: 64 pixels of 32 bits need at least 256.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dst, const void* dstPalette, const RECT* dstRect,
                                  LPCVOID src, D3DFORMAT srcFormat, UINT srcPitch, const void* srcPalette,
                                  const RECT* srcRect, DWORD filter, D3DCOLOR colorKey);
HRESULT D3DXSaveSurfaceToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* src,
                               const void* palette, const RECT* srcRect);
HRESULT D3DXSaveTextureToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* src,
                               const void* palette);
