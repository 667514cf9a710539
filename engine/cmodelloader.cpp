// The X-file model loader: the walk of the file's data objects into frames,
// meshes with their materials, animation sets and animations, and the wiring
// of the finished model.
#include "engine/cmodelloader.h"

#include "engine/cbonemesh.h"
#include "engine/cmaterial.h"
#include "engine/cmesh.h"
#include "engine/cmodel.h"
#include "platform/game3d.h"

#include "platform/anim_key.h"
#include "platform/file_layer.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// A failed query gives GUID_NULL, which equals none of the template ids tested by the callers, so
// such an object is passed over like one of unknown type.
GUID type_of(ID3DXFileData* d)
{
    GUID t{};
    if (d->GetType(&t) != S_OK)
        return GUID_NULL;
    return t;
}

// Copies the bytes because a value inside a locked file object need not lie on a float boundary,
// and reading it through a cast pointer would break the aliasing rules.
float f32_at(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

uint32_t u32_at(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// -1 marks a slot without a track. Writing it back means a second call on the same slot does
// nothing and does not release a track that may have a new owner.
void release_track(int32_t& track)
{
    if (track >= 0)
        ReleaseAnimKeyTrack(track);
    track = -1;
}

// Fresh tracks of n keys for the listed slots, the old ones released first;
// false (and none kept) when the pool is full.
bool fresh_tracks(std::initializer_list<int32_t*> slots, int32_t n)
{
    // All old tracks go back to the pool before the first new one is asked for, so replacing
    // tracks does not need room for both sets at once.
    for (int32_t* slot : slots)
        release_track(*slot);
    for (int32_t* slot : slots)
        if ((*slot = CreateAnimKeyTrack(n)) < 0) {
            // Slots not reached yet still hold -1 from the loop above and are skipped, and the
            // slot that failed is set back to -1. The caller gets either the full set or none.
            for (int32_t* s : slots)
                release_track(*s);
            return false;
        }
    return true;
}

// Key records: rotation (time, count, w, x, y, z), scale and position
// (time, count, x, y, z), matrix (time, count, 16 floats).
uint32_t record_size(uint32_t type)
{
    // Each record starts with 8 bytes of time and count, then its floats: 8 + 4 * 4 = 24, 8 + 3 *
    // 4 = 20 and 8 + 16 * 4 = 72. A size of 0 marks a type that is not read.
    switch (type) {
    case 0: return 24;
    case 1:
    case 2: return 20;
    case 4: return 72;
    default: return 0;
    }
}

}  // namespace

// Writes a terminated name, cut to fit: with capacity 64 a name of 70 characters keeps its first
// 63. The capacity must be at least 1, since capacity - 1 would wrap at 0, and the fallback must
// not be null because a string is built from it.
void XObjectName(ID3DXFileData* data, char* out, size_t capacity, const char* fallback)
{
    SIZE_T size = 0;
    std::string name;
    // The reported size includes the terminator, so only a size above 1 means a name with
    // characters. The first call asks for the size and the second fetches the text.
    if (data->GetName(nullptr, &size) == S_OK && size > 1) {
        name.assign(size, '\0');
        if (data->GetName(name.data(), &size) != S_OK)
            name.clear();
        // Cuts the string at its first zero byte, so the terminator counted in the size does not
        // become part of the name.
        name.resize(std::strlen(name.c_str()));
    }
    const std::string& text = name.empty() ? std::string(fallback) : name;
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

bool CModelLoader::ParseTransform(ID3DXFileData* data, CFrame* frame)
{
    SIZE_T size = 0;
    LPCVOID bytes = nullptr;
    if (data->Lock(&size, &bytes) != S_OK)
        return true;
    // Only a block of exactly 16 floats is taken as a matrix; anything else leaves the frame's
    // transform unchanged. Neither that nor a failed lock stops the load.
    if (size == 64) {
        float m[16];
        std::memcpy(m, bytes, 64);
        frame->SetTransform(m);
    }
    data->Unlock();
    return true;
}

bool CModelLoader::ParseAnimationSet(ID3DXFileData* data, CAnimationSet* set)
{
    char name[64];
    XObjectName(data, name, sizeof name, "");
    set->SetName(name);
    SIZE_T count = 0;
    data->GetChildren(&count);
    for (SIZE_T i = 0; i < count; ++i) {
        ID3DXFileData* child = nullptr;
        if (data->GetChild(i, &child) != S_OK)
            continue;
        // A reference points to an object defined elsewhere in the file, so only animations
        // written directly inside the set are read.
        if (!child->IsReference() && type_of(child) == TID_D3DRMAnimation) {
            auto* animation = new (std::nothrow) CAnimation();
            if (!animation) {
                HtmlLogRed("メモリの確保に失敗");
                HtmlLogBreak();
                child->Release();
                return false;
            }
            // The set takes over the animation before its keys are read, so it is owned by the set
            // however the parsing goes.
            set->AddChild(animation);
            ParseAnimation(child, animation, set);
        }
        child->Release();
    }
    return true;
}

bool CModelLoader::ParseAnimation(ID3DXFileData* data, CAnimation* a, CAnimationSet* set)
{
    // Latest key time over all key objects of this animation, in the file's own time units. It
    // stays 0 when no key is accepted.
    uint32_t longest = 0;
    SIZE_T count = 0;
    data->GetChildren(&count);
    for (SIZE_T c = 0; c < count; ++c) {
        ID3DXFileData* child = nullptr;
        if (data->GetChild(c, &child) != S_OK)
            continue;
        SIZE_T nameSize = 0;
        // A named child stands for the frame to be moved: only its name is used, as the name of
        // the animation, and it is never read as keys. If several children have names, the last
        // one stays.
        if (child->GetName(nullptr, &nameSize) == S_OK && nameSize > 1) {
            char name[260];
            XObjectName(child, name, sizeof name, "");
            a->SetName(name);
            child->Release();
            continue;
        }
        SIZE_T size = 0;
        LPCVOID locked = nullptr;
        if (type_of(child) != TID_D3DRMAnimationKey || child->Lock(&size, &locked) != S_OK) {
            child->Release();
            continue;
        }
        const auto* p = static_cast<const uint8_t*>(locked);
        // The object starts with the key type and the record count. One shorter than these 8 bytes
        // gets type 3, whose record size is 0, and is therefore refused below.
        const uint32_t type = size >= 8 ? u32_at(p) : 3;
        const uint32_t n = size >= 8 ? u32_at(p + 4) : 0;
        // The size test divides instead of multiplying, so a huge count cannot overflow: 248 bytes
        // of rotation records leave 240 / 24 = 10, so a count of 11 is refused. A non-zero record
        // size also proves that size is at least 8, so size - 8 cannot wrap. The upper limit keeps
        // the count within int32_t.
        const uint32_t each = record_size(type);
        // The count must fit the data the object holds.
        const bool fits = each && n > 0 && n <= 0x7FFFFFFF && (size - 8) / each >= n;
        const int32_t keys = static_cast<int32_t>(n);
        bool made = false;
        if (fits && (type == 0 || type == 4)) {
            // A rotation object replaces one track, a matrix object all seven. A later key object
            // therefore overrides an earlier one for the same tracks.
            made = type == 0 ? fresh_tracks({&a->rotationTrack}, keys)
                             : fresh_tracks({&a->rotationTrack, &a->scaleTracks[0], &a->scaleTracks[1],
                                             &a->scaleTracks[2], &a->positionTracks[0], &a->positionTracks[1],
                                             &a->positionTracks[2]},
                                            keys);
            if (made) {
                FreeAllocated(a->rotations);
                // One entry more than there are keys; the spare is filled after the loop with the
                // last rotation.
                a->rotations = static_cast<D3DXQUATERNION*>(AllocZeroed((n + 1) * sizeof(D3DXQUATERNION)));
                a->rotationCount = a->rotations ? n : 0;
                if (!a->rotations)
                    made = false;
            }
        } else if (fits && (type == 1 || type == 2)) {
            int32_t* t = type == 1 ? a->scaleTracks : a->positionTracks;
            made = fresh_tracks({&t[0], &t[1], &t[2]}, keys);
        }
        for (uint32_t i = 0; made && i < n; ++i) {
            // Records follow the 8-byte header without gaps, so rotation record 2 starts at 8 + 2
            // * 24 = 56. Within a record the time is at 0 and the values begin at 8.
            const uint8_t* r = p + 8 + static_cast<size_t>(i) * each;
            const uint32_t time = u32_at(r);
            const auto t = static_cast<float>(time);
            longest = std::max(longest, time);
            if (type == 0) {
                // The track stores the key's index and not an angle; the quaternion itself lies in
                // rotations at that index.
                SetAnimKey(a->rotationTrack, i, t, static_cast<float>(i), 0, 0);
                // The file gives w, x, y, z while D3DXQUATERNION takes x, y, z, w. Negating x, y
                // and z makes the conjugate, which is the opposite turn for a unit quaternion: w
                // 0.8, y 0.6 in the file becomes y -0.6, w 0.8.
                a->rotations[i] = D3DXQUATERNION(-f32_at(r + 12), -f32_at(r + 16), -f32_at(r + 20), f32_at(r + 8));
            } else if (type == 1 || type == 2) {
                int32_t* tracks = type == 1 ? a->scaleTracks : a->positionTracks;
                for (int k = 0; k < 3; ++k)
                    SetAnimKey(tracks[k], i, t, f32_at(r + 8 + 4 * k), 0, 0);
            } else {
                // A matrix key is split into rotation, scale and position, so that it feeds the
                // same tracks as the separate key types.
                CMatrix m;
                std::memcpy(m.Get(), r + 8, 64);
                float position[3], inverseScale[3];
                CMatrix rotation;
                m.Decompose(position, inverseScale, rotation);
                D3DXMATRIX rm(rotation.Get());
                // D3DX derives this quaternion from the matrix in its own convention, so the sign
                // change made for type 0 records is not applied here.
                D3DXQuaternionRotationMatrix(&a->rotations[i], &rm);
                SetAnimKey(a->rotationTrack, i, t, static_cast<float>(i), 0, 0);
                // An inverse scale of 0.5 is stored as 2.0, while 0 is stored as 0 to avoid
                // dividing by it.
                for (int k = 0; k < 3; ++k) {
                    // The decomposition gives the reciprocal of the scale.
                    SetAnimKey(a->scaleTracks[k], i, t, inverseScale[k] != 0.0f ? 1.0f / inverseScale[k] : 0.0f,
                               0, 0);
                    SetAnimKey(a->positionTracks[k], i, t, position[k], 0, 0);
                }
            }
        }
        // Repeats the last rotation in the spare entry, so an index one past the last key still
        // finds a valid value. A made track implies n is at least 1, so n - 1 stays in range.
        if (made && (type == 0 || type == 4))
            a->rotations[n] = a->rotations[n - 1];
        child->Unlock();
        child->Release();
    }
    set->SetLength(longest);
    return true;
}

// ------------------------------------------------------ the model's tree

const char* MaterialTextureName(const char* file)
{
    // Both "C:\a\b.bmp" and "C:b.bmp" give "b.bmp". Only the backslash counts as a separator, so
    // "a/b.bmp" stays whole. The result points into the argument and lives no longer than it does.
    if (const char* slash = std::strrchr(file, '\\'))
        return slash + 1;
    if (file[0] && file[1] == ':')
        return file + 2;
    return file;
}

// Drops only the loader's own reference to the model; one handed out by GetModel stays alive
// through the reference added there.
CModelLoader::~CModelLoader()
{
    if (model)
        model->Release();
    model = nullptr;
    // Sets still listed never reached a model: they are the loader's.
    for (CBaseObject* s = animationSets.head; s;) {
        CBaseObject* next = s->next;
        s->Release();
        s = next;
    }
    animationSets.head = animationSets.tail = nullptr;
    animationSets.count = 0;
}

// Sorts the top-level objects: frames go to the model, loose meshes to the root frame, and
// animation sets wait in the loader's list until the frame tables exist. An object that cannot be
// read or allocated is skipped, and the rest of the file is still loaded.
bool CModelLoader::ParseTop(ID3DXFileEnumObject* top)
{
    SIZE_T count = 0;
    if (top->GetChildren(&count) != S_OK)
        return true;
    bool haveFrame = false;
    for (SIZE_T i = 0; i < count; ++i) {
        ID3DXFileData* child = nullptr;
        if (top->GetChild(i, &child) != S_OK || !child)
            continue;
        GUID type{};
        if (child->GetType(&type) != S_OK) {
            child->Release();
            continue;
        }
        if (type == TID_D3DRMFrame) {
            auto* frame = new (std::nothrow) CFrame();
            if (!frame) {
                HtmlLogRed("メモリの確保に失敗");
                HtmlLogBreak();
            } else {
                ++frameCount;
                ParseFrame(child, frame);
                model->AddFrame(frame);
                haveFrame = true;
            }
        } else if (type == TID_D3DRMMesh) {
            // A loose mesh needs a frame to hang on, so one is made if none came before it. In a
            // file with nothing but two loose meshes, the first creates FRAME_ROOT and takes its
            // place, and the second is refused by SetMesh.
            if (!haveFrame) {
                auto* root = new (std::nothrow) CFrame();
                if (!root) {
                    HtmlLogRed("メモリの確保に失敗");
                    HtmlLogBreak();
                    child->Release();
                    continue;
                }
                root->SetName("FRAME_ROOT");
                ++frameCount;
                model->AddFrame(root);
                haveFrame = true;
            }
            ++meshCount;
            ParseMesh(child, model->GetRootFrame());
        } else if (type == TID_D3DRMAnimationSet) {
            auto* set = new (std::nothrow) CAnimationSet();
            if (!set) {
                HtmlLogRed("メモリの確保に失敗");
                HtmlLogBreak();
            } else {
                // Listed before it is parsed, so the set has an owner even if its parsing stops
                // half way.
                animationSets.InsertTail(set);
                ParseAnimationSet(child, set);
            }
        }
        child->Release();
    }
    return true;
}

// Calls itself for nested frames, so the frame tree mirrors the nesting in the file. A subframe is
// filled completely before it is attached to its parent, and one that cannot be allocated costs
// only its own branch.
bool CModelLoader::ParseFrame(ID3DXFileData* data, CFrame* frame)
{
    char name[64];
    XObjectName(data, name, sizeof name, "NO_NAME");
    frame->SetName(name);
    SIZE_T count = 0;
    data->GetChildren(&count);
    for (SIZE_T i = 0; i < count; ++i) {
        ID3DXFileData* child = nullptr;
        if (data->GetChild(i, &child) != S_OK || !child)
            continue;
        // A reference names a frame or mesh defined elsewhere. Following it would load the same
        // object a second time under another parent.
        if (child->IsReference()) {
            child->Release();
            continue;
        }
        const GUID type = type_of(child);
        if (type == TID_D3DRMFrameTransformMatrix) {
            ParseTransform(child, frame);
        } else if (type == TID_D3DRMFrame) {
            auto* sub = new (std::nothrow) CFrame();
            if (!sub) {
                HtmlLogRed("メモリの確保に失敗");
                HtmlLogBreak();
            } else {
                ++frameCount;
                ParseFrame(child, sub);
                frame->AddChild(sub);
            }
        } else if (type == TID_D3DRMMesh) {
            // Counts the meshes met, including those ParseMesh then drops, so the total can exceed
            // what the tree holds.
            ++meshCount;
            ParseMesh(child, frame);
        }
        child->Release();
    }
    return true;
}

// Loads one mesh with its materials and hangs it on the frame. Each failure is logged and leaves
// the frame without this mesh, but the result is true in all cases, so the rest of the model goes
// on loading.
bool CModelLoader::ParseMesh(ID3DXFileData* data, CFrame* parent)
{
    char name[64];
    XObjectName(data, name, sizeof name, "NO_NAME");
    HtmlLogBlue("<--- メッシュのロード [ %s ]", name);
    HtmlLogBreak();
    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* effects = nullptr;
    ID3DXSkinInfo* skin = nullptr;
    ID3DXMesh* loaded = nullptr;
    DWORD materialCount = 0;
    // This D3DX mesh is only a source for the engine's own buffers and is released at the end, so
    // it is kept in system memory, where the CPU can read it.
    const HRESULT hr = D3DXLoadSkinMeshFromXof(data, D3DXMESH_SYSTEMMEM, g_pDevice, &adjacency, &materials, &effects,
                                               &materialCount, &skin, &loaded);
    if (FAILED(hr) || !loaded) {
        HtmlLogRed("メッシュのロードに失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
    } else {
        CBaseMesh* mesh = nullptr;
        // Skin data without bones counts as no skin, so such a mesh becomes a plain CMesh. Above
        // 48 bones no mesh is made at all.
        const DWORD bones = skin ? skin->GetNumBones() : 0;
        if (bones > 48) {
            HtmlLogRed("１つのメッシュに使えるボーン数は %d までです", 48);
            HtmlLogBreak();
        } else if (bones > 0) {
            mesh = new (std::nothrow) CBoneMesh(vsMajor, vsMinor);
        } else {
            mesh = new (std::nothrow) CMesh(vsMajor, vsMinor);
        }
        // The bone test keeps a mesh refused for too many bones from being reported as out of
        // memory too.
        if (!mesh && bones <= 48) {
            HtmlLogRed("メモリの確保に失敗");
            HtmlLogBreak();
        }
        if (mesh) {
            mesh->SetName(name);
            const DWORD* adj = adjacency ? static_cast<const DWORD*>(adjacency->GetBufferPointer()) : nullptr;
            // Materials come first, and Create is not tried if they fail. On success the frame
            // keeps the creation reference, so Release is called only on the two failing branches.
            if (!CreateMaterials(mesh, materialCount, materials) || !mesh->Create(loaded, skin, adj)) {
                mesh->Release();
            } else if (!parent->SetMesh(mesh)) {
                // One mesh per frame: a second one is not kept.
                HtmlLogRed("フレーム [ %s ] のメッシュは１つまでです", parent->name);
                HtmlLogBreak();
                mesh->Release();
            } else {
                HtmlLogGreen("Complete --->");
                HtmlLogBreak();
            }
        }
    }
    // Reached on all paths, including a failed load. D3DX may leave any of these null, for example
    // the skin of an unskinned mesh.
    for (ID3DXBuffer* b : {adjacency, materials, effects})
        if (b)
            b->Release();
    if (skin)
        skin->Release();
    if (loaded)
        loaded->Release();
    return true;
}

bool CModelLoader::CreateMaterials(CBaseMesh* mesh, uint32_t count, ID3DXBuffer* buffer)
{
    // A mesh without materials is valid and simply gets no material children.
    if (count == 0)
        return true;
    // Makes sure the buffer really holds count records before they are indexed: the division
    // rounds down, so a last partial record does not count.
    if (!buffer || buffer->GetBufferSize() / sizeof(D3DXMATERIAL) < count)
        return false;
    const auto* records = static_cast<const D3DXMATERIAL*>(buffer->GetBufferPointer());
    for (uint32_t i = 0; i < count; ++i) {
        auto* material = new (std::nothrow) CMaterial();
        if (!material) {
            HtmlLogRed("メモリの確保に失敗");
            HtmlLogBreak();
            return false;
        }
        D3DMATERIAL9 copy = records[i].MatD3D;
        if (records[i].pTextureFilename && records[i].pTextureFilename[0]) {
            material->SetTextureName(0, MaterialTextureName(records[i].pTextureFilename));
            // A textured material gets a white diffuse colour so that multiplying by it leaves the
            // texture's colours unchanged. Alpha is kept: (0.8, 0.8, 0.8, 0.5) becomes (1, 1, 1,
            // 0.5).
            copy.Diffuse.r = copy.Diffuse.g = copy.Diffuse.b = 1.0f;
        }
        material->SetMaterial(&copy);
        // The mesh takes over the material's creation reference, so when ParseMesh drops a mesh
        // its materials go too. They are added in file order.
        mesh->AddChild(material);
    }
    return true;
}

// May replace the caller's mesh: on success with new normals the old one is released and the
// pointer refers to the clone, so copies of the old pointer must not be used. On failure the
// pointer and its reference are unchanged.
bool CModelLoader::AddNormals(ID3DXMesh** mesh)
{
    if ((*mesh)->GetFVF() & D3DFVF_NORMAL)
        return true;
    ID3DXMesh* clone = nullptr;
    const HRESULT hr = (*mesh)->CloneMeshFVF((*mesh)->GetOptions(), (*mesh)->GetFVF() | D3DFVF_NORMAL, g_pDevice,
                                             &clone);
    if (FAILED(hr) || !clone) {
        HtmlLogRed("メッシュのコンバートに失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    (*mesh)->Release();
    *mesh = clone;
    D3DXComputeNormals(clone, nullptr);
    return true;
}

// Needs the frame and mesh tables built. The cast reads each CFrame pointer in the table as a
// CBaseFrame pointer without adjustment, so the CBaseFrame part must stay at the very start of
// CFrame.
void CModelLoader::LinkBones()
{
    CBaseMesh** meshes = model->GetMeshTable();
    for (uint32_t i = 0; i < model->GetMeshCount(); ++i)
        meshes[i]->LinkBones(reinterpret_cast<CBaseFrame**>(model->frames), static_cast<int32_t>(model->GetFrameCount()));
}

bool CModelLoader::LoadFromMemory(const void* data, uint32_t size, uint16_t major, uint16_t minor,
                                  CModelMgr* manager)
{
    vsMajor = major;
    vsMinor = minor;
    ID3DXFile* file = nullptr;
    if (D3DXFileCreate(&file) != S_OK || !file) {
        HtmlLogRed("Xファイルインスタンスの作成に失敗");
        HtmlLogBreak();
        return false;
    }
    // The parser can only read object types whose templates are registered, so both sets must go
    // in before the enumeration object is created. The second set adds the skinning types.
    HRESULT hr = file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
    if (FAILED(hr)) {
        HtmlLogRed("D3DRMテンプレートの登録に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        file->Release();
        return false;
    }
    hr = file->RegisterTemplates(XSKINEXP_TEMPLATES, XSKINEXP_TEMPLATE_BYTES);
    if (FAILED(hr)) {
        HtmlLogRed("D3D8テンプレートの登録に失敗 [ %s ]", Game3D::GetErrorText(hr));
        HtmlLogBreak();
        file->Release();
        return false;
    }
    // Holds a pointer to the caller's data, so the block must stay valid until this function
    // returns; the file objects are released before that.
    D3DXF_FILELOADMEMORY memory{data, size};
    ID3DXFileEnumObject* top = nullptr;
    hr = file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, &top);
    if (FAILED(hr) || !top) {
        HtmlLogRed("列挙オブジェクトの作成に失敗 / ファイルがないか無効な可能性があります [ %s ]",
                   Game3D::GetErrorText(hr));
        HtmlLogBreak();
        file->Release();
        return false;
    }
    // An earlier model is given up only now, once the new data has opened, so a failure above
    // leaves it in place.
    if (model)
        model->Release();
    model = new (std::nothrow) CModel(manager);
    if (!model) {
        HtmlLogRed("メモリの確保に失敗");
        HtmlLogBreak();
        top->Release();
        file->Release();
        return false;
    }
    frameCount = meshCount = 0;
    ParseTop(top);
    // Tables are built only after the whole file is parsed, when the tree no longer changes. A
    // file without frames or meshes gives an empty model and still counts as success.
    if (CFrame* root = model->GetRootFrame()) {
        root->Dump();
        model->BuildFrameTable(frameCount);
        model->BuildMeshTable(meshCount);
    }
    model->SetAnimationSets(&animationSets);
    animationSets.head = animationSets.tail = nullptr;  // the model holds them now
    animationSets.count = 0;
    // The order matters: binding uses both the frame table and the sets, bone linking uses the
    // frame table, and the pose at time 0 must be set before UpdateMatrix carries it through the
    // tree with an identity world matrix.
    if (model->GetRootFrame()) {
        model->BindAnimations();
        LinkBones();
        model->Animate(0.0f, 0.0f, 1);
        CMatrix identity;
        identity.Identity();
        model->UpdateMatrix(&identity);
    }
    top->Release();
    file->Release();
    return true;
}

bool CModelLoader::LoadFromFile(const char* name, uint16_t major, uint16_t minor, CModelMgr* manager)
{
    FileObject* file = OpenFileObject(name);
    if (!file) {
        HtmlLogPrint("} : ");
        HtmlLogRed("ファイルが読み込めませんでした");
        HtmlLogBreak();
        return false;
    }
    const uint32_t size = file->size;
    void* block = AllocZeroed(size);
    // The number of bytes actually read is passed on as the size, so a short read does not let the
    // parser run into the unread rest of the block.
    const uint32_t read = block ? ReadFileObject(file, size, block) : 0;
    CloseFileObject(file);
    if (!block) {
        HtmlLogRed("メモリの確保に失敗");
        HtmlLogBreak();
        return false;
    }
    const bool loaded = LoadFromMemory(block, read, major, minor, manager);
    // The block can go at once, because LoadFromMemory has released the file objects that pointed
    // into it.
    FreeAllocated(block);
    if (loaded && model) {
        char path[MAX_PATH] = {};
        // A model loaded from a file is named by its resolved path; if the path cannot be
        // resolved, the name is left alone and the load still succeeds.
        if (ResolveFilePath(path, name))
            model->SetName(path);
    }
    return loaded;
}

// Adds a reference for the caller, who must release it; the loader keeps its own until it is
// destroyed or loads again. Without a model, out is not written.
bool CModelLoader::GetModel(CModel** out)
{
    if (!model)
        return false;
    model->AddRef();
    *out = model;
    return true;
}
