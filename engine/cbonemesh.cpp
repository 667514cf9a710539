// Skinned meshes: the conversion to indexed blending, the bone links, the
// palette per bone combination, the world-space effect parameters; and the
// collision store of every mesh.
#include "engine/cbonemesh.h"

#include "engine/cmaterial.h"
#include "engine/cmesh.h"
#include "engine/cshader.h"
#include "engine/shader_source.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/log.h"

#include <strings.h>

#include <cstring>
#include <new>

// Turns a skin into an indexed-blended mesh and draws it one bone combination at a time. Create
// converts the mesh and copies the bone offsets, LinkBones then points bones at the world matrices
// of frames, and Render multiplies the two into this palette before it draws. Skinned vertices
// therefore land directly in world space, and the effect gets an identity world matrix. The
// collision store is separate from all this: four parallel arrays behind one count.
D3DXMATRIX g_BonePalette[32];

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

D3DXMATRIX to_d3dx(const CMatrix& m) { return D3DXMATRIX(m.Get()); }

void copy3(float out[3], const float in[3])
{
    if (out)
        std::memcpy(out, in, 12);
}

}  // namespace

// ------------------------------------------------------- CCollisionBuffer

CCollisionBuffer::CCollisionBuffer(uint32_t n) : capacity(n)
{
    // An entry is three floats, 12 bytes, so 100 entries take 1200 bytes in each of the four
    // arrays.
    const uint32_t bytes = n * 12;
    localPoints = static_cast<float(*)[3]>(AllocZeroed(bytes));
    worldPoints = static_cast<float(*)[3]>(AllocZeroed(bytes));
    localNormals = static_cast<float(*)[3]>(AllocZeroed(bytes));
    worldNormals = static_cast<float(*)[3]>(AllocZeroed(bytes));
    // One failed allocation sets the capacity to 0: Add then refuses every hit, count stays 0 and
    // Get refuses too, so no null array is touched.
    if (!localPoints || !worldPoints || !localNormals || !worldNormals)
        capacity = 0;
}

CCollisionBuffer::~CCollisionBuffer()
{
    FreeAllocated(localPoints);
    FreeAllocated(worldPoints);
    FreeAllocated(localNormals);
    FreeAllocated(worldNormals);
}

bool CCollisionBuffer::Add(const float local[3], const float world[3], const float localNormal[3],
                           const float worldNormal[3])
{
    if (count >= capacity)
        return false;
    std::memcpy(localPoints[count], local, 12);
    std::memcpy(worldPoints[count], world, 12);
    std::memcpy(localNormals[count], localNormal, 12);
    std::memcpy(worldNormals[count], worldNormal, 12);
    ++count;
    return true;
}

bool CCollisionBuffer::Get(uint32_t index, float local[3], float world[3], float localNormal[3], float worldNormal[3])
{
    if (index >= count)
        return false;
    copy3(local, localPoints[index]);
    copy3(world, worldPoints[index]);
    copy3(localNormal, localNormals[index]);
    copy3(worldNormal, worldNormals[index]);
    return true;
}

// -------------------------------------------------------------- CBoneMesh

CBoneMesh::~CBoneMesh()
{
    if (skinInfo)
        skinInfo->Release();
    skinInfo = nullptr;
    if (combinations)
        combinations->Release();
    combinations = nullptr;
    delete[] boneOffsets;
    boneOffsets = nullptr;
    FreeAllocated(boneMatrices);
    boneMatrices = nullptr;
}

