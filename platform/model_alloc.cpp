// The mesh hierarchy allocator: frame and mesh-container records taken
// zero-filled from the engine heap, meshes given normals, materials their
// textures (through the texture manager) and skins their tables and bounds.
// A creation that fails part-way gives back what it had taken.
#include "platform/model_alloc.h"

#include "engine/ccriticalsection.h"
#include "engine/ctexture.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/log.h"

#include <cstring>

namespace {

// Null is returned both for a null name and for a failed allocation, so callers test the name
// first to tell the two apart. The copy belongs to the record it is stored in and is freed with
// it.
char* copy_name(const char* name)
{
    if (!name)
        return nullptr;
    const size_t n = std::strlen(name) + 1;
    auto* out = static_cast<char*>(AllocZeroed(static_cast<uint32_t>(n)));
    if (out)
        std::memcpy(out, name, n);
    return out;
}

// A texture file name as the material gives it: a name with a drive
// ("C:\\data\\tex.png") keeps what follows its last backslash, or, with no
// backslash, what follows the drive; any other name is used whole.
const char* texture_file(const char* name)
{
    // Testing name[0] first keeps an empty name from being read past its terminator. "C:tex.png"
    // has no backslash and gives "tex.png".
    if (name[0] && name[1] == ':') {
        const char* slash = std::strrchr(name, '\\');
        return slash ? slash + 1 : name + 2;
    }
    return name;
}

}  // namespace

// Makes one frame with its own copy of the name and an identity transform. The caller's pointer
// stays null until the frame is complete, so a failure leaves nothing there to destroy.
HRESULT CModelAlloc::CreateFrame(LPCSTR name, D3DXFRAME** frame)
{
    if (!frame)
        return E_FAIL;
    *frame = nullptr;
    auto* f = static_cast<MeshFrame*>(AllocZeroed(sizeof(MeshFrame)));
    if (!f)
        return E_OUTOFMEMORY;
    if (name && !(f->Name = copy_name(name))) {
        FreeAllocated(f);
        return E_OUTOFMEMORY;
    }
    // The record is zero-filled, so setting the diagonal is enough to make an identity matrix.
    f->TransformationMatrix._11 = f->TransformationMatrix._22 = f->TransformationMatrix._33 =
        f->TransformationMatrix._44 = 1.0f;
    // Counts frames created; DestroyFrame does not lower it.
    ++frameCount;
    *frame = f;
    return S_OK;
}

