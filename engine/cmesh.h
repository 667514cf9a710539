// CMesh: the static mesh of a model, drawn subset by subset through its
// effect with view-frustum culling. CVertexBuffer and CMeshIndex: the two
// buffers every mesh uses; each keeps its data in main memory and builds the
// device buffer from it, again after every reset.
#pragma once

#include "engine/cbasemesh.h"
#include "engine/cbaseobject.h"

#include <d3d9.h>
#include <d3dx9mesh.h>

#include <cstdint>

// Bytes per device vertex of a kind; 0 for a kind that has no layout.
uint32_t VertexKindStride(uint32_t kind);
// The declaration elements of a kind (ending with D3DDECL_END); false for a
// kind that has no layout.
bool VertexKindElements(uint32_t kind, D3DVERTEXELEMENT9 (&out)[9]);

class CVertexBuffer : public CBaseObject {
public:
    explicit CVertexBuffer(uint32_t count);
    ~CVertexBuffer() override;

    virtual void OnLostDevice();
    virtual bool OnResetDevice();
    // Builds the device buffer and declaration of `kind` from the vertices;
    // a kind without a layout (8 and above) is refused.
    virtual bool Create(uint16_t vsMajor, uint16_t vsMinor, uint32_t kind);
    virtual MeshVertex* GetVertices() { return vertices; }
    virtual uint32_t GetVertexCount() { return vertexCount; }
    virtual void Apply();

    uint32_t vertexCount;
    MeshVertex* vertices;
    IDirect3DVertexBuffer9* d3dBuffer = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    uint32_t kind = VERTEX_NONE;
    uint16_t vsMajor = 0;
    uint16_t vsMinor = 0;
};

class CMeshIndex : public CBaseObject {
public:
    explicit CMeshIndex(uint32_t count);
    ~CMeshIndex() override;

    virtual void OnLostDevice();
    virtual bool OnResetDevice();
    virtual bool Create(uint16_t vsMajor, uint16_t vsMinor);
    virtual uint16_t* GetIndices() { return indices; }
    virtual uint32_t GetIndexCount() { return indexCount; }
    virtual void Apply();

    uint32_t indexCount;
    uint16_t* indices;
    IDirect3DIndexBuffer9* d3dBuffer = nullptr;
    uint16_t vsMajor = 0;
    uint16_t vsMinor = 0;
};

// Attribute sort, then vertex-cache order, through the mesh's adjacency.
HRESULT OptimizeMeshInPlace(ID3DXMesh* mesh);

// Whether the device runs vertex shaders of this version in hardware (the
// pool and usage choice of the mesh buffers).
bool MeshBuffersInHardware(uint16_t vsMajor, uint16_t vsMinor);

class CMesh : public CBaseMesh {
public:
    CMesh(uint16_t vsMajor, uint16_t vsMinor) : CBaseMesh(vsMajor, vsMinor) {}
    ~CMesh() override;

    void UpdateMatrix(const CMatrix* parent, const CMatrix* model) override;
    uint32_t Render() override;
    // A subset below the count takes the material index; a negative one
    // hides the subset.
    void SetSubsetMaterial(uint32_t subset, int32_t material) override;
    // False, with a red log line, when the mesh cannot be optimised, its
    // attribute table cannot be read or its buffers cannot be made.
    bool Create(ID3DXMesh* mesh, ID3DXSkinInfo* skin, const DWORD* adjacency) override;
    bool IsSkinned() override { return false; }
    uint32_t GetInfluenceCount() override { return 0; }
    uint32_t GetBoneCount() override { return 0; }
    virtual bool BuildBuffers(ID3DXMesh* mesh, const D3DXATTRIBUTERANGE* table, uint32_t count);
    virtual void SetEffectParameters(const CMatrix* world);
    virtual void Reserved(uint32_t) {}

    uint32_t attributeCount = 0;
    D3DXATTRIBUTERANGE* attributes = nullptr;
};

// Fills the mesh's buffers from a clone of `source` in `fvf` (position,
// normal, diffuse and texture fields copied; blend fields when the format
// has them), computes the bounds and normals and makes the device buffers.
// Shared by both mesh kinds.
bool FillMeshBuffers(CBaseMesh& mesh, ID3DXMesh* source, DWORD fvf);

class CShader;
// The six light parameters of the generated effects. With the inverse world
// matrices the positions and directions are brought into the mesh's space
// (directions made unit); with nulls they stay in world space as they are.
void SetMeshLightParameters(CShader* shader, const D3DXMATRIX* inverse, const D3DXMATRIX* rotationInverse);
