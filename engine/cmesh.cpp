// Static meshes and the two mesh buffers: device layouts per vertex kind,
// buffers rebuilt from main memory, the optimisation of a loaded mesh, the
// copy of a D3DX mesh into the engine's buffers, culling, and the effect
// parameters of a static mesh.
#include "engine/cmesh.h"

#include "engine/cbonemesh.h"
#include "engine/cmaterial.h"
#include "engine/cshader.h"
#include "engine/sin_table.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/log.h"

#include <cstring>
#include <new>

namespace {

// Carries a static mesh from a loaded D3DX mesh to the screen. CMesh::Create optimises the source
// and reads its attribute table, then FillMeshBuffers copies vertices and indices into main memory
// and builds the device buffers from there. That main-memory copy lets the buffers be rebuilt
// after a lost device. One element list per vertex kind drives the stride, the declaration and the
// packing of vertices, so the three agree. For drawing, UpdateMatrix must have set the world
// matrix and box that Render uses for culling and effect parameters.
struct ElementSpec {
    BYTE usage;
    BYTE usageIndex;
    BYTE type;
};

// Which elements a kind has, in order.
int kind_elements(uint32_t kind, ElementSpec (&out)[8])
{
    // A kind without a layout gives 0 elements, which VertexKindElements and CVertexBuffer::Create
    // treat as failure and VertexKindStride turns into a stride of 0.
    if (kind >= VERTEX_NONE)
        return 0;
    const bool morph = kind == VERTEX_MORPH || kind >= VERTEX_MORPH_BLEND1;
    // The weight count is computed from the kind's number, so renumbering the kinds changes their
    // layouts. The largest layout, morph with weights, fills all 8 entries of out.
    int weights = 0;
    if (kind >= VERTEX_BLEND1 && kind <= VERTEX_BLEND3)
        weights = static_cast<int>(kind) - 1;
    if (kind >= VERTEX_MORPH_BLEND1)
        weights = static_cast<int>(kind) - 4;
    int n = 0;
    out[n++] = {D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3};
    out[n++] = {D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3};
    if (morph) {
        out[n++] = {D3DDECLUSAGE_POSITION, 1, D3DDECLTYPE_FLOAT3};
        out[n++] = {D3DDECLUSAGE_NORMAL, 1, D3DDECLTYPE_FLOAT3};
    }
    if (weights) {
        // One to three weights are stored as that many floats; the four bone indices always travel
        // packed in one 4-byte colour element.
        const BYTE type = weights == 1 ? D3DDECLTYPE_FLOAT1 : weights == 2 ? D3DDECLTYPE_FLOAT2 : D3DDECLTYPE_FLOAT3;
        out[n++] = {D3DDECLUSAGE_BLENDWEIGHT, 0, type};
        out[n++] = {D3DDECLUSAGE_BLENDINDICES, 0, D3DDECLTYPE_D3DCOLOR};
    }
    out[n++] = {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR};
    out[n++] = {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT2};
    return n;
}

uint32_t type_size(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    // Covers the 4-byte D3DCOLOR elements. A new element type of another size needs its own case,
    // or offsets and stride go wrong.
    default: return 4;
    }
}

// The MeshVertex field an element carries.
const void* field_of(const MeshVertex& v, const ElementSpec& e)
{
    // Usage index 1 selects the morph target's position or normal. The caller copies only
    // type_size bytes, so a kind with one weight takes just the first float of blendWeights.
    switch (e.usage) {
    case D3DDECLUSAGE_POSITION: return e.usageIndex ? v.targetPosition : v.position;
    case D3DDECLUSAGE_NORMAL: return e.usageIndex ? v.targetNormal : v.normal;
    case D3DDECLUSAGE_BLENDWEIGHT: return v.blendWeights;
    case D3DDECLUSAGE_BLENDINDICES: return v.blendIndices;
    case D3DDECLUSAGE_COLOR: return &v.color;
    default: return v.uv;
    }
}

template <typename T>
void release_d3d(T*& p)
{
    if (p)
        p->Release();
    // Clearing the pointer makes a second release harmless, which Create, OnLostDevice and the
    // destructor rely on.
    p = nullptr;
}

