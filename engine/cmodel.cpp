// Models: the tables of a loaded model, its broadcasting setters, posing,
// drawing and the generated effect per mesh; and the model loads with their
// textures.
#include "engine/cmodel.h"

#include "engine/cbasemesh.h"
#include "engine/ccriticalsection.h"
#include "engine/cmaterial.h"
#include "engine/cmodelloader.h"
#include "engine/cshader.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "engine/shader_source.h"
#include "platform/core_shader_fx.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/log.h"
#include "platform/window_proc.h"

#include <strings.h>

#include <cinttypes>
#include <cstring>

namespace {

// Counts the frame itself plus its whole subtree: a root with two children, one of which has a
// child of its own, gives 4. The cast is unchecked, so a frame's children list must hold nothing
// but CFrame objects.
uint32_t count_frames(CFrame* f)
{
    uint32_t n = 1;
    for (CBaseObject* c = f->children.head; c; c = c->next)
        n += count_frames(static_cast<CFrame*>(c));
    return n;
}

// A frame holds one mesh at the most, so it adds 0 or 1 to the totals of its children. The result
// sizes the table that CollectMeshes fills, so both must count over the same tree.
uint32_t count_meshes(CFrame* f)
{
    uint32_t n = f->mesh ? 1 : 0;
    for (CBaseObject* c = f->children.head; c; c = c->next)
        n += count_meshes(static_cast<CFrame*>(c));
    return n;
}

// Compares without regard to case and returns the first match, so of two entries with equal names
// only the lower index can be found. Null slots are skipped, and -1 means no match.
template <typename T>
int32_t find_named(T** table, uint32_t count, const char* text)
{
    for (uint32_t i = 0; i < count; ++i)
        if (table[i] && strcasecmp(table[i]->name, text) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

uintptr_t address_of(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

CModel::CModel(CModelMgr* manager) : CDeviceObject(manager)
{
    CStyle::Init();
}

CModel::~CModel()
{
    // The animation sets are released through their table because SetAnimationSets took over their
    // references. The frame and mesh tables hold plain pointers without references, so only their
    // memory is freed; the objects go with the frame tree below.
    for (uint32_t i = 0; i < animationCount; ++i)
        if (animationSets[i])
            animationSets[i]->Release();
    FreeAllocated(frames);
    FreeAllocated(meshes);
    FreeAllocated(animationSets);
    frames = nullptr;
    meshes = nullptr;
    animationSets = nullptr;
    frameCount = meshCount = animationCount = 0;
    for (CBaseObject* f = topFrames.head; f;) {
        // The link is read before Release, which may destroy the frame that holds it.
        CBaseObject* next = f->next;
        f->Release();
        f = next;
    }
    topFrames.head = topFrames.tail = nullptr;
    topFrames.count = 0;
}

// Runs f on one mesh or on all of them. With 3 meshes, index 2 reaches meshes[2] alone, while -1
// and 3 both reach all three. A caller that wants a too large index to do nothing must test it
// first, as SetHideFlags does.
template <typename F>
void CModel::ForMeshes(int32_t index, F&& f)
{
    if (index >= 0 && static_cast<uint32_t>(index) < meshCount) {
        f(meshes[index]);
        return;
    }
    for (uint32_t i = 0; i < meshCount; ++i)
        f(meshes[i]);
}

// The material index is judged against each mesh's own count, so one call may pick a single
// material in one mesh and all materials in another that has fewer. GetChild adds a reference,
// which is given back after f has run.
template <typename F>
void CModel::ForMaterials(int32_t mesh, int32_t material, F&& f)
{
    ForMeshes(mesh, [&](CBaseMesh* m) {
        const uint32_t count = m->GetMaterialCount();
        const bool one = material >= 1 && static_cast<uint32_t>(material) < count;
        // With 4 materials, index 2 loops from 2 to below 3 and touches one material; index 0 or 4
        // loops from 0 to below 4 and touches all.
        for (uint32_t i = one ? static_cast<uint32_t>(material) : 0; i < (one ? material + 1u : count); ++i) {
            CMaterial* x = nullptr;
            if (!m->GetChild(static_cast<int32_t>(i), g_TagMaterial, &x))
                continue;
            f(x);
            x->Release();
        }
    });
}

// Direct3D 9 refuses a device reset while default-pool resources still exist, so the meshes must
// get this call before the reset and OnResetDevice after it. Both walk the mesh table, so they
// reach nothing until BuildMeshTable has run.
void CModel::OnLostDevice()
{
    for (uint32_t i = 0; i < meshCount; ++i)
        meshes[i]->OnLostDevice();
}

void CModel::OnResetDevice()
{
    for (uint32_t i = 0; i < meshCount; ++i)
        meshes[i]->OnResetDevice();
}

// The root is the first frame ever added. Further top-level frames stay in the list and are
// released with the model, but the tables, Animate and UpdateMatrix reach only the root's tree.
CFrame* CModel::GetRootFrame() { return static_cast<CFrame*>(topFrames.head); }

void CModel::BuildFrameTable(uint32_t)
{
    // The loader's count may include frames outside the root's tree: the
    // table holds what the tree holds.
    FreeAllocated(frames);
    frames = nullptr;
    // The count is cleared together with the table, so a missing root or a failed allocation
    // leaves an empty table that loops and index checks handle without a null test.
    frameCount = 0;
    CFrame* root = GetRootFrame();
    if (!root)
        return;
    // Counted from the tree and not taken from the argument, so there is a slot for each frame
    // CollectFrames stores. frameCount goes in as 0 and comes back as the number stored.
    const uint32_t n = count_frames(root);
    frames = static_cast<CFrame**>(AllocZeroed(n * static_cast<uint32_t>(sizeof(CFrame*))));
    if (frames)
        root->CollectFrames(frames, &frameCount);
}

void CModel::BuildMeshTable(uint32_t)
{
    // Skipped meshes and meshes refused by a frame that had one are not in
    // the tree: the table holds what the tree holds.
    FreeAllocated(meshes);
    meshes = nullptr;
    meshCount = 0;
    CFrame* root = GetRootFrame();
    if (!root)
        return;
    // Only frames that carry a mesh count here, so the mesh table is usually shorter than the
    // frame table and its indexes do not match frame indexes.
    const uint32_t n = count_meshes(root);
    meshes = static_cast<CBaseMesh**>(AllocZeroed(n * static_cast<uint32_t>(sizeof(CBaseMesh*))));
    if (meshes)
        root->CollectMeshes(meshes, &meshCount);
}

// Moves the listed references into the model's table but leaves the list itself as it was. The
// caller must empty it afterwards, or the same sets would be released twice.
void CModel::SetAnimationSets(CBaseList* sets)
{
    animationCount = 0;
    animationSets = static_cast<CAnimationSet**>(AllocZeroed(sets->count * static_cast<uint32_t>(sizeof(void*))));
    if (!animationSets) {
        // Without a table the references would have no owner, as the caller drops its list in
        // either case, so they are released here and the model is left with no animations.
        for (CBaseObject* s = sets->head; s;) {
            CBaseObject* next = s->next;
            s->Release();
            s = next;
        }
        return;
    }
    for (CBaseObject* s = sets->head; s && animationCount < sets->count; s = s->next)
        animationSets[animationCount++] = static_cast<CAnimationSet*>(s);
}

// Needs the frame table and the animation sets in place. Each frame first gets a table with one
// slot per set, and only then is slot s filled from set s, so a set's index means the same in each
// frame.
void CModel::BindAnimations()
{
    for (uint32_t f = 0; f < frameCount; ++f)
        frames[f]->CreateAnimationTable(animationCount);
    for (uint32_t s = 0; s < animationCount; ++s)
        for (uint32_t f = 0; f < frameCount; ++f)
            frames[f]->BindAnimation(s, animationSets[s]);
}

// Takes over the creation reference of the frame, which the destructor gives back.
void CModel::AddFrame(CFrame* frame) { topFrames.InsertTail(frame); }

bool CModel::IsSkinned(uint32_t mesh) { return mesh >= meshCount || meshes[mesh]->IsSkinned(); }

uint32_t CModel::GetAnimationLength(uint32_t set)
{
    return set < animationCount ? animationSets[set]->GetLength() : 0;
}

int32_t CModel::FindFrame(const char* text) { return find_named(frames, frameCount, text); }
int32_t CModel::FindMesh(const char* text) { return find_named(meshes, meshCount, text); }
int32_t CModel::FindAnimation(const char* text) { return find_named(animationSets, animationCount, text); }

void CModel::SetMaterialUseRenderStates(uint8_t value, int32_t mesh, int32_t material)
{
    ForMaterials(mesh, material, [&](CMaterial* m) { m->SetUseRenderStates(value); });
}

void CModel::SetShaderMode(uint32_t mode, int32_t mesh)
{
    // An effect is asked for per mesh because the vertex group, influence count and bone count
    // differ between meshes. Skinned is tested before morph, so a mesh that reports both is
    // treated as skinned.
    ForMeshes(mesh, [&](CBaseMesh* m) {
        uint32_t flags = m->IsSkinned() ? ShaderFlags::VertexSkinned
                         : m->IsMorph() ? ShaderFlags::VertexMorph
                                        : ShaderFlags::VertexPlain;
        // Indexed by mode and joined to the vertex group: mode 3 on a skinned mesh gives
        // VertexSkinned, UvReflect and Lights4 together.
        static const uint32_t kModes[6] = {
            ShaderFlags::UvPlain | ShaderFlags::Unlit,    ShaderFlags::UvReflect | ShaderFlags::Unlit,
            ShaderFlags::UvPlain | ShaderFlags::Lights4,  ShaderFlags::UvReflect | ShaderFlags::Lights4,
            ShaderFlags::UvScreen | ShaderFlags::Lights4, ShaderFlags::UvToon | ShaderFlags::Unlit,
        };
        if (mode < 6)
            flags |= kModes[mode];
        uint32_t mask = 0;
        CShader* s = CoreShaderFx::Create(flags, m->GetInfluenceCount(), m->GetBoneCount(), &mask);
        // The mask comes from Create and belongs to this very effect, so the two are handed over
        // as a pair. The reference Create gave is dropped only after the mesh has the effect.
        m->SetShader(s, mask);
        CoreShaderFx::Release(s);
    });
}

void CModel::SetShader(CShader* s, int32_t mesh, uint32_t mask)
{
    // A null effect is ignored, so this call cannot be used to take an effect away from a mesh.
    if (!s)
        return;
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetShader(s, mask); });
}

void CModel::SetMaterialTexture(uint32_t stage, CTexture* texture, int32_t mesh, int32_t material)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetMaterialTexture(stage, texture, material); });
}

