// CShader: one D3DX effect of the engine. It writes and compiles the
// generated mesh effect (engine/shader_source.h) or compiles effect text it is
// given, and forwards the effect operations the renderers use. Shaders are
// made and listed by CoreShaderFx (platform/core_shader_fx.h). A shader
// without an effect is harmless: Begin answers false, the handle queries
// null, everything else does nothing.
#pragma once

#include <d3dx9effect.h>

#include <cstdint>

#include "engine/cbaseobject.h"
#include "engine/shader_source.h"

class CTexture;

class CShader : public CBaseObject {
public:
    CShader() = default;
    // Releases the effect.
    ~CShader() override;

    virtual void OnLostDevice();
    virtual void OnResetDevice();
    // Normalises the ShaderFlags, writes the effect text and compiles it.
    // `mask` (may be null) receives the EffectParamMask of the parameter
    // groups the text declares, whether or not the compilation succeeds.
    virtual bool GenerateSource(uint32_t flags, uint32_t influences, uint32_t bones, uint32_t* mask);
    virtual bool CreateFromFile(const char* file);
    // Compiles effect text on g_pDevice; an earlier effect is given up first.
    virtual bool CreateFromMemory(const void* data, uint32_t size);
    virtual bool Begin(UINT* passes, DWORD flags);
    virtual void End();
    virtual void BeginPass(UINT pass);
    virtual void EndPass();
    virtual void CommitChanges();
    virtual D3DXHANDLE GetParameterByName(const char* name);
    virtual D3DXHANDLE GetParameterBySemantic(const char* semantic);
    // A parameter is named by a handle or by its name text. Setting one the
    // effect does not declare changes nothing.
    virtual void SetBool(D3DXHANDLE parameter, BOOL value);
    virtual void SetBoolArray(D3DXHANDLE parameter, const BOOL* values, UINT count);
    virtual void SetFloat(D3DXHANDLE parameter, float value);
    virtual void SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count);
    virtual void SetInt(D3DXHANDLE parameter, INT value);
    virtual void SetIntArray(D3DXHANDLE parameter, const INT* values, UINT count);
    virtual void SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix);
    virtual void SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count);
    virtual void SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix);
    virtual void SetMatrixTransposeArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count);
    virtual void SetString(D3DXHANDLE parameter, const char* text);
    // A null texture leaves the parameter without a texture.
    virtual void SetTexture(D3DXHANDLE parameter, CTexture* texture);
    virtual void SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector);
    virtual void SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count);

    ID3DXEffect* effect = nullptr;

private:
    void ReleaseEffect();
};
