// CBoneMesh: the skinned mesh of a model, converted once to indexed
// blending (up to four bones a vertex, a palette of at most 32 bones per
// bone combination) and drawn combination by combination through its
// skinning effect. CCollisionBuffer: the fixed-size store of a mesh's line
// hits.
#pragma once

#include "engine/cbasemesh.h"
#include "engine/cbaseobject.h"

#include <d3dx9mesh.h>

#include <cstdint>

class CCollisionBuffer : public CBaseObject {
public:
    explicit CCollisionBuffer(uint32_t capacity);
    ~CCollisionBuffer() override;

    virtual void Clear() { count = 0; }
    // False when full.
    virtual bool Add(const float local[3], const float world[3], const float localNormal[3],
                     const float worldNormal[3]);
    // False for an index at or past the count; null outputs are skipped.
    virtual bool Get(uint32_t index, float local[3], float world[3], float localNormal[3], float worldNormal[3]);
    virtual uint32_t GetCount() { return count; }

    uint32_t capacity;
    uint32_t count = 0;
    float (*localPoints)[3];
    float (*worldPoints)[3];
    float (*localNormals)[3];
    float (*worldNormals)[3];
};

// The bone matrices of one combination, shared by every bone mesh.
extern D3DXMATRIX g_BonePalette[32];

class CBoneMesh : public CBaseMesh {
public:
    CBoneMesh(uint16_t vsMajor, uint16_t vsMinor) : CBaseMesh(vsMajor, vsMinor) {}
    ~CBoneMesh() override;

    void UpdateMatrix(const CMatrix* parent, const CMatrix* model) override;
    uint32_t Render() override;
    // Each bone follows the world matrix of the frame of its name (letter
    // case aside); a bone without such a frame stays at the identity.
    uint32_t LinkBones(CBaseFrame** frames, int32_t count) override;
    bool Create(ID3DXMesh* mesh, ID3DXSkinInfo* skin, const DWORD* adjacency) override;
    bool IsSkinned() override { return true; }
    uint32_t GetInfluenceCount() override { return maxInfluences; }
    uint32_t GetBoneCount() override { return paletteSize; }
    virtual bool BuildBuffers(ID3DXMesh* mesh, uint32_t, uint32_t);
    virtual void SetEffectParameters();
    virtual void Reserved(uint32_t) {}

    CMatrix* boneOffsets = nullptr;  // one per bone of the skin
    uint32_t boneCount = 0;          // entries of boneOffsets and boneMatrices
    uint32_t paletteSize = 0;
    uint32_t maxInfluences = 0;
    uint32_t combinationCount = 0;
    ID3DXBuffer* combinations = nullptr;
    ID3DXSkinInfo* skinInfo = nullptr;
    const float** boneMatrices = nullptr;
};