D3DXMATRIX to_d3dx(const CMatrix& m) { return D3DXMATRIX(m.Get()); }

D3DXMATRIX identity4()
{
    D3DXMATRIX m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

}  // namespace

uint32_t VertexKindStride(uint32_t kind)
{
    ElementSpec e[8];
    const int n = kind_elements(kind, e);
    // A kind with neither morph target nor weights takes 12 + 12 + 4 + 8 = 36 bytes; three weights
    // with their indices add 16, a morph target 24.
    uint32_t stride = 0;
    for (int i = 0; i < n; ++i)
        stride += type_size(e[i].type);
    return stride;
}

bool VertexKindElements(uint32_t kind, D3DVERTEXELEMENT9 (&out)[9])
{
    ElementSpec e[8];
    const int n = kind_elements(kind, e);
    if (n == 0)
        return false;
    // Elements are packed without gaps in stream 0: position at 0, normal at 12, and in the
    // plainest layout colour at 24 and texture coordinates at 28.
    WORD offset = 0;
    for (int i = 0; i < n; ++i) {
        out[i] = {0, offset, e[i].type, D3DDECLMETHOD_DEFAULT, e[i].usage, e[i].usageIndex};
        offset = static_cast<WORD>(offset + type_size(e[i].type));
    }
    // The ninth slot of out is there for this end marker after a full list of 8.
    out[n] = D3DDECL_END();
    return true;
}

bool MeshBuffersInHardware(uint16_t major, uint16_t minor)
{
    if (!g_pDevice)
        return false;
    // Zeroed first, so if the query fails the version stays 0 and the answer is false.
    D3DCAPS9 caps{};
    g_pDevice->GetDeviceCaps(&caps);
    // Builds the version token Direct3D uses for vertex shaders: 2.0 gives 0xFFFE0200, which a
    // device reporting 0xFFFE0300 satisfies.
    const uint32_t token = 0xFFFE0000u + major * 256u + minor;
    return g_AdapterInfo.caps.hwTransformLight && token <= caps.VertexShaderVersion;
}

// ---------------------------------------------------------- CVertexBuffer

CVertexBuffer::CVertexBuffer(uint32_t count)
    : vertexCount(count), vertices(static_cast<MeshVertex*>(AllocZeroed(count * static_cast<uint32_t>(sizeof(MeshVertex)))))
{
    // A count of 0 keeps later loops off the missing array, and FillMeshBuffers notices the failed
    // allocation by comparing counts.
    if (!vertices)
        vertexCount = 0;
}

CVertexBuffer::~CVertexBuffer()
{
    FreeAllocated(vertices);
    vertices = nullptr;
    release_d3d(declaration);
    release_d3d(d3dBuffer);
}

void CVertexBuffer::OnLostDevice()
{
    // Resources in the default pool must be gone before the device can be reset. The vertices in
    // main memory stay, and OnResetDevice builds from them.
    release_d3d(d3dBuffer);
    release_d3d(declaration);
}

bool CVertexBuffer::OnResetDevice() { return Create(vsMajor, vsMinor, kind); }

