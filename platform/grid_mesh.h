// The grid-mesh pool: large meshes cut into a square grid of cells, each
// cell with its own device buffers rebuilt from main-memory geometry after
// a lost device. Records are filled by whoever makes a grid mesh; the pool
// releases them and keeps their device buffers in step with the device.
#pragma once

#include <d3d9.h>

#include <cstdint>

class CTexture;
class CShader;

struct GridVertex {
    float position[3];
    float normal[3];
    float tangent[3];
    float binormal[3];
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(GridVertex) == 60);

struct GridCell {
    float bounds[6];
    IDirect3DVertexDeclaration9* declaration;
    IDirect3DVertexBuffer9* vertexBuffer;
    IDirect3DIndexBuffer9* indexBuffer;
    GridVertex* vertices;
    uint16_t* indices;
    uint32_t vertexCount;
    uint32_t indexCount;
    void* extra[2];  // further heap blocks, freed with the cell
};

struct GridMaterial {
    D3DMATERIAL9 material;
    CTexture* textures[4];  // one reference each
};

// A node of the tree over the cells; children are null where there is none.
struct GridNode {
    GridNode* children[4];
};

struct GridMesh {
    uint8_t inUse;
    uint32_t refCount;
    int32_t gridSize;  // gridSize x gridSize cells, row by row
    GridCell* cells;
    void* block;  // a further heap block, freed with the mesh
    uint8_t tangentFrame;  // 1: 60-byte device vertices, 0: 36-byte
    GridNode* tree;
    GridMaterial* materials;
    uint32_t materialCount;
    uint16_t vsMajor, vsMinor;
    CShader* effect;  // held through CoreShaderFx

    static void OnLostDeviceAll();
    static void OnResetDeviceAll();
};

extern uint32_t g_GridMeshCount;
extern GridMesh* g_GridMeshes;

bool InitGridMeshPool();
void ReleaseGridMeshPool();
// True when the mesh was destroyed (false while references remain).
bool ReleaseGridMesh(int32_t index);
// Rebuilds every cell's device buffers from its main-memory geometry; a cell
// that fails keeps no device objects. Always true.
bool RestoreGridMesh(int32_t index);
void FreeGridTree(GridNode* node);
void FreeGridCell(GridCell& cell);
