// d3dx9mesh.h: D3DX meshes and skins kept on the CPU. A mesh holds its
// vertices in its flexible vertex format, 16-bit indices (32-bit with
// D3DXMESH_32BIT), one attribute (material number) per face and, once
// sorted, an attribute table. The device a mesh is made for is only
// remembered (null is allowed): drawing copies the data into the engine's
// own buffers. Meshes load from X-file data objects (d3dx9xof.h), with
// their materials and skin; a frame hierarchy loads through an allocator.
// D3DX's own orders (vertex cache order, how vertices are split, how a
// skin's faces are parted) are not reproduced: what is kept is structure,
// coverage and the weights.
#pragma once

#include "d3d9.h"
#include "d3dx9effect.h"
#include "d3dx9math.h"
#include "d3dx9tex.h"  // the D3DXERR_ codes
#include "d3dx9xof.h"

// Mesh options.
#define D3DXMESH_32BIT 0x001
#define D3DXMESH_SYSTEMMEM 0x110
#define D3DXMESH_MANAGED 0x220
#define D3DXMESH_WRITEONLY 0x088
#define D3DXMESH_DYNAMIC 0x800

// OptimizeInplace flags.
#define D3DXMESHOPT_COMPACT 0x01000000
#define D3DXMESHOPT_ATTRSORT 0x02000000
#define D3DXMESHOPT_VERTEXCACHE 0x04000000
#define D3DXMESHOPT_STRIPREORDER 0x08000000
#define D3DXMESHOPT_IGNOREVERTS 0x10000000


struct D3DXATTRIBUTERANGE {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};

struct D3DXMATERIAL {
    D3DMATERIAL9 MatD3D;
    LPSTR pTextureFilename;
};

struct D3DXEFFECTDEFAULT {
    LPSTR pParamName;
    DWORD Type;
    DWORD NumBytes;
    LPVOID pValue;
};

struct D3DXEFFECTINSTANCE {
    LPSTR pEffectFilename;
    DWORD NumDefaults;
    D3DXEFFECTDEFAULT* pDefaults;
};

// One part of a skinned mesh drawn with one bone palette: its faces and
// vertices, and the bone of each palette slot (0xFFFFFFFF: unused).
struct D3DXBONECOMBINATION {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
    DWORD* BoneId;
};

struct ID3DXMesh {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;
    virtual DWORD GetOptions() = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    // A copy in another vertex format: fields both formats have are copied,
    // new ones are zero (a new diffuse colour is white).
    virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) = 0;
    virtual HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
    // With a null table *count becomes the number of ranges.
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* count) = 0;
    virtual HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD count) = 0;
    // Three entries per face: the face across each edge, 0xFFFFFFFF for
    // none. Edges meet where their corners' positions are within epsilon.
    virtual HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) = 0;
    // ATTRSORT sorts the faces by attribute (stable) and builds the
    // attribute table; VERTEXCACHE keeps the order. Adjacency and face
    // remaps follow the faces.
    virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                    ID3DXBuffer** vertexRemap) = 0;

protected:
    ~ID3DXMesh() = default;
};
using LPD3DXMESH = ID3DXMesh*;

struct ID3DXSkinInfo {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual DWORD GetNumBones() = 0;
    virtual LPCSTR GetBoneName(DWORD bone) = 0;
    virtual D3DXMATRIX* GetBoneOffsetMatrix(DWORD bone) = 0;
    virtual DWORD GetNumBoneInfluences(DWORD bone) = 0;
    virtual HRESULT GetBoneInfluence(DWORD bone, DWORD* vertices, FLOAT* weights) = 0;
    virtual HRESULT GetMaxVertexInfluences(DWORD* most) = 0;
    virtual HRESULT GetMaxFaceInfluences(IDirect3DIndexBuffer9* indices, DWORD faces, DWORD* most) = 0;
    virtual DWORD GetFVF() = 0;
    // The mesh in a blended form: per vertex up to four weights (the
    // largest, summing to 1; the format holds three, the fourth is what is
    // left) and their palette slots packed in a D3DCOLOR (the format's last
    // beta); the faces parted into bone combinations of at most
    // `paletteSize` bones each, vertices shared across combinations copied.
    virtual HRESULT ConvertToIndexedBlendedMesh(ID3DXMesh* mesh, DWORD options, DWORD paletteSize,
                                                const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                                ID3DXBuffer** vertexRemap, DWORD* maxFaceInfluences,
                                                DWORD* combinationCount, ID3DXBuffer** combinations,
                                                ID3DXMesh** blended) = 0;

protected:
    ~ID3DXSkinInfo() = default;
};
using LPD3DXSKININFO = ID3DXSkinInfo*;

