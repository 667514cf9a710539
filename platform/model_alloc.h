// CModelAlloc: the engine's allocator of D3DX frame hierarchies. It makes
// the frame and mesh-container records (D3DX's own, extended with textures,
// bone tables, bounds and counts), prepares each mesh (normals where it has
// none, materials with their textures, skins) and gives everything back
// again. The mesh hierarchy pool frees its entries' root frames through it.
#pragma once

#include <d3dx9mesh.h>

#include <cstdint>

class CTexture;

// A frame of a loaded hierarchy; the combined matrix is not used here.
struct MeshFrame : D3DXFRAME {
    float combinedMatrix[16];
};

struct MeshContainer : D3DXMESHCONTAINER {
    ID3DXMesh* sourceMesh;             // skinned meshes: the mesh as loaded
    D3DXATTRIBUTERANGE* attributeTable;
    uint32_t attributeCount;
    D3DXMATRIX** boneMatrixPointers;   // zero-filled, for the user to fill
    D3DXMATRIX* boneMatrices;          // zero-filled
    D3DXMATRIX* boneOffsets;           // the skin's offset matrices
    uint32_t boneCount;
    CTexture** textures;               // one per material; each held once
    float sphereRadius;
    float sphereCenter[3];
    float boxMin[3];
    float boxMax[3];
    uint32_t vertexCount;
    uint32_t faceCount;
};

class CModelAlloc : public ID3DXAllocateHierarchy {
public:
    CModelAlloc() = default;
    virtual ~CModelAlloc() = default;

    HRESULT CreateFrame(LPCSTR name, D3DXFRAME** frame) override;
    HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                                const D3DXEFFECTINSTANCE* effects, DWORD materialCount, const DWORD* adjacency,
                                ID3DXSkinInfo* skin, D3DXMESHCONTAINER** container) override;
    HRESULT DestroyFrame(D3DXFRAME* frame) override;
    HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) override;

    uint32_t frameCount = 0;
    uint32_t containerCount = 0;
    uint32_t textureFormat = 0;  // FormatKind of every texture made
    uint32_t colorKey = 0;
};
