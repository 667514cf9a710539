// CModelLoader: reads one X file (text or binary, from a file or memory)
// into a CModel: frames with their transforms, a mesh under each frame that
// carries one with its materials, and the animation sets with their key
// tracks; then wires the model's tables, animations and bones.
#pragma once

#include "engine/cbaselist.h"
#include "engine/cbaseobject.h"
#include "engine/cframe.h"

#include <d3dx9mesh.h>
#include <d3dx9xof.h>

#include <cstdint>

class CBaseMesh;
class CModel;
class CModelMgr;

class CModelLoader : public CBaseObject {
public:
    CModelLoader() = default;
    // Gives back the loader's model reference; the listed sets belong to
    // the model by then.
    ~CModelLoader() override;

    // Every top-level Frame, Mesh (under the first frame; a "FRAME_ROOT"
    // is made when none came before) and AnimationSet. Always true.
    virtual bool ParseTop(ID3DXFileEnumObject* top);
    // Name ("NO_NAME" when none), transform, child frames and meshes.
    virtual bool ParseFrame(ID3DXFileData* data, CFrame* frame);
    // A FrameTransformMatrix of 64 bytes becomes the frame's transform;
    // data of another size leaves the frame as it was. Always true.
    virtual bool ParseTransform(ID3DXFileData* data, CFrame* frame);
    // The set's name (cut to 63 bytes) and one CAnimation per Animation
    // child; false when an animation cannot be allocated.
    virtual bool ParseAnimationSet(ID3DXFileData* data, CAnimationSet* set);
    // The frame reference names the animation (cut to 259 bytes); each
    // AnimationKey becomes key tracks: rotation (0), scale (1), position (2)
    // or all three from matrices (4); other types are skipped. A key object
    // whose count is 0 or does not fit its data makes no track; a second one
    // of a kind replaces (and releases) the first. The set's length becomes
    // this animation's largest key time. Always true.
    virtual bool ParseAnimation(ID3DXFileData* data, CAnimation* animation, CAnimationSet* set);
    // Loads the mesh with its materials and skin and hangs it under the
    // parent; a mesh that fails to load or build, has more than 48 bones,
    // or meets a frame that already has one is released. Always true.
    virtual bool ParseMesh(ID3DXFileData* data, CFrame* parent);
    // One CMaterial per D3DXMATERIAL record, hung under the mesh; a
    // texture file name keeps what follows its last backslash (or its
    // drive) and makes the diffuse colour white. False when a material
    // cannot be allocated.
    virtual bool CreateMaterials(CBaseMesh* mesh, uint32_t count, ID3DXBuffer* buffer);
    // Gives the mesh a normal in its vertex format (computed) when it has none.
    virtual bool AddNormals(ID3DXMesh** mesh);
    virtual void LinkBones();
    virtual bool LoadFromFile(const char* file, uint16_t vsMajor, uint16_t vsMinor, CModelMgr* manager);
    virtual bool LoadFromMemory(const void* data, uint32_t size, uint16_t vsMajor, uint16_t vsMinor,
                                CModelMgr* manager);
    // The model with one added reference; false when there is none.
    virtual bool GetModel(CModel** out);

    uint16_t vsMajor = 0;
    uint16_t vsMinor = 0;
    CModel* model = nullptr;
    CBaseList animationSets;
    uint32_t frameCount = 0;
    uint32_t meshCount = 0;
};

// The name a material keeps of a texture file name: what follows the last
// backslash; without one, what follows a drive ("C:tex.png" gives
// "tex.png"); otherwise the whole name.
const char* MaterialTextureName(const char* file);

// The data object's name into `out` (capacity bytes, cut to fit), or
// `fallback` when it has none.
void XObjectName(ID3DXFileData* data, char* out, size_t capacity, const char* fallback);