bool CVertexBuffer::Create(uint16_t major, uint16_t minor, uint32_t newKind)
{
    release_d3d(d3dBuffer);
    release_d3d(declaration);
    // Remembered before anything can fail, because OnResetDevice repeats Create with these values.
    kind = newKind;
    vsMajor = major;
    vsMinor = minor;
    ElementSpec e[8];
    const int n = kind_elements(kind, e);
    if (n == 0 || !g_pDevice)
        return false;  // a mesh that has no layout yet
    const uint32_t stride = VertexKindStride(kind);
    const bool hardware = MeshBuffersInHardware(major, minor);
    // Without hardware support for the shader version the buffer goes to system memory, marked for
    // software vertex processing; the two choices must change together.
    const DWORD usage = D3DUSAGE_WRITEONLY | (hardware ? D3DUSAGE_DYNAMIC : D3DUSAGE_SOFTWAREPROCESSING);
    const D3DPOOL pool = hardware ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    // Direct3D refuses a buffer of size 0, so an empty mesh still asks for room for one vertex.
    // The FVF is 0 because the declaration describes the layout.
    HRESULT hr = g_pDevice->CreateVertexBuffer(stride * (vertexCount ? vertexCount : 1), usage, 0, pool, &d3dBuffer,
                                               nullptr);
    if (FAILED(hr)) {
        d3dBuffer = nullptr;
        HtmlLogRed("頂点バッファの生成に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    void* data = nullptr;
    hr = d3dBuffer->Lock(0, 0, &data, 0);
    if (FAILED(hr) || !data) {
        HtmlLogRed("頂点バッファのロックに失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    auto* out = static_cast<uint8_t*>(data);
    // Writes the elements one after another in the order of kind_elements, which is also the order
    // behind the declaration's offsets. In total this fills exactly vertexCount * stride bytes.
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (int i = 0; i < n; ++i) {
            const uint32_t size = type_size(e[i].type);
            std::memcpy(out, field_of(vertices[v], e[i]), size);
            out += size;
        }
    d3dBuffer->Unlock();
    D3DVERTEXELEMENT9 elements[9];
    // Cannot fail here, since a kind without elements has already returned above.
    VertexKindElements(kind, elements);
    hr = g_pDevice->CreateVertexDeclaration(elements, &declaration);
    if (FAILED(hr)) {
        declaration = nullptr;
        HtmlLogRed("頂点シェーダ宣言の生成に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    return true;
}

void CVertexBuffer::Apply()
{
    g_pDevice->SetVertexDeclaration(declaration);
    // The stride comes from the kind the buffer was last created with, so changing kind without
    // calling Create again would misread the stream.
    g_pDevice->SetStreamSource(0, d3dBuffer, 0, VertexKindStride(kind));
}

// ------------------------------------------------------------- CMeshIndex

CMeshIndex::CMeshIndex(uint32_t count)
    : indexCount(count), indices(static_cast<uint16_t*>(AllocZeroed(count * static_cast<uint32_t>(sizeof(uint16_t)))))
{
    // As with the vertices, a failed allocation shows as a count of 0.
    if (!indices)
        indexCount = 0;
}

CMeshIndex::~CMeshIndex()
{
    FreeAllocated(indices);
    indices = nullptr;
    release_d3d(d3dBuffer);
}

void CMeshIndex::OnLostDevice() { release_d3d(d3dBuffer); }

bool CMeshIndex::OnResetDevice() { return Create(vsMajor, vsMinor); }

bool CMeshIndex::Create(uint16_t major, uint16_t minor)
{
    release_d3d(d3dBuffer);
    vsMajor = major;
    vsMinor = minor;
    if (!g_pDevice)
        return false;
    // Uses the same test as the vertex buffer, so a mesh that passes one shader version to both
    // gets matching pools.
    const D3DPOOL pool = MeshBuffersInHardware(major, minor) ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    // Two bytes per index, with room for at least one because an empty buffer is refused.
    HRESULT hr = g_pDevice->CreateIndexBuffer(2 * (indexCount ? indexCount : 1), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                              pool, &d3dBuffer, nullptr);
    if (FAILED(hr)) {
        d3dBuffer = nullptr;
        HtmlLogRed("インデックスバッファの生成に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    void* data = nullptr;
    hr = d3dBuffer->Lock(0, 0, &data, 0);
    if (FAILED(hr) || !data) {
        HtmlLogRed("インデックスバッファのロックに失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    std::memcpy(data, indices, indexCount * sizeof(uint16_t));
    d3dBuffer->Unlock();
    return true;
}

void CMeshIndex::Apply() { g_pDevice->SetIndices(d3dBuffer); }

// -------------------------------------------------------- the D3DX copies

HRESULT OptimizeMeshInPlace(ID3DXMesh* mesh)
{
    const uint32_t faces = mesh->GetNumFaces();
    // Adjacency takes three DWORDs, or 12 bytes, per face, so 36 is ample: 100 faces need 1200
    // bytes and get 3600.
    auto* first = static_cast<DWORD*>(AllocZeroed(faces * 36));
    auto* second = static_cast<DWORD*>(AllocZeroed(faces * 36));
    HRESULT hr = E_OUTOFMEMORY;
    if (first && second) {
        // An epsilon of 0 treats only vertices at exactly equal positions as shared.
        hr = mesh->GenerateAdjacency(0.0f, first);
        if (SUCCEEDED(hr)) {
            // Sorting by attribute gives each material one contiguous face range, which the
            // attribute table describes. It also reorders faces, so the adjacency it writes to
            // second is the input of the vertex cache step.
            mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, first, second, nullptr, nullptr);
            hr = mesh->OptimizeInplace(D3DXMESHOPT_VERTEXCACHE, second, first, nullptr, nullptr);
        }
    }
    FreeAllocated(first);
    FreeAllocated(second);
    return hr;
}

bool FillMeshBuffers(CBaseMesh& mesh, ID3DXMesh* source, DWORD fvf)
{
    ID3DXMesh* clone = nullptr;
    // The clone has a known FVF layout, so the fields can be read below at fixed offsets whatever
    // the source's format was.
    HRESULT hr = source->CloneMeshFVF(source->GetOptions(), fvf, g_pDevice, &clone);
    if (FAILED(hr) || !clone) {
        HtmlLogRed("メッシュのコンバートに失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    const uint32_t vertexCount = clone->GetNumVertices();
    const uint32_t indexCount = clone->GetNumFaces() * 3;
    if (mesh.vertexBuffer)
        mesh.vertexBuffer->Release();
    if (mesh.indexBuffer)
        mesh.indexBuffer->Release();
    mesh.vertexBuffer = new (std::nothrow) CVertexBuffer(vertexCount);
    mesh.indexBuffer = new (std::nothrow) CMeshIndex(indexCount);
    // Each constructor reports a failed array allocation through its count, so a non-null object
    // alone does not prove success.
    if (!mesh.vertexBuffer || !mesh.indexBuffer || mesh.vertexBuffer->GetVertexCount() != vertexCount ||
        mesh.indexBuffer->GetIndexCount() != indexCount) {
        HtmlLogRed("メモリの確保に失敗");
        HtmlLogBreak();
        clone->Release();
        return false;
    }
    // Blended vertices hold 12 bytes of weights and 4 of indices between position and normal. The
    // normal is thus at 28 instead of 12, the colour at 40 instead of 24, and the coordinates at
    // 44 instead of 28.
    const bool blended = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZB4;
    const uint32_t stride = clone->GetNumBytesPerVertex();
    uint8_t* data = nullptr;
    bool locked = SUCCEEDED(hr = clone->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data)));
    if (locked) {
        MeshVertex* out = mesh.vertexBuffer->GetVertices();
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const uint8_t* p = data + static_cast<size_t>(i) * stride;
            MeshVertex& v = out[i];
            std::memcpy(v.position, p, 12);
            p += 12;
            if (blended) {
                std::memcpy(v.blendWeights, p, 12);
                std::memcpy(v.blendIndices, p + 12, 4);
                p += 16;
            }
            std::memcpy(v.normal, p, 12);
            std::memcpy(&v.color, p + 12, 4);
            std::memcpy(v.uv, p + 16, 8);
            // The morph target starts out equal to the vertex's own shape, so blending towards it
            // changes nothing until a real target is stored.
            std::memcpy(v.targetPosition, v.position, 12);
            std::memcpy(v.targetNormal, v.normal, 12);
        }
        clone->UnlockVertexBuffer();
    }
    void* indexData = nullptr;
    if (locked)
        locked = SUCCEEDED(hr = clone->LockIndexBuffer(D3DLOCK_READONLY, &indexData));
    bool fits = true;
    if (locked) {
        uint16_t* out = mesh.indexBuffer->GetIndices();
        if (clone->GetOptions() & D3DXMESH_32BIT) {
            const auto* in = static_cast<const uint32_t*>(indexData);
            for (uint32_t i = 0; i < indexCount; ++i) {
                // The engine's indices have 16 bits: 65535 still fits, while 65536 would be cut to
                // 0. The loop finishes first, and the mesh is refused below once the clone is
                // unlocked and released.
                fits = fits && in[i] <= 0xFFFF;
                out[i] = static_cast<uint16_t>(in[i]);
            }
        } else {
            std::memcpy(out, indexData, indexCount * sizeof(uint16_t));
        }
        clone->UnlockIndexBuffer();
    }
    // Released here once for success and for both failures below.
    clone->Release();
    if (!locked) {
        HtmlLogRed("頂点データのロックに失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    if (!fits) {
        HtmlLogRed("メッシュのコンバートに失敗 [ %s ]", Game3D::GetErrorText(D3DERR_INVALIDCALL));
        HtmlLogBreak();
        return false;
    }
    // These run before the device buffers are created, because Create copies the vertices; a later
    // change to them would not reach the device by itself.
    mesh.ComputeBounds();
    mesh.UpdateNormals();
    // The mesh's shader version and vertexKind must be set by now; CMesh::Create sets the kind
    // just before it calls BuildBuffers.
    if (!mesh.vertexBuffer->Create(mesh.vsMajor, mesh.vsMinor, mesh.vertexKind) ||
        !mesh.indexBuffer->Create(mesh.vsMajor, mesh.vsMinor))
        return false;
    mesh.CreateCollisionBuffer();
    mesh.BuildMaterialTable();
    return true;
}

// ------------------------------------------------------------------ CMesh

CMesh::~CMesh()
{
    FreeAllocated(attributes);
    attributes = nullptr;
}

bool CMesh::Create(ID3DXMesh* mesh, ID3DXSkinInfo*, const DWORD*)
{
    // The attribute table read below comes from this step, so it has to run first. The skin info
    // and the DWORD array are ignored for a static mesh.
    HRESULT hr = OptimizeMeshInPlace(mesh);
    if (FAILED(hr)) {
        HtmlLogRed("メッシュの最適化に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    DWORD count = 0;
    // With a null table the call only reports the number of entries, which sizes the allocation
    // for the second call.
    hr = mesh->GetAttributeTable(nullptr, &count);
    if (FAILED(hr)) {
        HtmlLogRed("属性テーブルのサイズの取得に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    FreeAllocated(attributes);
    // Stays 0 until the new table has been read, so a failure in between leaves no subsets to
    // draw.
    attributeCount = 0;
    attributes = static_cast<D3DXATTRIBUTERANGE*>(AllocZeroed(count * static_cast<uint32_t>(sizeof(D3DXATTRIBUTERANGE))));
    if (!attributes) {
        HtmlLogRed("属性テーブルの用メモリの確保に失敗");
        HtmlLogBreak();
        return false;
    }
    hr = mesh->GetAttributeTable(attributes, &count);
    if (FAILED(hr)) {
        // A table that cannot be read would leave the subsets unknown.
        HtmlLogRed("属性テーブルの取得に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    attributeCount = count;
    // Must precede BuildBuffers, which creates the device buffer with this kind.
    vertexKind = VERTEX_PLAIN;
    return BuildBuffers(mesh, attributes, attributeCount);
}

bool CMesh::BuildBuffers(ID3DXMesh* mesh, const D3DXATTRIBUTERANGE*, uint32_t)
{
    return FillMeshBuffers(*this, mesh, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
}

void CMesh::SetSubsetMaterial(uint32_t subset, int32_t material)
{
    // AttribId serves as an index into the material table. A material of -1 becomes 0xFFFFFFFF,
    // which is not below materialCount, so Render skips that subset.
    if (subset < attributeCount)
        attributes[subset].AttribId = static_cast<DWORD>(material);
}

void CMesh::UpdateMatrix(const CMatrix* parent, const CMatrix* model)
{
    // A mesh adds no transform of its own, so the sibling, which is handed this worldMatrix,
    // receives the parent's matrix unchanged.
    worldMatrix = *parent;
    TransformBoxCorners(*reinterpret_cast<BoxVolume*>(worldBox), boxMin, boxMax, worldMatrix);
    if (nextSibling)
        static_cast<CBaseFrame*>(nextSibling)->UpdateMatrix(&worldMatrix, model);
}

uint32_t CMesh::Render()
{
    // A hidden mesh returns before the sibling call, so the siblings after it are not reached from
    // here either. Being culled skips only this mesh.
    if (hideFlags)
        return 0;
    uint32_t triangles = 0;
    if (vertexBuffer && indexBuffer && IsBoxInFrustum(*reinterpret_cast<const BoxVolume*>(worldBox))) {
        vertexBuffer->Apply();
        indexBuffer->Apply();
        Game3D::SetVertexProcessing(vsMajor, vsMinor);
        // Set before Begin, as these values hold for all passes; the parameters of single
        // materials are set inside a pass and committed by CMaterial::Render.
        SetEffectParameters(&worldMatrix);
        UINT passes = 0;
        if (shader && shader->Begin(&passes, D3DXFX_DONOTSAVESHADERSTATE)) {
            for (UINT p = 0; p < passes; ++p) {
                shader->BeginPass(p);
                for (uint32_t a = 0; a < attributeCount; ++a)
                    if (attributes[a].AttribId < materialCount)
                        triangles += materials[attributes[a].AttribId]->Render(paramMask, shader, &attributes[a]);
                shader->EndPass();
            }
            shader->End();
            // The effect was begun without saving shader state, so it does not restore the
            // shaders; they are unbound by hand to keep them out of later draws.
            g_pDevice->SetPixelShader(nullptr);
            g_pDevice->SetVertexShader(nullptr);
        }
    }
    if (nextSibling)
        triangles += static_cast<CBaseFrame*>(nextSibling)->Render();
    return triangles;
}

void CMesh::SetEffectParameters(const CMatrix* world)
{
    if (!shader)
        return;
    const D3DXMATRIX w = to_d3dx(*world);
    const D3DXMATRIX view = to_d3dx(g_ViewMatrix);
    const D3DXMATRIX viewProjection = to_d3dx(g_ViewProjectionMatrix);
    D3DXMATRIX transform, worldView, inverse, rotationInverse;
    // Points are row vectors, so the world matrix stands on the left and is applied first.
    D3DXMatrixMultiply(&transform, &w, &viewProjection);
    D3DXMatrixMultiply(&worldView, &w, &view);
    if (!D3DXMatrixInverse(&inverse, nullptr, &w))
        inverse = identity4();
    D3DXMATRIX w0 = w;
    // Directions must not be moved, so the translation is removed before this inverse, which later
    // takes light directions into mesh space.
    w0.m[3][0] = w0.m[3][1] = w0.m[3][2] = 0.0f;
    if (!D3DXMatrixInverse(&rotationInverse, nullptr, &w0))
        rotationInverse = identity4();
    if (paramMask & EffectParamMask::Fog) {
        float fog[2];
        FogParameters(g_FogNear, g_FogFar, fog);
        shader->SetFloatArray("FogParameter", fog, 2);
        // The third column of world x view gives a vertex's view depth as a dot product with (x,
        // y, z, 1). For a column (0, 0, 1, 50), a vertex at z = 5 has depth 55.
        const D3DXVECTOR4 depth(worldView.m[0][2], worldView.m[1][2], worldView.m[2][2], worldView.m[3][2]);
        shader->SetVector("FogTransform", &depth);
    }
    if (paramMask & EffectParamMask::Edit) {
        const D3DXVECTOR4 add(addPos[0], addPos[1], addPos[2], addPos[3]);
        const D3DXVECTOR4 uv(uvPara[0], uvPara[1], uvPara[2], uvPara[3]);
        shader->SetVector("AddPos", &add);
        shader->SetVector("UvPara", &uv);
        D3DXMATRIX edit;
        edit = editMatrix ? to_d3dx(*editMatrix) : identity4();
        shader->SetMatrix("MatrixEdit", &edit);
    }
    SetSurfaceParameters();
    if (paramMask & EffectParamMask::CameraPos) {
        // The camera is taken into the mesh's own space, so the effect can compare it with
        // untransformed vertices. In a world that only moves by (4, 0, 0), a camera at (10, 0, 0)
        // becomes (6, 0, 0).
        D3DXVECTOR3 camera(g_CameraPosition[0], g_CameraPosition[1], g_CameraPosition[2]), local;
        D3DXVec3TransformCoord(&local, &camera, &inverse);
        const D3DXVECTOR4 c(local.x, local.y, local.z, 0.0f);
        shader->SetVector("vCameraPos", &c);
    }
    if (paramMask & EffectParamMask::Transform)
        shader->SetMatrix("mTransform", &transform);
    if (paramMask & EffectParamMask::World)
        shader->SetMatrix("mWorld", &w);
    if (paramMask & EffectParamMask::WorldView)
        shader->SetMatrix("mWorldView", &worldView);
    // Lights go to mesh space too: positions through the full inverse, directions through the one
    // without translation.
    if (paramMask & EffectParamMask::Lights)
        SetMeshLightParameters(shader, &inverse, &rotationInverse);
}

void SetMeshLightParameters(CShader* shader, const D3DXMATRIX* inverse, const D3DXMATRIX* rotationInverse)
{
    // Fills the effect's four light slots. Either matrix may be null; positions or directions are
    // then passed on as the light block gives them.
    LightParameterBlock block{};
    GetLightParameters(block);
    const D3DXVECTOR4 ambient(block.ambient[0], block.ambient[1], block.ambient[2], block.ambient[3]);
    const D3DXVECTOR4 specular(block.specular[0], block.specular[1], block.specular[2], block.specular[3]);
    shader->SetVector("LightAmbient", &ambient);
    shader->SetVector("LightSpecular", &specular);
    const BOOL use[4] = {block.isUse[0], block.isUse[1], block.isUse[2], block.isUse[3]};
    const BOOL directional[4] = {block.isDirectional[0], block.isDirectional[1], block.isDirectional[2],
                                 block.isDirectional[3]};
    shader->SetBoolArray("LightIsUse", use, 4);
    shader->SetBoolArray("LightIsDirectional", directional, 4);
    shader->SetFloatArray("LightAttenuation", block.attenuation, 4);
    D3DXVECTOR4 colours[4], parameters[4];
    for (int i = 0; i < 4; ++i) {
        colours[i] = D3DXVECTOR4(block.diffuse[i][0], block.diffuse[i][1], block.diffuse[i][2], block.diffuse[i][3]);
        parameters[i] = D3DXVECTOR4(0, 0, 0, 0);
        // An unused light keeps its colour but has a zero parameter; LightIsUse tells the effect
        // which slots count.
        if (!block.isUse[i])
            continue;
        if (block.isDirectional[i]) {
            const float* d = block.direction[i];
            float r[3] = {d[0], d[1], d[2]};
            if (rotationInverse) {
                // Row vector times matrix. Scaling in the world matrix changes the length: at
                // scale 2, (0, 0, 1) becomes (0, 0, 0.5), and the division below makes it unit
                // again. A zero vector is left alone.
                for (int c = 0; c < 3; ++c)
                    r[c] = d[0] * rotationInverse->m[0][c] + d[1] * rotationInverse->m[1][c] +
                           d[2] * rotationInverse->m[2][c];
                const float length = FloatSqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
                if (length > 0.0f)
                    for (float& c : r)
                        c /= length;
            }
            parameters[i] = D3DXVECTOR4(r[0], r[1], r[2], 0.0f);
        } else {
            D3DXVECTOR3 p(block.position[i][0], block.position[i][1], block.position[i][2]), local = p;
            if (inverse)
                D3DXVec3TransformCoord(&local, &p, inverse);
            // LightParameter holds a direction or a position depending on the light, with w 0 in
            // both cases, so the effect has to use LightIsDirectional to tell them apart.
            parameters[i] = D3DXVECTOR4(local.x, local.y, local.z, 0.0f);
        }
    }
    shader->SetVectorArray("LightColor", colours, 4);
    shader->SetVectorArray("LightParameter", parameters, 4);
}