void CModel::SetMaterialTextureNoRef(uint32_t stage, CTexture* texture, int32_t mesh, int32_t material)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetMaterialTextureNoRef(stage, texture, material); });
}

void CModel::SetMaterialAlpha(float alpha, int32_t mesh, int32_t material)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetMaterialAlpha(alpha, material); });
}

void CModel::SetMaterialDiffuse(float r, float g, float b, float a, int32_t mesh, int32_t material)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetMaterialDiffuse(r, g, b, a, material); });
}

void CModel::SetMaterialParameters(const float diffuse[4], const float uv[4], uint32_t flags, int32_t mesh,
                                   int32_t material)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetMaterialParameters(diffuse, uv, flags, material); });
}

void CModel::SetVertexExtrusion(float value, int32_t mesh)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetVertexExtrusion(value); });
}

void CModel::SetSlideTextureU(float value, int32_t mesh)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetSlideTextureU(value); });
}

void CModel::SetSlideTextureV(float value, int32_t mesh)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetSlideTextureV(value); });
}

void CModel::SetAddPos(const float add[4], int32_t mesh)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetAddPos(add); });
}

void CModel::SetEditParameters(const float add[4], const float uv[4], uint32_t a, uint32_t b, int32_t mesh)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetEditParameters(add, uv, a, b); });
}

