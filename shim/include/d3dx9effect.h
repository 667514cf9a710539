// D3DX effects: effect files compiled for the device, techniques and passes,
// parameters set by name. Our effect files are HLSL with the same shaders in
// GLSL beside them (see shim/d3dx/effect_source.h). A parameter handle is
// the parameter's name, or a handle answered by GetParameterByName; setting
// a parameter the effect does not declare answers D3DERR_INVALIDCALL and
// changes nothing.
#pragma once

#include "d3d9.h"
#include "d3dx9math.h"

using D3DXHANDLE = const char*;

// D3DXCreateEffect takes its defines without a count, so by D3DX convention the array ends with an
// entry whose Name and Definition are both null.
struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};
// Declared but not defined in this header, so code that sees only this can pass pointers to these
// types, null included, but cannot call through them.
struct ID3DXInclude;
struct ID3DXEffectPool;

// The same bit 0 as D3DXFX_DONOTSAVESTATE. The two do not clash because this one goes to
// D3DXCreateEffect and the D3DXFX_ flags go to Begin.
#define D3DXSHADER_DEBUG (1 << 0)
#define D3DXFX_DONOTSAVESTATE (1 << 0)
#define D3DXFX_DONOTSAVESHADERSTATE (1 << 1)
#define D3DXFX_DONOTSAVESAMPLERSTATE (1 << 2)

#ifndef D3DXERR_INVALIDDATA
// The value is 0x88760000 with 2905 (0xB59) in the low half, equal to what d3dx9tex.h builds. Both
// definitions are guarded, so the headers can be included in either order.
#define D3DXERR_INVALIDDATA (static_cast<HRESULT>(0x88760B59u))
#endif

struct ID3DXBuffer {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;

protected:
    // Protected and not virtual: deleting through the interface pointer does not compile, which
    // leaves Release as the way to give an object up.
    ~ID3DXBuffer() = default;
};

struct ID3DXEffect {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;

    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) = 0;
    virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
    virtual D3DXHANDLE GetTechnique(UINT index) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;

    virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL value) = 0;
    virtual HRESULT SetBoolArray(D3DXHANDLE parameter, const BOOL* values, UINT count) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, INT value) = 0;
    virtual HRESULT SetIntArray(D3DXHANDLE parameter, const INT* values, UINT count) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) = 0;
    // By D3DX convention the count is in floats, not vectors: four float4 values take a count of
    // 16 here but 4 in SetVectorArray.
    virtual HRESULT SetFloatArray(D3DXHANDLE parameter, const FLOAT* values, UINT count) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) = 0;
    // Swaps rows and columns on the way in, so m[0][3] of the caller's row-major matrix arrives as
    // element [3][0].
    virtual HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixTransposeArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) = 0;
    virtual HRESULT SetString(D3DXHANDLE parameter, LPCSTR text) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetFloatArray(D3DXHANDLE parameter, FLOAT* values, UINT count) = 0;
    virtual HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) = 0;

    // Writes the number of passes of the current technique, so SetTechnique comes first. With 2
    // passes the order is Begin, BeginPass(0), draw, EndPass, BeginPass(1), draw, EndPass, End.
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    // Needed when a parameter changes between BeginPass and EndPass: the new value reaches the
    // device with this call, which must come before the draw.
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;
    // Called before the device is reset, with OnResetDevice after the reset has succeeded.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    ~ID3DXEffect() = default;
};

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID data, UINT length, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** errors);
