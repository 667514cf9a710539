// Materials: colours, stage textures and names, the private render-state
// block, and the draw of one attribute range through the device's stages or
// the mesh's effect.
#include "engine/cmaterial.h"

#include "engine/ccriticalsection.h"
#include "engine/cshader.h"
#include "engine/ctexture.h"
#include "engine/shader_source.h"
#include "platform/engine_start.h"

#include <cstring>

// Keeps one material's colours, textures and render states, and turns them into device or effect
// calls when an attribute range is drawn. The setters only store values; Render reads them, so a
// change shows at the next draw. Two texture arrays run side by side, one of counted references
// and one of borrowed pointers. What the device has bound is remembered in the global
// g_StageTextures, so a texture already on its stage is not bound again.
CMaterial::CMaterial() : renderStates(g_DefaultRenderStates)
{
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {0.3f, 0.3f, 0.3f, 0};
}

CMaterial::~CMaterial()
{
    // Only the counted textures are released, under the texture manager's lock; no reference was
    // taken for the borrowed ones, so they are just forgotten.
    for (CTexture*& t : textures)
        if (t) {
            CriticalSectionGuard guard(g_TextureMgrLock);
            t->Release();
            t = nullptr;
        }
    for (CTexture*& t : borrowedTextures)
        t = nullptr;
}

void CMaterial::SetMaterial(const D3DMATERIAL9* m)
{
    // m must not be null. With diffuse red 0.5 and emissive red 0.1 the ambient red becomes 0.3 *
    // 0.5 + 0.1 = 0.25. SetDiffuse, SetAlpha and SetParameters do not recompute it.
    material = *m;
    material.Ambient.r = 0.3f * m->Diffuse.r + m->Emissive.r;
    material.Ambient.g = 0.3f * m->Diffuse.g + m->Emissive.g;
    material.Ambient.b = 0.3f * m->Diffuse.b + m->Emissive.b;
}

CTexture* CMaterial::SetTexture(uint32_t stage, CTexture* texture)
{
    if (stage >= 4)
        return texture;
    // The new reference is taken before the old one is dropped: setting the same texture again
    // goes from 1 reference to 2 and back to 1, not through 0.
    if (texture)
        texture->AddRef();
    if (textures[stage]) {
        CriticalSectionGuard guard(g_TextureMgrLock);
        textures[stage]->Release();
    }
    textures[stage] = texture;
    return texture;
}

CTexture* CMaterial::SetTextureNoRef(uint32_t stage, CTexture* texture)
{
    if (stage >= 4)
        return texture;
    // The counted texture is given up even when the new pointer is null, which leaves the stage
    // empty. The caller must keep a borrowed texture alive while it is set here.
    if (textures[stage]) {
        CriticalSectionGuard guard(g_TextureMgrLock);
        textures[stage]->Release();
        textures[stage] = nullptr;
    }
    borrowedTextures[stage] = texture;
    return texture;
}

float CMaterial::SetAlpha(float alpha)
{
    material.Diffuse.a = alpha;
    return alpha;
}

void CMaterial::SetDiffuse(float r, float g, float b, float a) { material.Diffuse = {r, g, b, a}; }

void CMaterial::SetParameters(const float diffuse[4], const float uv[4], uint32_t flags)
{
    material.Diffuse = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
    drawFlags = flags;
    std::memcpy(uvParameters, uv, sizeof uvParameters);
}

void CMaterial::SetTextureName(uint32_t stage, const char* name)
{
    if (stage >= 4 || !name)
        return;
    std::strncpy(textureNames[stage], name, sizeof textureNames[stage] - 1);
    textureNames[stage][sizeof textureNames[stage] - 1] = 0;
}

void CMaterial::GetTextureName(uint32_t stage, char* out)
{
    if (stage >= 4) {
        out[0] = 0;
        return;
    }
    // The whole 260-byte field is copied, so out needs that much room however short the name is.
    std::memcpy(out, textureNames[stage], sizeof textureNames[stage]);
}