void CModel::SetSubsetMaterial(uint32_t subset, int32_t material, int32_t mesh)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetSubsetMaterial(subset, material); });
}

// The values are copied into the model's own editMatrix and the meshes get the address of that
// copy, so the caller's matrix need not outlive the call. Null is passed on to all meshes as null,
// and editMatrix then keeps its last values.
void CModel::SetEditMatrix(const CMatrix* matrix)
{
    if (matrix)
        std::memcpy(editMatrix.Get(), matrix->Get(), 64);
    for (uint32_t i = 0; i < meshCount; ++i)
        meshes[i]->SetEditMatrix(matrix ? &editMatrix : nullptr);
}

void CModel::SetMorphWeight(float value, int32_t mesh)
{
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetMorphWeight(value); });
}

// Unlike the broadcasting setters, this one pairs exactly one mesh with one other, so an index
// outside its table is an error and not a choice of all meshes. The negative tests come before the
// casts, which would turn -1 into a huge number.
bool CModel::SetMorphTarget(int32_t mesh, CModel* other, int32_t otherMesh)
{
    if (!other || mesh < 0 || static_cast<uint32_t>(mesh) >= meshCount || otherMesh < 0 ||
        static_cast<uint32_t>(otherMesh) >= other->meshCount)
        return false;
    return meshes[mesh]->SetMorphTarget(other->meshes[otherMesh]);
}