// Frame hierarchies.
enum D3DXMESHDATATYPE { D3DXMESHTYPE_MESH = 1, D3DXMESHTYPE_PMESH = 2, D3DXMESHTYPE_PATCHMESH = 3 };

struct D3DXMESHDATA {
    D3DXMESHDATATYPE Type;
    ID3DXMesh* pMesh;
};

struct D3DXMESHCONTAINER {
    LPSTR Name;
    D3DXMESHDATA MeshData;
    D3DXMATERIAL* pMaterials;
    D3DXEFFECTINSTANCE* pEffects;
    DWORD NumMaterials;
    DWORD* pAdjacency;
    ID3DXSkinInfo* pSkinInfo;
    D3DXMESHCONTAINER* pNextMeshContainer;
};

struct D3DXFRAME {
    LPSTR Name;
    D3DXMATRIX TransformationMatrix;
    D3DXMESHCONTAINER* pMeshContainer;
    D3DXFRAME* pFrameSibling;
    D3DXFRAME* pFrameFirstChild;
};

struct ID3DXAllocateHierarchy {
    virtual HRESULT CreateFrame(LPCSTR name, D3DXFRAME** frame) = 0;
    virtual HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                                        const D3DXEFFECTINSTANCE* effects, DWORD materialCount,
                                        const DWORD* adjacency, ID3DXSkinInfo* skin,
                                        D3DXMESHCONTAINER** container) = 0;
    virtual HRESULT DestroyFrame(D3DXFRAME* frame) = 0;
    virtual HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) = 0;

protected:
    ~ID3DXAllocateHierarchy() = default;
};

struct ID3DXAnimationController;

// The byte size of a vertex of format `fvf`.
UINT D3DXGetFVFVertexSize(DWORD fvf);

HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh);

// A `Mesh` data object with its normals, texture coordinates, vertex
// colours, materials and skin. Faces of more than three corners become
// fans; a corner whose normal differs from its vertex's first one gets a
// vertex of its own. `materials` holds `materialCount` D3DXMATERIAL records
// (at least one: a mesh without materials gets a white one); the adjacency
// has three entries per face; the effect-instance buffer one zeroed record
// per material. `skin` is null when the mesh has no SkinWeights.
HRESULT D3DXLoadSkinMeshFromXof(ID3DXFileData* meshData, DWORD options, IDirect3DDevice9* device,
                                ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                                DWORD* materialCount, ID3DXSkinInfo** skin, ID3DXMesh** mesh);
HRESULT D3DXLoadMeshFromXof(ID3DXFileData* meshData, DWORD options, IDirect3DDevice9* device,
                            ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                            DWORD* materialCount, ID3DXMesh** mesh);

// Vertex normals: the normalised sum of the normals of the faces around
// each vertex (a degenerate face adds nothing).
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency);

// The box and the sphere (centre: the mean of the points; radius: the
// largest distance from it) around `count` points `stride` bytes apart.
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* first, DWORD count, DWORD stride, D3DXVECTOR3* min,
                               D3DXVECTOR3* max);
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* first, DWORD count, DWORD stride, D3DXVECTOR3* centre,
                                  FLOAT* radius);

// A frame tree from an X file in memory: each `Frame` through
// CreateFrame (its name, then its FrameTransformMatrix), each `Mesh` through
// CreateMeshContainer (a top-level mesh hangs under a nameless root frame).
// A failure of the allocator ends the load and gives back what was built.
// No animation controller is made: `controller`, when given, becomes null.
HRESULT D3DXLoadMeshHierarchyFromXInMemory(LPCVOID data, DWORD size, DWORD options, IDirect3DDevice9* device,
                                           ID3DXAllocateHierarchy* alloc, void* userDataLoader,
                                           D3DXFRAME** root, ID3DXAnimationController** controller);
// Gives every frame and mesh container of the tree (siblings, children,
// chained containers) back to the allocator.
HRESULT D3DXFrameDestroy(D3DXFRAME* root, ID3DXAllocateHierarchy* alloc);