// Builds a container in stages: mesh with normals, materials and textures, skin tables, then
// bounds. The output pointer is set at the very end, and until then the container is owned here.
HRESULT CModelAlloc::CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                                         const D3DXEFFECTINSTANCE*, DWORD materialCount, const DWORD* adjacency,
                                         ID3DXSkinInfo* skin, D3DXMESHCONTAINER** out)
{
    HtmlLogPrint("　　LOAD MESH : ");
    if (!out)
        return E_FAIL;
    *out = nullptr;
    if (!meshData || meshData->Type != D3DXMESHTYPE_MESH || !meshData->pMesh) {
        HtmlLogPrint("TYPE NOT MESH");
        HtmlLogBreak();
        return E_FAIL;
    }
    ID3DXMesh* given = meshData->pMesh;
    const DWORD fvf = given->GetFVF();
    // A zero FVF means the vertex layout has no FVF form, and the clones below are made by FVF.
    if (fvf == 0) {
        HtmlLogRed("FVF is 0");
        HtmlLogBreak();
        return E_FAIL;
    }
    auto* c = static_cast<MeshContainer*>(AllocZeroed(sizeof(MeshContainer)));
    // Nothing but the name can have been taken yet, so freeing the record alone is enough here.
    if (!c || (name && !(c->Name = copy_name(name)))) {
        FreeAllocated(c);
        HtmlLogRed("MEMORY INSUFFICIENT");
        HtmlLogBreak();
        return E_OUTOFMEMORY;
    }
    c->MeshData.Type = D3DXMESHTYPE_MESH;
    // From here a failure gives the half-built container back.
    auto fail = [&](HRESULT hr) {
        HtmlLogBreak();
        // This works at any stage because the record started zero-filled: what was not reached is
        // still null and is skipped.
        DestroyMeshContainer(c);
        return hr;
    };

    if (!(fvf & D3DFVF_NORMAL)) {
        ID3DXMesh* withNormals = nullptr;
        // The clone arrives with its own reference, which the container keeps; the given mesh is
        // then not held.
        const HRESULT hr = given->CloneMeshFVF(given->GetOptions(), fvf | D3DFVF_NORMAL, g_pDevice, &withNormals);
        if (FAILED(hr))
            return fail(hr);
        c->MeshData.pMesh = withNormals;
        D3DXComputeNormals(withNormals, nullptr);
    } else {
        // The mesh is shared with the caller, so the container takes a reference that
        // DestroyMeshContainer can release.
        given->AddRef();
        c->MeshData.pMesh = given;
    }
    c->vertexCount = c->MeshData.pMesh->GetNumVertices();
    c->faceCount = c->MeshData.pMesh->GetNumFaces();
    HtmlLogPrint("POLYGON [ %u ] : VERTEX [ %u ] : ", c->faceCount, c->vertexCount);

    // A mesh without materials still gets one entry, filled with the default grey below, so a
    // count of 0 becomes 1. It is set before the arrays because DestroyMeshContainer walks the
    // textures by it.
    c->NumMaterials = materialCount > 0 ? materialCount : 1;
    c->textures = static_cast<CTexture**>(AllocZeroed(c->NumMaterials * sizeof(CTexture*)));
    c->pMaterials = static_cast<D3DXMATERIAL*>(AllocZeroed(c->NumMaterials * sizeof(D3DXMATERIAL)));
    // Three neighbours for each face: 100 faces take 300 DWORDs.
    c->pAdjacency = static_cast<DWORD*>(AllocZeroed(given->GetNumFaces() * 3 * sizeof(DWORD)));
    if (!c->textures || !c->pMaterials || !c->pAdjacency) {
        HtmlLogRed("MEMORY INSUFFICIENT");
        return fail(E_OUTOFMEMORY);
    }
    if (adjacency)
        std::memcpy(c->pAdjacency, adjacency, given->GetNumFaces() * 3 * sizeof(DWORD));

    if (materialCount > 0) {
        std::memcpy(c->pMaterials, materials, materialCount * sizeof(D3DXMATERIAL));
        for (DWORD i = 0; i < materialCount; ++i) {
            D3DMATERIAL9& m = c->pMaterials[i].MatD3D;
            // Ambient is derived as a quarter of the diffuse colour, replacing what the material
            // gave: a diffuse red of 0.8 gives 0.2.
            m.Ambient.r = m.Diffuse.r * 0.25f;
            m.Ambient.g = m.Diffuse.g * 0.25f;
            m.Ambient.b = m.Diffuse.b * 0.25f;
            if (const char* file = c->pMaterials[i].pTextureFilename) {
                HtmlLogPrint(" {");
                HtmlLogBreak();
                HtmlLogPrint("　　");
                c->textures[i] = CreateTextureFromFile(texture_file(file), textureFormat, colorKey);
                // The copied material still points at the caller's string, which the container
                // does not own, so the pointer is dropped once the texture has been requested.
                c->pMaterials[i].pTextureFilename = nullptr;
                HtmlLogPrint("} : ");
            }
        }
    } else {
        D3DMATERIAL9& m = c->pMaterials[0].MatD3D;
        m.Diffuse.r = m.Diffuse.g = m.Diffuse.b = 0.5f;
        m.Specular = m.Diffuse;
    }

    if (skin) {
        c->sourceMesh = c->MeshData.pMesh;
        // The reference moves to sourceMesh without an AddRef. Clearing this field keeps a failed
        // clone from leading to the same mesh being released twice.
        c->MeshData.pMesh = nullptr;
        skin->AddRef();
        c->pSkinInfo = skin;
        HRESULT hr = c->sourceMesh->CloneMeshFVF(D3DXMESH_MANAGED, c->sourceMesh->GetFVF(), g_pDevice,
                                                 &c->MeshData.pMesh);
        if (FAILED(hr))
            return fail(hr);
        DWORD n = 0;
        // The first call, with no array, asks for the number of ranges; the second fills the array
        // sized from it.
        hr = c->MeshData.pMesh->GetAttributeTable(nullptr, &n);
        if (FAILED(hr))
            return fail(hr);
        c->attributeTable = static_cast<D3DXATTRIBUTERANGE*>(AllocZeroed(n * sizeof(D3DXATTRIBUTERANGE)));
        if (!c->attributeTable)
            return fail(E_OUTOFMEMORY);
        hr = c->MeshData.pMesh->GetAttributeTable(c->attributeTable, &n);
        if (FAILED(hr))
            return fail(hr);
        c->attributeCount = n;
        c->boneCount = skin->GetNumBones();
        HtmlLogPrint("BONE [ %u ] : ", c->boneCount);
        c->boneMatrixPointers = static_cast<D3DXMATRIX**>(AllocZeroed(c->boneCount * sizeof(D3DXMATRIX*)));
        c->boneMatrices = static_cast<D3DXMATRIX*>(AllocZeroed(c->boneCount * sizeof(D3DXMATRIX)));
        c->boneOffsets = static_cast<D3DXMATRIX*>(AllocZeroed(c->boneCount * sizeof(D3DXMATRIX)));
        if (!c->boneMatrixPointers || !c->boneMatrices || !c->boneOffsets)
            return fail(E_OUTOFMEMORY);
        // Offsets are copied by value, so they stay readable without going back to the skin. A
        // bone with no offset matrix keeps zeros.
        for (uint32_t b = 0; b < c->boneCount; ++b)
            if (const D3DXMATRIX* offset = skin->GetBoneOffsetMatrix(b))
                c->boneOffsets[b] = *offset;
    }

    ID3DXMesh* mesh = c->MeshData.pMesh;
    void* vertices = nullptr;
    // If the buffer cannot be locked, the box and sphere stay zero and the container is still
    // created.
    if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices)) && mesh->GetNumVertices() > 0) {
        const auto* first = static_cast<const D3DXVECTOR3*>(vertices);
        D3DXVECTOR3 lo, hi, centre;
        float radius = 0;
        // The vertex position comes first in an FVF vertex, so the buffer start serves as the
        // first point and the vertex size as the step to the next.
        HRESULT hr = D3DXComputeBoundingBox(first, mesh->GetNumVertices(), mesh->GetNumBytesPerVertex(), &lo, &hi);
        if (SUCCEEDED(hr)) {
            c->boxMin[0] = lo.x, c->boxMin[1] = lo.y, c->boxMin[2] = lo.z;
            c->boxMax[0] = hi.x, c->boxMax[1] = hi.y, c->boxMax[2] = hi.z;
            HtmlLogPrint("BOX [ (%.3lf,%.3lf,%.3lf)-(%.3lf,%.3lf,%.3lf) ] : ", lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
            hr = D3DXComputeBoundingSphere(first, mesh->GetNumVertices(), mesh->GetNumBytesPerVertex(), &centre,
                                           &radius);
        }
        // Unlocked before the result is tested, so a failed box or sphere does not release a mesh
        // that is still locked.
        mesh->UnlockVertexBuffer();
        if (FAILED(hr))
            return fail(hr);
        c->sphereRadius = radius;
        c->sphereCenter[0] = centre.x, c->sphereCenter[1] = centre.y, c->sphereCenter[2] = centre.z;
        HtmlLogPrint("SPHERE [ %.3lf (%.3lf,%.3lf.%.3lf) ] : ", radius, centre.x, centre.y, centre.z);
    }
    *out = c;
    ++containerCount;
    HtmlLogBreak();
    return S_OK;
}

