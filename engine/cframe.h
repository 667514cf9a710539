// Frames and animation of models: CBaseFrame (the matrices every node of a
// model's tree keeps, and the four walks), CFrame (a frame: its mesh, child
// frames and one animation per animation set), CAnimation (one frame's key
// tracks) and CAnimationSet (the animations of one set, and its length).
// Also the four type tags whose addresses name kinds of child objects, and
// the depth counter of the model dump.
#pragma once

#include "engine/cbaselist.h"
#include "engine/cbaseobject.h"
#include "engine/cmatrix.h"

#include <d3dx9math.h>

#include <cstdint>

class CBaseMesh;

// The type tags: compared by address, never by text.
extern char g_TagAnimasionSet[32];  // "LibModel::AnimasionSet"
extern char g_TagBaseMesh[32];      // "LibModel::CBaseMesh"
extern char g_TagFrame[32];         // "LibModel::CFrame"
extern char g_TagMaterial[32];      // "LibModel::CMaterial"

extern int32_t g_ModelDumpDepth;

class CBaseFrame : public CBaseObject {
public:
    CBaseFrame();

    virtual CMatrix* GetWorldMatrix() { return &worldMatrix; }
    virtual void UpdateMatrix(const CMatrix* parent, const CMatrix* model) = 0;
    virtual void Animate(float timeA, float timeB, uint32_t mode) = 0;
    virtual uint32_t Render() = 0;
    virtual int32_t Dump() = 0;

    CMatrix baseMatrix;
    float basePosition[3] = {0, 0, 0};
    float baseInverseScale[3] = {1, 1, 1};
    CMatrix baseRotation;
    CMatrix localMatrix;
    CMatrix worldMatrix;
};

class CAnimation : public CBaseObject {
public:
    CAnimation() = default;
    ~CAnimation() override;

    // The frame's transform at `time`: scale, then rotation, the position in
    // the fourth row; a kind of track the animation lacks comes from the
    // defaults.
    void GetMatrix(CMatrix& out, uint32_t mode, float time, const float defaultPosition[3],
                   const float defaultScale[3], const CMatrix& defaultRotation) const;
    void GetComponents(float position[3], float scale[3], D3DXQUATERNION& rotation, float time, uint32_t mode,
                       const float defaultPosition[3], const float defaultScale[3],
                       const CMatrix& defaultRotation) const;

    int32_t positionTracks[3] = {-1, -1, -1};
    int32_t scaleTracks[3] = {-1, -1, -1};
    int32_t rotationTrack = -1;
    D3DXQUATERNION* rotations = nullptr;  // one per rotation key, plus a copy of the last
    uint32_t rotationCount = 0;           // rotation keys (the table holds one more)

private:
    D3DXQUATERNION Rotation(float time, uint32_t mode) const;
};

class CAnimationSet : public CBaseObject {
public:
    virtual void SetLength(uint32_t length) { this->length = length; }
    virtual uint32_t GetLength() { return length; }

    uint32_t length = 0;
};

class CFrame : public CBaseFrame {
public:
    CFrame() = default;
    ~CFrame() override;

    void UpdateMatrix(const CMatrix* parent, const CMatrix* model) override;
    void Animate(float timeA, float timeB, uint32_t mode) override;
    uint32_t Render() override;
    int32_t Dump() override;

    virtual void CollectFrames(CFrame** table, uint32_t* count);
    virtual void CollectMeshes(CBaseMesh** table, uint32_t* count);
    virtual bool GetChild(int32_t index, const void* tag, CAnimation** out);
    virtual bool GetChildByName(const char* name, const void* tag, CAnimation** out);
    virtual int32_t FindAnimation(const char* name);
    virtual void SetAnimation(uint32_t a, uint32_t b, float weight);
    virtual void AddChild(CFrame* child);
    // Takes the caller's reference; a frame that has a mesh keeps it and
    // answers false (the caller still holds the one it offered).
    virtual bool SetMesh(CBaseMesh* mesh);
    virtual void SetTransform(const float matrix[16]);
    virtual void CreateAnimationTable(uint32_t count);
    virtual void BindAnimation(uint32_t index, CAnimationSet* set);

    CBaseMesh* mesh = nullptr;
    uint32_t animationCount = 0;
    CAnimation** animations = nullptr;
    CBaseList children;
    uint32_t animationA = 0;
    uint32_t animationB = 0;
    float blendWeight = 0.0f;

private:
    // Entry `set` of the table; null when the set does not move this frame
    // or lies past the table.
    CAnimation* AnimationOf(uint32_t set) const;
};
