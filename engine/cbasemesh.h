// CBaseMesh: the mesh of a model's frame, a node of the frame tree that
// draws itself. It keeps every vertex once in main memory (MeshVertex), its
// device buffers, its materials (its children), bounds, one generated effect
// with the values only the effect reads, and a collision store for line
// tests. The static (CMesh) and skinned (CBoneMesh) meshes build on it.
#pragma once

#include "engine/cframe.h"

#include <d3dx9mesh.h>

#include <cstdint>

class CVertexBuffer;
class CMeshIndex;
class CCollisionBuffer;
class CMaterial;
class CShader;
class CTexture;

// Device vertex layouts of a mesh; 8 is a mesh not built yet.
enum VertexKind : uint32_t {
    VERTEX_PLAIN = 0,
    VERTEX_MORPH = 1,
    VERTEX_BLEND1 = 2,
    VERTEX_BLEND2 = 3,
    VERTEX_BLEND3 = 4,
    VERTEX_MORPH_BLEND1 = 5,
    VERTEX_MORPH_BLEND2 = 6,
    VERTEX_MORPH_BLEND3 = 7,
    VERTEX_NONE = 8,
};

// Every vertex of a mesh in main memory, whatever its device layout.
struct MeshVertex {
    float position[3];
    float normal[3];
    float targetPosition[3];
    float targetNormal[3];
    float blendWeights[3];
    uint8_t blendIndices[4];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(MeshVertex) == 76);

class CBaseMesh : public CBaseFrame {
public:
    CBaseMesh(uint16_t vsMajor, uint16_t vsMinor);
    ~CBaseMesh() override;

    // The mesh has nothing to animate; the siblings after it do.
    void Animate(float timeA, float timeB, uint32_t mode) override;
    int32_t Dump() override;
    virtual void CreateCollisionBuffer();
    // Adds the angle-weighted face normals of every whole triangle to the
    // vertices' normals (and the morph target's), then makes them unit. A
    // triangle of zero area adds nothing.
    virtual void UpdateNormals();
    virtual bool GetChild(int32_t index, const void* tag, CMaterial** out);
    virtual bool GetChildByName(const char* text, const void* tag, CMaterial** out);
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    virtual void BuildMaterialTable();
    virtual void SetShader(CShader* shader, uint32_t mask);
    virtual void SetVertexExtrusion(float value) { vertexExtrusion = value; }
    virtual void SetSlideTextureU(float value) { slideTextureU = value; }
    virtual void SetSlideTextureV(float value) { slideTextureV = value; }
    virtual void SetEditParameters(const float add[4], const float uv[4], uint32_t, uint32_t);
    virtual void SetAddPos(const float add[4]);
    virtual void SetSubsetMaterial(uint32_t, int32_t) {}
    virtual void SetEditMatrix(CMatrix* matrix) { editMatrix = matrix; }
    virtual void SetMorphWeight(float value) { morphWeight = value; }
    // Material index 0 to count - 1 chooses one; any other every material.
    virtual void SetMaterialTexture(uint32_t stage, CTexture* texture, int32_t material);
    virtual void SetMaterialTextureNoRef(uint32_t stage, CTexture* texture, int32_t material);
    virtual void SetMaterialAlpha(float alpha, int32_t material);
    virtual void SetMaterialDiffuse(float r, float g, float b, float a, int32_t material);
    virtual void SetMaterialParameters(const float diffuse[4], const float uv[4], uint32_t flags, int32_t material);
    // The target's positions and normals become this mesh's morph target
    // and the vertex buffer is made again with the morph layout. Refused
    // (false, nothing changed) for another vertex count or a mesh not built.
    virtual bool SetMorphTarget(CBaseMesh* target);
    virtual void GetBoundingSphere(float center[3], float* radius);
    virtual void GetBoundingBox(float min[3], float max[3], float world[48]);
    virtual void CopyWorldMatrix(CMatrix* out);
    // Hits of the segment with the mesh's triangles into the collision
    // store (the first ones that fit); answers how many are stored.
    virtual uint32_t CollideLine(const float start[3], const float end[3], uint32_t unused, bool withNormals);
    virtual bool GetCollision(uint32_t index, float local[3], float world[3], float localNormal[3],
                              float worldNormal[3]);
    virtual uint32_t GetCollisionCount();
    virtual uint32_t GetMaterialCount() { return materialCount; }
    virtual int32_t FindMaterial(const char* text);
    virtual bool IsMorph() { return vertexKind == VERTEX_MORPH; }
    virtual uint32_t LinkBones(CBaseFrame** frames, int32_t count);
    virtual bool Create(ID3DXMesh* mesh, ID3DXSkinInfo* skin, const DWORD* adjacency) = 0;
    virtual bool IsSkinned() = 0;
    virtual uint32_t GetInfluenceCount() = 0;
    virtual uint32_t GetBoneCount() = 0;
    virtual uint8_t SetHideFlags(uint8_t value, uint8_t mask);
    virtual uint8_t GetHideFlags() { return hideFlags; }

    CVertexBuffer* vertexBuffer = nullptr;
    CMeshIndex* indexBuffer = nullptr;
    CShader* shader = nullptr;
    CCollisionBuffer* collision = nullptr;
    uint32_t vertexKind = VERTEX_NONE;
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
    float sphereCenter[3] = {0, 0, 0};
    float sphereRadius = 0;
    float worldBox[48] = {};
    uint32_t paramMask = 0;
    float slideTextureU = 0;
    float slideTextureV = 0;
    float vertexExtrusion = 0;
    float morphWeight = 0;
    CMaterial** materials = nullptr;
    uint32_t materialCount = 0;
    uint16_t vsMajor;
    uint16_t vsMinor;
    uint8_t hideFlags = 0;
    float uvPara[4] = {0, 0, 1, 1};
    float addPos[4] = {0, 0, 0, 0};
    CMatrix* editMatrix = nullptr;

    // The box (never flat: a flat axis is widened by 0.001 each way) and
    // the sphere around the vertex buffer's positions.
    void ComputeBounds();
    // The effect's texture slide, vertex extrusion and morph weight, each
    // when the effect reads it (paramMask).
    void SetSurfaceParameters();

protected:
    // The chosen materials of the five forwarders.
    template <typename F>
    void ForMaterials(int32_t index, F&& f);
};

// The fog values the effects read: the factor (far - depth) / (far - near)
// as depth * p[0] + p[1]. Equal distances give no fog (0, 1).
void FogParameters(float nearDistance, float farDistance, float out[2]);

template <typename F>
void CBaseMesh::ForMaterials(int32_t index, F&& f)
{
    if (index >= 0 && static_cast<uint32_t>(index) < materialCount) {
        f(materials[index]);
        return;
    }
    for (uint32_t i = 0; i < materialCount; ++i)
        f(materials[i]);
}