// Frees just the name and the record. Children, siblings and mesh containers linked to the frame
// are not followed, so whoever walks the hierarchy must deal with them.
HRESULT CModelAlloc::DestroyFrame(D3DXFRAME* frame)
{
    if (frame) {
        FreeAllocated(frame->Name);
        FreeAllocated(frame);
    }
    return S_OK;
}

// Serves both finished containers and those abandoned by a failed creation, so each reference is
// tested before release.
HRESULT CModelAlloc::DestroyMeshContainer(D3DXMESHCONTAINER* base)
{
    auto* c = static_cast<MeshContainer*>(base);
    if (!c)
        return S_OK;
    if (c->textures)
        for (DWORD i = 0; i < c->NumMaterials; ++i)
            if (c->textures[i]) {
                // The texture manager's lock is taken anew for each release, not held across the
                // whole loop.
                CriticalSectionGuard guard(g_TextureMgrLock);
                c->textures[i]->Release();
            }
    if (c->MeshData.pMesh)
        c->MeshData.pMesh->Release();
    if (c->pSkinInfo)
        c->pSkinInfo->Release();
    // Set for skinned meshes, which hold two meshes: this source and the managed clone released
    // above.
    if (c->sourceMesh)
        c->sourceMesh->Release();
    // The texture array is freed after the loop above has released what it points to; the record
    // goes last because these pointers are read from it.
    for (void* block : {static_cast<void*>(c->Name), static_cast<void*>(c->textures),
                        static_cast<void*>(c->pAdjacency), static_cast<void*>(c->pMaterials),
                        static_cast<void*>(c->attributeTable), static_cast<void*>(c->boneMatrices),
                        static_cast<void*>(c->boneOffsets), static_cast<void*>(c->boneMatrixPointers)})
        FreeAllocated(block);
    FreeAllocated(c);
    return S_OK;
}