// The root has no parent frame, so the world matrix is passed in the parent's place as well. After
// Animate this must run again before drawing, to bring the new pose to the meshes; the loader uses
// the same order.
void CModel::UpdateMatrix(const CMatrix* world)
{
    if (CFrame* root = GetRootFrame())
        root->UpdateMatrix(world, world);
}

void CModel::Animate(float timeA, float timeB, uint32_t mode)
{
    if (CFrame* root = GetRootFrame())
        root->Animate(timeA, timeB, mode);
}

// Draws in table order, with the matrices left by the last UpdateMatrix. The global counter is
// only added to here, so it sums over all models drawn until it is cleared elsewhere.
uint32_t CModel::Render()
{
    uint32_t triangles = 0;
    for (uint32_t i = 0; i < meshCount; ++i)
        triangles += meshes[i]->Render();
    g_DrawnPrimitives3D += triangles;
    return triangles;
}

void CModel::SetStyle(const CStyle* style) { CStyle::Set(*style); }
void CModel::GetStyle(CStyle* style) { CStyle::Get(*style); }

void CModel::SetHideFlags(uint8_t value, uint8_t mask, int32_t mesh)
{
    // ForMeshes would read a too large index as all meshes. With 2 meshes, index 2 must not hide
    // the whole model, so it stops here.
    if (mesh >= 0 && static_cast<uint32_t>(mesh) >= meshCount)
        return;
    ForMeshes(mesh, [&](CBaseMesh* m) { m->SetHideFlags(value, mask); });
}

// There is no combined answer for several meshes: a negative index gives 0, just as a too large
// one does.
uint8_t CModel::GetHideFlags(int32_t mesh)
{
    return mesh >= 0 && static_cast<uint32_t>(mesh) < meshCount ? meshes[mesh]->GetHideFlags() : 0;
}

void CModel::SetMaterialStageState(uint32_t stage, uint32_t index, uint32_t value, int32_t mesh, int32_t material)
{
    ForMaterials(mesh, material, [&](CMaterial* m) { m->SetStageState(stage, index, value); });
}

void CModel::SetMaterialSamplerState(uint32_t stage, uint32_t index, uint32_t value, int32_t mesh, int32_t material)
{
    ForMaterials(mesh, material, [&](CMaterial* m) { m->SetSamplerState(stage, index, value); });
}

void CModel::SetMaterialBlendMode(uint32_t mode, int32_t mesh, int32_t material)
{
    ForMaterials(mesh, material, [&](CMaterial* m) { m->SetBlendMode(mode); });
}

void CModel::SetMaterialLinearFilter(uint8_t on, int32_t mesh, int32_t material)
{
    ForMaterials(mesh, material, [&](CMaterial* m) { m->SetLinearFilter(on); });
}

void CModel::SetMaterialAlphaTest(uint8_t on, int32_t mesh, int32_t material)
{
    ForMaterials(mesh, material, [&](CMaterial* m) { m->SetAlphaTest(on); });
}

void CModel::SetMaterialZEnable(uint8_t on, int32_t mesh, int32_t material)
{
    ForMaterials(mesh, material, [&](CMaterial* m) { m->SetZEnable(on); });
}

void CModel::SetMaterialZWrite(uint8_t on, int32_t mesh, int32_t material)
{
    ForMaterials(mesh, material, [&](CMaterial* m) { m->SetZWrite(on); });
}

// The tag decides which table the index refers to, and any other tag finds nothing. On false, out
// is left unwritten; on true the caller must release the object.
bool CModel::GetChild(int32_t index, const void* tag, CBaseObject** out)
{
    CBaseObject* found = nullptr;
    if (index >= 0 && tag == g_TagBaseMesh && static_cast<uint32_t>(index) < meshCount)
        found = meshes[index];
    else if (index >= 0 && tag == g_TagFrame && static_cast<uint32_t>(index) < frameCount)
        found = frames[index];
    if (!found)
        return false;
    found->AddRef();
    *out = found;
    return true;
}

bool CModel::GetChildByName(const char* text, const void* tag, CBaseObject** out)
{
    // Any tag other than mesh or frame gives -1 and so fails before GetChild. With duplicate names
    // the first entry in the table is returned.
    const int32_t index = tag == g_TagBaseMesh ? FindMesh(text) : tag == g_TagFrame ? FindFrame(text) : -1;
    return index >= 0 && GetChild(index, tag, out);
}

// ------------------------------------------------------------ CoreModelEx