uint32_t CMaterial::Render(uint32_t mask, CShader* shader, const D3DXATTRIBUTERANGE* range)
{
    if (range->FaceCount == 0)
        return 0;
    if (useRenderStates)
        Game3D::ApplyRenderStates(renderStates);
    static const char* const kStageNames[4] = {"TextureStage0", "TextureStage1", "TextureStage2", "TextureStage3"};
    if (!(mask & EffectParamMask::StageTextures)) {
        for (uint32_t s = 0; s < 4; ++s) {
            CTexture* t = borrowedTextures[s] ? borrowedTextures[s] : textures[s];
            if (!t) {
                g_pDevice->SetTexture(s, nullptr);  // an empty stage is unbound every draw
                g_StageTextures[s] = nullptr;
            } else if (g_StageTextures[s] != t) {
                IDirect3DTexture9* d3d = nullptr;
                t->GetTexture(&d3d);
                g_pDevice->SetTexture(s, d3d);
                // Drops the reference GetTexture handed out; the device holds its own while the
                // texture is bound.
                if (d3d)
                    d3d->Release();
                g_StageTextures[s] = t;
            }
        }
    } else if (shader) {
        for (uint32_t s = 0; s < 4; ++s)
            shader->SetTexture(kStageNames[s], textures[s]);
    }
    // Comes after the private block so that these blend states win. With drawFlags 0x13, bit 0x10
    // selects additive blending and the effect receives 3.
    if (mask & EffectParamMask::Edit) {
        Game3D::SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        Game3D::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        Game3D::SetRenderState(D3DRS_DESTBLEND, (drawFlags & 0x10) ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        if (shader) {
            const D3DXVECTOR4 uv(uvParameters[0], uvParameters[1], uvParameters[2], uvParameters[3]);
            shader->SetVector("UvPara", &uv);
            shader->SetInt("DrawEditFlag", static_cast<INT>(drawFlags & ~0x10u));
        }
    }
    if ((mask & EffectParamMask::MaterialColour) && shader) {
        const D3DXVECTOR4 diffuse(material.Diffuse.r, material.Diffuse.g, material.Diffuse.b, material.Diffuse.a);
        const D3DXVECTOR4 ambient(material.Ambient.r, material.Ambient.g, material.Ambient.b, 1.0f);
        shader->SetVector("MaterialDiffuse", &diffuse);
        shader->SetVector("MaterialAmbient", &ambient);
    }
    // The draw happens inside an effect pass, where changed parameters reach the device only after
    // a commit.
    if (shader)
        shader->CommitChanges();
    // Faces become indices: FaceStart 10 starts at index 30.
    g_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range->VertexStart, range->VertexCount,
                                    range->FaceStart * 3, range->FaceCount);
    return range->FaceCount;
}

uint8_t CMaterial::SetUseRenderStates(uint8_t on) { return useRenderStates = on; }

uint32_t CMaterial::SetStageState(uint32_t stage, uint32_t index, uint32_t value)
{
    if (stage >= 4 || index >= 33)
        return 0;
    // An answer of 0 can also mean that 0 was stored.
    return renderStates.stageStates[stage][index] = value;
}

uint32_t CMaterial::SetSamplerState(uint32_t stage, uint32_t index, uint32_t value)
{
    if (stage >= 4 || index >= 14)
        return 0;
    return renderStates.samplerStates[stage][index] = value;
}

uint32_t CMaterial::SetBlendMode(uint32_t mode) { return renderStates.blendMode = mode; }
uint8_t CMaterial::SetLinearFilter(uint8_t on) { return renderStates.linearFilter = on; }
uint8_t CMaterial::SetAlphaTest(uint8_t on) { return renderStates.alphaTest = on; }
uint8_t CMaterial::SetZEnable(uint8_t on) { return renderStates.zEnable = on; }
uint8_t CMaterial::SetZWrite(uint8_t on) { return renderStates.zWrite = on; }
