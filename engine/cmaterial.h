// CMaterial: one material of a model's mesh: its colours, up to four stage
// textures with the file names they come from, the parameters only the
// generated effects read, a private render-state block, and the draw of one
// attribute range of its mesh.
#pragma once

#include "engine/cbaseobject.h"
#include "platform/game3d.h"

#include <d3dx9mesh.h>

#include <cstdint>

class CShader;
class CTexture;

class CMaterial : public CBaseObject {
public:
    CMaterial();
    ~CMaterial() override;

    // Copies the colours; the ambient becomes 0.3 x diffuse + emissive
    // (its alpha as given).
    virtual void SetMaterial(const D3DMATERIAL9* m);
    // Stages 0 to 3; another stage is ignored. Holds one reference.
    virtual CTexture* SetTexture(uint32_t stage, CTexture* texture);
    // A texture held without a reference; it wins over SetTexture's when
    // the device binds textures, and is not handed to an effect.
    virtual CTexture* SetTextureNoRef(uint32_t stage, CTexture* texture);
    virtual float SetAlpha(float alpha);
    virtual void SetDiffuse(float r, float g, float b, float a);
    virtual void SetParameters(const float diffuse[4], const float uv[4], uint32_t flags);
    // Names are cut to 259 bytes; another stage is ignored.
    virtual void SetTextureName(uint32_t stage, const char* name);
    virtual void GetTextureName(uint32_t stage, char* out);
    // Draws one attribute range; answers its face count.
    virtual uint32_t Render(uint32_t paramMask, CShader* shader, const D3DXATTRIBUTERANGE* range);
    virtual uint8_t SetUseRenderStates(uint8_t on);
    // Out-of-range stages and indexes are refused (answer 0, nothing set).
    virtual uint32_t SetStageState(uint32_t stage, uint32_t index, uint32_t value);
    virtual uint32_t SetSamplerState(uint32_t stage, uint32_t index, uint32_t value);
    virtual uint32_t SetBlendMode(uint32_t mode);
    virtual uint8_t SetLinearFilter(uint8_t on);
    virtual uint8_t SetAlphaTest(uint8_t on);
    virtual uint8_t SetZEnable(uint8_t on);
    virtual uint8_t SetZWrite(uint8_t on);

    uint8_t useRenderStates = 0;
    RenderStateBlock renderStates;
    D3DMATERIAL9 material{};
    CTexture* textures[4] = {};
    CTexture* borrowedTextures[4] = {};
    char textureNames[4][260] = {};
    uint32_t drawFlags = 0;
    float uvParameters[4] = {0, 0, 1, 1};
};
