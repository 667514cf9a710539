// The grid-mesh pool. Every heap block is allocated and freed under
// g_EngineLock; the lost and reset walks hold g_GridMeshLock throughout.
#include "platform/grid_mesh.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/ccriticalsection.h"
#include "engine/ctexture.h"
#include "platform/core_shader_fx.h"
#include "platform/engine_lock.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/log.h"

// Keeps a fixed-size array of mesh records addressed by index, and turns each cell's main-memory
// geometry into Direct3D 9 buffers. InitGridMeshPool has to run first; while the array is null,
// the index-based calls and the device walks return without doing anything. Around a device reset,
// OnLostDeviceAll gives up the buffers and OnResetDeviceAll passes each index to RestoreGridMesh,
// which runs build_cell on the cells that have geometry. ReleaseGridMesh counts references down
// and, when none remain, frees what the record owns and zeroes it for reuse.
uint32_t g_GridMeshCount = 0;
GridMesh* g_GridMeshes = nullptr;

namespace {

// Matches GridVertex byte for byte, so a vertex can be copied whole; a change to that struct has
// to be mirrored here.
constexpr D3DVERTEXELEMENT9 kLongLayout[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    {0, 36, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
    {0, 48, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 52, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};
// Leaves out tangent and binormal, so the colour moves from offset 48 to 24 and the texture
// coordinates from 52 to 28, giving 12 + 12 + 4 + 8 = 36 bytes.
constexpr D3DVERTEXELEMENT9 kShortLayout[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// Nulling the pointer lets the lost walk, a restore and a final free all pass over the same cell
// without releasing an object twice.
template <typename T>
void release(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// Takes the pointer by reference to clear the owner's copy. Null is accepted, and the lock is held
// for one block at a time, not for a whole teardown.
template <typename T>
void free_block(T*& block)
{
    EngineLockGuard lock;
    std::free(block);
    block = nullptr;
}

void drop_device_objects(GridCell& cell)
{
    release(cell.indexBuffer);
    release(cell.vertexBuffer);
    release(cell.declaration);
}

// The negative test comes before the unsigned cast. A non-null result may still be an unused
// record, so callers check inUse or cells themselves.
GridMesh* mesh_at(int32_t index)
{
    if (!g_GridMeshes || index < 0 || static_cast<uint32_t>(index) >= g_GridMeshCount) return nullptr;
    return &g_GridMeshes[index];
}

// One cell's declaration and buffers; false (logged) when one step fails.
bool build_cell(const GridMesh& mesh, GridCell& cell, int row, int column)
{
    D3DCAPS9 caps{};
    g_pDevice->GetDeviceCaps(&caps);
    // Same form as the caps' vertex shader version, so the two compare directly: version 3.0 gives
    // 0xFFFE0000 + 3 * 256 + 0 = 0xFFFE0300.
    const uint32_t token = 0xFFFE0000u + mesh.vsMajor * 256u + mesh.vsMinor;
    const bool hardware = g_AdapterInfo.caps.hwTransformLight && token <= caps.VertexShaderVersion;
    // Usage and pool are chosen together: dynamic buffers in the default pool for hardware,
    // software-processing buffers in system memory otherwise. Default-pool buffers are the reason
    // for the lost-device walk, as Direct3D 9 refuses a reset while they exist.
    const DWORD usage = D3DUSAGE_WRITEONLY | (hardware ? D3DUSAGE_DYNAMIC : D3DUSAGE_SOFTWAREPROCESSING);
    const D3DPOOL pool = hardware ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    const bool longLayout = mesh.tangentFrame != 0;
    const UINT stride = longLayout ? 60 : 36;

    HRESULT hr = g_pDevice->CreateVertexDeclaration(longLayout ? kLongLayout : kShortLayout, &cell.declaration);
    if (FAILED(hr)) {
        cell.declaration = nullptr;
        HtmlLogRed("頂点シェーダ宣言の生成に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        // A failure here or further down leaves objects already made in the cell; RestoreGridMesh
        // drops them.
        return false;
    }
    hr = g_pDevice->CreateVertexBuffer(cell.vertexCount * stride, usage, 0, pool, &cell.vertexBuffer, nullptr);
    if (FAILED(hr)) {
        cell.vertexBuffer = nullptr;
        HtmlLogRed("頂点バッファの生成に失敗 (%d,%d) [ %s ]", row, column, Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    void* data = nullptr;
    hr = cell.vertexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(hr) || !data) {
        HtmlLogRed("頂点バッファのロックに失敗 (%d,%d) [ %s ]", row, column, Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    uint8_t* to = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < cell.vertexCount; ++i, to += stride) {
        const GridVertex& v = cell.vertices[i];
        if (longLayout) {
            std::memcpy(to, &v, 60);
        } else {
            std::memcpy(to, v.position, 12);
            std::memcpy(to + 12, v.normal, 12);
            std::memcpy(to + 24, &v.color, 4);
            std::memcpy(to + 28, &v.u, 4);
            std::memcpy(to + 32, &v.v, 4);
        }
    }
    cell.vertexBuffer->Unlock();
    // The software-processing flag is masked out for the index buffer, while the pool stays the
    // one chosen for the vertices. Indices are 16-bit, hence two bytes each.
    hr = g_pDevice->CreateIndexBuffer(cell.indexCount * 2, usage & ~static_cast<DWORD>(D3DUSAGE_SOFTWAREPROCESSING),
                                      D3DFMT_INDEX16, pool, &cell.indexBuffer, nullptr);
    if (FAILED(hr)) {
        cell.indexBuffer = nullptr;
        HtmlLogRed("インデックスバッファの生成に失敗 (%d,%d) [ %s ]", row, column, Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    data = nullptr;
    hr = cell.indexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(hr) || !data) {
        HtmlLogRed("インデックスバッファのロックに失敗 (%d,%d) [ %s ]", row, column, Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    if (cell.indices) std::memcpy(data, cell.indices, cell.indexCount * 2u);
    cell.indexBuffer->Unlock();
    return true;
}

}  // namespace

bool InitGridMeshPool()
{
    // A count set beforehand is kept; 64 is used only when it is zero. The zeroed allocation makes
    // each record start as not in use.
    if (g_GridMeshCount == 0) g_GridMeshCount = 64;
    EngineLockGuard lock;
    g_GridMeshes = static_cast<GridMesh*>(std::calloc(g_GridMeshCount, sizeof(GridMesh)));
    return g_GridMeshes != nullptr;
}

void ReleaseGridMeshPool()
{
    if (!g_GridMeshes) return;
    for (uint32_t i = 0; i < g_GridMeshCount; ++i) {
        // Forces the count to one so that the call below destroys the mesh however many references
        // are outstanding; unused records are turned away by its inUse test.
        g_GridMeshes[i].refCount = 1;
        ReleaseGridMesh(static_cast<int32_t>(i));
    }
    free_block(g_GridMeshes);
}

bool ReleaseGridMesh(int32_t index)
{
    GridMesh* m = mesh_at(index);
    if (!m || !m->inUse) return false;
    // A record in use whose count is already zero is not decremented, which would wrap, but goes
    // on to be destroyed.
    if (m->refCount > 0) --m->refCount;
    if (m->refCount > 0) return false;
    if (m->materials) {
        // The texture manager's lock covers the whole loop, and the references are given back
        // before the materials array holding them is freed.
        CriticalSectionGuard guard(g_TextureMgrLock);
        for (uint32_t i = 0; i < m->materialCount; ++i)
            for (CTexture*& t : m->materials[i].textures) {
                if (t) t->Release();
                t = nullptr;
            }
    }
    if (m->effect) CoreShaderFx::Release(m->effect);
    if (m->tree) {
        // Children go first, since their pointers live in the root; the root is then freed through
        // m->tree itself, which also clears that field.
        for (GridNode* child : m->tree->children) FreeGridTree(child);
        free_block(m->tree);
    }
    // Each cell's own blocks and device objects must go before the cells array, the only place
    // that points to them.
    if (m->cells && m->gridSize > 0)
        for (int32_t i = 0; i < m->gridSize * m->gridSize; ++i) FreeGridCell(m->cells[i]);
    free_block(m->materials);
    free_block(m->block);
    free_block(m->cells);
    std::memset(m, 0, sizeof *m);
    return true;
}

bool RestoreGridMesh(int32_t index)
{
    GridMesh* m = mesh_at(index);
    if (!m || !m->cells || m->gridSize <= 0) return true;
    for (int32_t row = 0; row < m->gridSize; ++row)
        for (int32_t column = 0; column < m->gridSize; ++column) {
            // Cells are stored row by row: with gridSize 4, row 2, column 3 is cell 2 * 4 + 3 =
            // 11.
            GridCell& cell = m->cells[row * m->gridSize + column];
            // Old objects go first because build_cell overwrites the pointers without releasing
            // them. A cell skipped on the next line therefore ends with no device objects.
            drop_device_objects(cell);
            if (cell.vertexCount == 0 || !cell.vertices || !g_pDevice) continue;
            if (!build_cell(*m, cell, row, column)) drop_device_objects(cell);
        }
    return true;
}

// Frees the node and everything below it, depth first. The pointer is passed by value, so the
// caller's copy is not cleared.
void FreeGridTree(GridNode* node)
{
    if (!node) return;
    for (GridNode* child : node->children) FreeGridTree(child);
    free_block(node);
}

void FreeGridCell(GridCell& cell)
{
    drop_device_objects(cell);
    free_block(cell.extra[0]);
    free_block(cell.extra[1]);
    free_block(cell.vertices);
    free_block(cell.indices);
}

void GridMesh::OnLostDeviceAll()
{
    CriticalSectionGuard guard(g_GridMeshLock);
    if (!g_GridMeshes) return;
    for (uint32_t i = 0; i < g_GridMeshCount; ++i) {
        GridMesh& m = g_GridMeshes[i];
        if (!m.cells || m.gridSize <= 0) continue;
        for (int32_t c = 0; c < m.gridSize * m.gridSize; ++c) {
            // The declaration is kept here; RestoreGridMesh replaces it along with the buffers.
            release(m.cells[c].vertexBuffer);
            release(m.cells[c].indexBuffer);
        }
    }
}

void GridMesh::OnResetDeviceAll()
{
    CriticalSectionGuard guard(g_GridMeshLock);
    if (!g_GridMeshes) return;
    for (uint32_t i = 0; i < g_GridMeshCount; ++i) RestoreGridMesh(static_cast<int32_t>(i));
}