namespace {

// A texture name with a drive keeps what the loader keeps of a file name.
const char* without_drive(const char* name) { return name[0] && name[1] == ':' ? MaterialTextureName(name) : name; }

// Turns the texture names kept by the materials into textures, for four stages of each material. A
// texture that cannot be made does not stop the loop or fail the model. GetChild adds a reference
// to each mesh and material, given back at the end of its round.
void load_textures(CModel* model, FormatKind kind, uint32_t key, bool fromMemory)
{
    for (uint32_t i = 0; i < model->GetMeshCount(); ++i) {
        CBaseObject* object = nullptr;
        if (!model->GetChild(static_cast<int32_t>(i), g_TagBaseMesh, &object))
            continue;
        auto* mesh = static_cast<CBaseMesh*>(object);
        for (uint32_t m = 0; m < mesh->GetMaterialCount(); ++m) {
            CMaterial* material = nullptr;
            if (!mesh->GetChild(static_cast<int32_t>(m), g_TagMaterial, &material))
                continue;
            for (uint32_t stage = 0; stage < 4; ++stage) {
                // Zeroed for each stage, so a stage for which no name is written reads as empty
                // and is skipped.
                char name[260] = {};
                material->GetTextureName(stage, name);
                if (!name[0])
                    continue;
                if (fromMemory)
                    HtmlLogPrint("　　");
                CTexture* texture = nullptr;
                {
                    // The texture manager is shared, so the pointer test and the creation happen
                    // under one hold of its lock. The lock ends with this block and is not held
                    // while the material is changed.
                    CriticalSectionGuard guard(g_TextureMgrLock);
                    texture = g_pTextureMgr ? g_pTextureMgr->CreateFromFile(fromMemory ? without_drive(name) : name,
                                                                            kind, key)
                                            : nullptr;
                }
                if (fromMemory) {
                    // The two ways of loading differ on failure: from memory a null texture is
                    // still set, while from a file the stage is left as it was.
                    material->SetTexture(stage, texture);  // a failed creation clears the stage
                } else if (texture) {
                    HtmlLogPrint("　MATERIAL [%d] [0x%08" PRIXPTR "] -> [0x%08" PRIXPTR "]", static_cast<int>(stage),
                                 address_of(material), address_of(texture));
                    HtmlLogBreak();
                    material->SetTexture(stage, texture);
                }
                if (texture) {
                    // Gives back the reference from CreateFromFile once the material has been
                    // given the texture. Release may end the texture's life and touch the manager,
                    // so it runs under the same lock.
                    CriticalSectionGuard guard(g_TextureMgrLock);
                    texture->Release();
                }
            }
            material->Release();
        }
        mesh->Release();
    }
}

// GetModel adds the reference that the caller will own, so the model survives when the loader on
// the caller's stack is destroyed and drops its own. The log lines close the bracket opened by the
// Create function and open one for the textures.
CModel* finish(CModelLoader& loader, FormatKind kind, uint32_t key, bool fromMemory)
{
    CModel* model = nullptr;
    if (!loader.GetModel(&model))
        return nullptr;
    HtmlLogPrint("} : Load Textures : {");
    HtmlLogBreak();
    load_textures(model, kind, key, fromMemory);
    HtmlLogPrint("} : ");
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return model;
}

}  // namespace

namespace CoreModelEx {

CModel* CreateFromMemory(const void* data, uint32_t size, uint16_t vsMajor, uint16_t vsMinor, FormatKind kind,
                         uint32_t colorKey)
{
    if (!g_pModelMgr)
        return nullptr;
    // The loader lives only for this call. If loading fails, its destructor releases whatever
    // model and animation sets it had built so far.
    CModelLoader loader;
    HtmlLogBlue("CoreModelEx::CreateFromMemory");
    HtmlLogPrint(" : {");
    HtmlLogBreak();
    if (!loader.LoadFromMemory(data, size, vsMajor, vsMinor, g_pModelMgr))
        return nullptr;
    return finish(loader, kind, colorKey, true);
}

CModel* CreateFromFile(const char* file, uint16_t vsMajor, uint16_t vsMinor, FormatKind kind, uint32_t colorKey)
{
    // The name is tested before anything is logged, because it goes to the log through %s.
    if (!g_pModelMgr || !file)
        return nullptr;
    CModelLoader loader;
    HtmlLogBlue("CoreModelEx::CreateFromFile");
    HtmlLogPrint(" : [ %s ] : {", file);
    HtmlLogBreak();
    if (!loader.LoadFromFile(file, vsMajor, vsMinor, g_pModelMgr))
        return nullptr;
    return finish(loader, kind, colorKey, false);
}

}  // namespace CoreModelEx