// Converts the mesh, gives it normals if it has none, copies the bone offsets and fills the
// buffers. A reference on the skin is kept because LinkBones later asks it for the bone names.
// Once the conversion has worked, each way out releases the intermediate mesh.
bool CBoneMesh::Create(ID3DXMesh* mesh, ID3DXSkinInfo* skin, const DWORD* adjacency)
{
    if (!skin)
        return false;
    if (skinInfo)
        skinInfo->Release();
    skinInfo = skin;
    skin->AddRef();
    const DWORD bones = skin->GetNumBones();
    // The cap matches the 32 entries of g_BonePalette. A skin of 50 bones gets a palette of 32,
    // and the conversion splits its faces into combinations that fit.
    paletteSize = bones <= 32 ? bones : 32;
    HtmlLogPrint("LoadMesh -> Bone [ %d ]", static_cast<int>(paletteSize));
    HtmlLogBreak();
    ID3DXMesh* blended = nullptr;
    DWORD influences = 0, combos = 0;
    HRESULT hr = skin->ConvertToIndexedBlendedMesh(mesh, D3DXMESHOPT_VERTEXCACHE, paletteSize, adjacency, nullptr,
                                                   nullptr, nullptr, &influences, &combos, &combinations, &blended);
    if (FAILED(hr) || !blended) {
        HtmlLogRed("インデックスブレンディングメッシュへの変換に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    // The cap also keeps the index into kKinds below inside its five entries.
    maxInfluences = influences > 4 ? 4 : influences;
    combinationCount = combos;
    hr = OptimizeMeshInPlace(blended);
    if (FAILED(hr)) {
        HtmlLogRed("メッシュの最適化に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        blended->Release();
        return false;
    }
    if (!(blended->GetFVF() & D3DFVF_NORMAL)) {
        ID3DXMesh* withNormals = nullptr;
        hr = blended->CloneMeshFVF(blended->GetOptions(), blended->GetFVF() | D3DFVF_NORMAL, g_pDevice, &withNormals);
        // The clone is a mesh of its own, so its source is given up whether or not the clone
        // succeeded.
        blended->Release();
        if (FAILED(hr) || !withNormals) {
            HtmlLogRed("メッシュのコンバートに失敗 [ %s ]", Game3D::GetErrorText(hr));
            HtmlLogBreak();
            return false;
        }
        blended = withNormals;
    }
    delete[] boneOffsets;
    // Sized by the skin's full bone count, not by paletteSize, because combinations name bones by
    // their number in the skin.
    boneOffsets = new (std::nothrow) CMatrix[bones ? bones : 1];
    if (!boneOffsets) {
        HtmlLogRed("メモリの確保に失敗");
        HtmlLogBreak();
        blended->Release();
        return false;
    }
    boneCount = bones;
    for (DWORD b = 0; b < bones; ++b) {
        const D3DXMATRIX* offset = skin->GetBoneOffsetMatrix(b);
        if (offset)
            std::memcpy(boneOffsets[b].Get(), &offset->m[0][0], 64);
        else
            boneOffsets[b].Identity();
    }
    // Indexed by influences. Blend weights add up to one, so the last needs no storage: 2 bones
    // take one weight, 4 bones take three.
    static const uint32_t kKinds[5] = {VERTEX_PLAIN, VERTEX_BLEND1, VERTEX_BLEND1, VERTEX_BLEND2, VERTEX_BLEND3};
    vertexKind = kKinds[maxInfluences];
    const bool built = BuildBuffers(blended, 0, 0);
    blended->Release();
    return built;
}

bool CBoneMesh::BuildBuffers(ID3DXMesh* mesh, uint32_t, uint32_t)
{
    return FillMeshBuffers(*this, mesh,
                           D3DFVF_XYZB4 | D3DFVF_LASTBETA_D3DCOLOR | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
}

// Matches by a linear search through the frames for each bone. The answer is the skin's bone
// count, not the number of bones that found a frame.
uint32_t CBoneMesh::LinkBones(CBaseFrame** frames, int32_t count)
{
    if (!skinInfo)
        return 0;
    const DWORD n = skinInfo->GetNumBones();
    if (n == 0)
        return 0;
    FreeAllocated(boneMatrices);
    boneMatrices = static_cast<const float**>(AllocZeroed(n * static_cast<uint32_t>(sizeof(float*))));
    if (!boneMatrices)
        return 0;
    for (DWORD b = 0; b < n; ++b) {
        // A bone without a frame of its name stays where its offset puts it.
        boneMatrices[b] = kIdentity;
        const char* bone = skinInfo->GetBoneName(b);
        for (int32_t f = 0; bone && f < count; ++f)
            if (frames[f] && strcasecmp(frames[f]->name, bone) == 0) {
                // A pointer is kept, not a copy, so Render reads the matrix as it stands at draw
                // time and the matrix must outlive the link. The first frame that matches wins.
                boneMatrices[b] = frames[f]->GetWorldMatrix()->Get();
                break;
            }
    }
    return n;
}

// The mesh takes the model matrix as its own and refreshes its world box from it; parent is only
// handed on to the sibling. The skinning in Render does not read worldMatrix, it goes through
// boneMatrices.
void CBoneMesh::UpdateMatrix(const CMatrix* parent, const CMatrix* model)
{
    worldMatrix = *model;
    TransformBoxCorners(*reinterpret_cast<BoxVolume*>(worldBox), boxMin, boxMax, worldMatrix);
    if (nextSibling)
        static_cast<CBaseFrame*>(nextSibling)->UpdateMatrix(parent, model);
}

uint32_t CBoneMesh::Render()
{
    if (hideFlags || !vertexBuffer || !indexBuffer)
        return 0;
    vertexBuffer->Apply();
    indexBuffer->Apply();
    Game3D::SetVertexProcessing(vsMajor, vsMinor);
    SetEffectParameters();
    UINT passes = 0;
    if (!shader || !shader->Begin(&passes, D3DXFX_DONOTSAVESHADERSTATE))
        return 0;
    uint32_t triangles = 0;
    const auto* table =
        combinations ? static_cast<const D3DXBONECOMBINATION*>(combinations->GetBufferPointer()) : nullptr;
    for (uint32_t c = 0; table && c < combinationCount; ++c) {
        const D3DXBONECOMBINATION& combo = table[c];
        if (paramMask & EffectParamMask::Bones) {
            for (uint32_t i = 0; i < paletteSize; ++i) {
                // Slot i of the palette takes the bone that BoneId[i] names: with BoneId[2] = 40,
                // slot 2 gets offset 40 times matrix 40. Unused slots are marked 0xFFFFFFFF.
                const DWORD b = combo.BoneId[i];
                if (b == 0xFFFFFFFFu || b >= boneCount)
                    continue;  // the slot keeps what it held
                const D3DXMATRIX offset = to_d3dx(boneOffsets[b]);
                const D3DXMATRIX bone(boneMatrices ? boneMatrices[b] : kIdentity);
                // With row vectors the left matrix applies first: the offset takes a vertex into
                // the bone's space, then the bone's matrix takes it into the world.
                D3DXMatrixMultiply(&g_BonePalette[i], &offset, &bone);
            }
            // Set before BeginPass, since D3DX needs CommitChanges for parameters changed inside a
            // pass.
            shader->SetMatrixArray("mBoneMatrixArray", g_BonePalette, paletteSize);
            shader->SetInt("BoneWeightCount", static_cast<INT>(maxInfluences) - 1);
        }
        // A combination must name one of the mesh's materials.
        const bool drawn = combo.AttribId < materialCount;
        const D3DXATTRIBUTERANGE range{combo.AttribId, combo.FaceStart, combo.FaceCount, combo.VertexStart,
                                       combo.VertexCount};
        // Triangles are added up per pass, so an effect with two passes counts a combination
        // twice.
        for (UINT p = 0; p < passes; ++p) {
            shader->BeginPass(p);
            if (drawn)
                triangles += materials[combo.AttribId]->Render(paramMask, shader, &range);
            shader->EndPass();
        }
    }
    shader->End();
    // D3DXFX_DONOTSAVESHADERSTATE means End does not put the earlier shaders back; clearing them
    // keeps this effect's shaders from staying bound for later draws.
    g_pDevice->SetPixelShader(nullptr);
    g_pDevice->SetVertexShader(nullptr);
    return triangles;
}

// Sets only the parameters that paramMask asks for. Render calls it once per draw, ahead of Begin;
// the bone palette is set later because it changes with the combination.
void CBoneMesh::SetEffectParameters()
{
    if (!shader)
        return;
    const D3DXMATRIX view = to_d3dx(g_ViewMatrix);
    const D3DXMATRIX viewProjection = to_d3dx(g_ViewProjectionMatrix);
    if (paramMask & EffectParamMask::Fog) {
        float fog[2];
        FogParameters(g_FogNear, g_FogFar, fog);
        shader->SetFloatArray("FogParameter", fog, 2);
        // The third column of the view matrix: its dot product with a world position (w = 1) is
        // the depth in view space.
        const D3DXVECTOR4 depth(view.m[0][2], view.m[1][2], view.m[2][2], view.m[3][2]);
        shader->SetVector("FogTransform", &depth);
    }
    SetSurfaceParameters();
    if (paramMask & EffectParamMask::CameraPos) {
        const D3DXVECTOR4 c(g_CameraPosition[0], g_CameraPosition[1], g_CameraPosition[2], 0.0f);
        shader->SetVector("vCameraPos", &c);
    }
    // No world matrix is multiplied in here or in mWorldView, because the palette has already
    // moved the vertices into the world.
    if (paramMask & EffectParamMask::Transform)
        shader->SetMatrix("mTransform", &viewProjection);
    if (paramMask & EffectParamMask::World) {
        const D3DXMATRIX identity(kIdentity);
        shader->SetMatrix("mWorld", &identity);
    }
    if (paramMask & EffectParamMask::WorldView)
        shader->SetMatrix("mWorldView", &view);
    if (paramMask & EffectParamMask::Lights)
        SetMeshLightParameters(shader, nullptr, nullptr);
}
