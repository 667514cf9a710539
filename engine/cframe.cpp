// Frames and animation: the frame tree's walks (world matrices, animation,
// drawing, the log dump), key-track evaluation of one frame's transform and
// the blend of two animation sets.
#include "engine/cframe.h"

#include "engine/cbasemesh.h"
#include "platform/anim_key.h"
#include "platform/file_layer.h"
#include "platform/log.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

// GetChild compares this array's address with the tag it is given, so a caller must pass this very
// array; an equal string stored elsewhere is refused.
char g_TagAnimasionSet[32] = "LibModel::AnimasionSet";
char g_TagBaseMesh[32] = "LibModel::CBaseMesh";
char g_TagFrame[32] = "LibModel::CFrame";
char g_TagMaterial[32] = "LibModel::CMaterial";

// Shared by the nested Dump calls as their indentation level. Each raise is paired with a
// lowering, which brings it back to its starting value after a walk.
int32_t g_ModelDumpDepth = 0;

namespace {

// Both types keep sixteen floats in the same order, so the 64 bytes go straight across.
CMatrix from_d3dx(const D3DXMATRIX& m)
{
    CMatrix out;
    std::memcpy(out.Get(), &m.m[0][0], 64);
    return out;
}

D3DXMATRIX to_d3dx(const CMatrix& m) { return D3DXMATRIX(m.Get()); }

// Writes the translation row. Callers do this after multiplying scale by rotation, so the position
// itself is neither scaled nor turned.
void set_row4(CMatrix& m, const float p[3])
{
    m.At(3, 0) = p[0];
    m.At(3, 1) = p[1];
    m.At(3, 2) = p[2];
}

}  // namespace

CBaseFrame::CBaseFrame()
{
    baseMatrix.Identity();
    // The decomposed parts have to agree with baseMatrix, because Animate takes its defaults from
    // them.
    baseMatrix.Decompose(basePosition, baseInverseScale, baseRotation);
    localMatrix.Identity();
    worldMatrix.Identity();
}

// ------------------------------------------------------------- CAnimation

CAnimation::~CAnimation()
{
    // A track number of -1 means no track. The other tests skip numbers past the global table, a
    // table that is already gone and tracks no longer in use.
    for (int32_t track : {positionTracks[0], positionTracks[1], positionTracks[2], scaleTracks[0], scaleTracks[1],
                          scaleTracks[2], rotationTrack})
        if (track >= 0 && static_cast<uint32_t>(track) < g_AnimKeyTrackCount && g_AnimKeyTracks &&
            g_AnimKeyTracks[track].inUse)
            ReleaseAnimKeyTrack(track);
    FreeAllocated(rotations);
}

D3DXQUATERNION CAnimation::Rotation(float time, uint32_t mode) const
{
    // The track's value is a key number. The curved modes can swing past
    // the keys, so it is held within them: the blend never reads past the
    // table's extra last entry.
    float k = GetAnimKeyValue(rotationTrack, static_cast<int32_t>(mode), time, 0.0f);
    const float last = rotationCount ? static_cast<float>(rotationCount - 1) : 0.0f;
    // Written as a negated comparison so that a NaN, which fails every ordering test, also becomes
    // 0 before the cast to an index.
    if (!(k >= 0.0f))
        k = 0.0f;
    if (k > last)
        k = last;
    const auto i = static_cast<uint32_t>(k);
    D3DXQUATERNION q;
    // The whole part of k picks the key and the fraction is the blend weight: k = 2.25 goes a
    // quarter of the way from rotations[2] to rotations[3].
    D3DXQuaternionSlerp(&q, &rotations[i], &rotations[i + 1], k - static_cast<float>(i));
    return q;
}

// Position and scale come from GetComponents, whose quaternion is ignored here. Without rotation
// keys the default matrix is used directly, which spares it the trip through a quaternion.
void CAnimation::GetMatrix(CMatrix& out, uint32_t mode, float time, const float defaultPosition[3],
                           const float defaultScale[3], const CMatrix& defaultRotation) const
{
    float position[3], scale[3];
    D3DXQUATERNION unused;
    GetComponents(position, scale, unused, time, mode, defaultPosition, defaultScale, defaultRotation);
    out.Identity();
    out.Scaling(scale[0], scale[1], scale[2]);
    CMatrix r = defaultRotation;
    if (rotations) {
        const D3DXQUATERNION q = Rotation(time, mode);
        D3DXMATRIX m;
        D3DXMatrixRotationQuaternion(&m, &q);
        r = from_d3dx(m);
    }
    out = out.Multiply(r);
    set_row4(out, position);
}

void CAnimation::GetComponents(float position[3], float scale[3], D3DXQUATERNION& rotation, float time,
                               uint32_t mode, const float defaultPosition[3], const float defaultScale[3],
                               const CMatrix& defaultRotation) const
{
    const auto m = static_cast<int32_t>(mode);
    // A kind of track counts only when all three axes have one. With position tracks 4, 5 and -1,
    // x and y also come from the default position.
    const bool scaled = scaleTracks[0] >= 0 && scaleTracks[1] >= 0 && scaleTracks[2] >= 0;
    const bool placed = positionTracks[0] >= 0 && positionTracks[1] >= 0 && positionTracks[2] >= 0;
    for (int c = 0; c < 3; ++c) {
        scale[c] = scaled ? GetAnimKeyValue(scaleTracks[c], m, time, 1.0f) : defaultScale[c];
        position[c] = placed ? GetAnimKeyValue(positionTracks[c], m, time, 0.0f) : defaultPosition[c];
    }
    if (rotations) {
        rotation = Rotation(time, mode);
    } else {
        // The default has to become a quaternion too, so that Animate can slerp between a set with
        // rotation keys and one without.
        const D3DXMATRIX r = to_d3dx(defaultRotation);
        D3DXQuaternionRotationMatrix(&rotation, &r);
    }
}

// ----------------------------------------------------------------- CFrame

CFrame::~CFrame()
{
    for (uint32_t i = 0; i < animationCount; ++i)
        if (animations[i]) {
            // Gives back the reference BindAnimation took for this entry.
            animations[i]->Release();
            animations[i] = nullptr;
        }
    FreeAllocated(animations);
    for (CBaseObject* c = children.head; c;) {
        // The link is read first because Release may destroy the child that holds it.
        CBaseObject* next = c->next;
        c->Release();
        c = next;
    }
    if (mesh)
        mesh->Release();
}

CAnimation* CFrame::AnimationOf(uint32_t set) const
{
    return set < animationCount ? animations[set] : nullptr;
}

void CFrame::Animate(float timeA, float timeB, uint32_t mode)
{
    // The walk ends at a frame without a table: its local matrix stays as it was, and its children
    // and mesh are not visited.
    if (!animations)
        return;
    // A frame animated without scale keys keeps the scale of its file
    // transform: the reciprocal of the decomposition's inverse scale.
    float scale[3];
    // An inverse scale of 0.5 gives back 2; a zero gives 0 rather than a division by zero.
    for (int c = 0; c < 3; ++c)
        scale[c] = baseInverseScale[c] != 0.0f ? 1.0f / baseInverseScale[c] : 0.0f;
    const float w = blendWeight;
    CAnimation* a = AnimationOf(animationA);
    CAnimation* b = AnimationOf(animationB);
    // The base transform stands in when the set that has full weight does not move this frame, or
    // when neither does. Ruling this out first guarantees that the branches below have a non-null
    // animation to call. Between the extremes a lone animation applies in full: with w = 0.3 and
    // no b, a is used unweakened.
    if ((w <= 0.0f && !a) || (w >= 1.0f && !b) || (!a && !b)) {
        localMatrix = baseMatrix;
    } else if (!b) {
        a->GetMatrix(localMatrix, mode, timeA, basePosition, scale, baseRotation);
    } else if (!a) {
        b->GetMatrix(localMatrix, mode, timeB, basePosition, scale, baseRotation);
    } else if (w <= 0.0f) {
        a->GetMatrix(localMatrix, mode, timeA, basePosition, scale, baseRotation);
    } else if (w >= 1.0f) {
        b->GetMatrix(localMatrix, mode, timeB, basePosition, scale, baseRotation);
    } else {
        // Blending the parts rather than the finished matrices keeps the rotation a true rotation.
        // Scales of 1 and 3 at w = 0.25 give 1.5.
        float pa[3], sa[3], pb[3], sb[3];
        D3DXQUATERNION qa, qb, q;
        a->GetComponents(pa, sa, qa, timeA, mode, basePosition, scale, baseRotation);
        b->GetComponents(pb, sb, qb, timeB, mode, basePosition, scale, baseRotation);
        float s[3], p[3];
        for (int c = 0; c < 3; ++c) {
            s[c] = sa[c] + (sb[c] - sa[c]) * w;
            p[c] = pa[c] + (pb[c] - pa[c]) * w;
        }
        localMatrix.Identity();
        localMatrix.Scaling(s[0], s[1], s[2]);
        D3DXQuaternionSlerp(&q, &qa, &qb, w);
        D3DXMATRIX r;
        D3DXMatrixRotationQuaternion(&r, &q);
        localMatrix = localMatrix.Multiply(from_d3dx(r));
        set_row4(localMatrix, p);
    }
    // Only local matrices of frames change in this walk, so UpdateMatrix has to run afterwards
    // before the world matrices follow.
    for (CBaseObject* c = children.head; c; c = c->next)
        static_cast<CFrame*>(c)->Animate(timeA, timeB, mode);
    if (mesh)
        mesh->Animate(timeA, timeB, mode);
}

// With row vectors the local transform applies first and the parent's second. The world matrix
// must be finished before the children run, since they receive its address as their parent. The
// parent is dereferenced unchecked, so even the root needs one; model is merely handed on.
void CFrame::UpdateMatrix(const CMatrix* parent, const CMatrix* model)
{
    worldMatrix = localMatrix.Multiply(*parent);
    for (CBaseObject* c = children.head; c; c = c->next)
        static_cast<CFrame*>(c)->UpdateMatrix(&worldMatrix, model);
    if (mesh)
        mesh->UpdateMatrix(&worldMatrix, model);
}

// Draws the child frames before the frame's own mesh and returns the sum of what the meshes of the
// whole subtree report.
uint32_t CFrame::Render()
{
    uint32_t triangles = 0;
    for (CBaseObject* c = children.head; c; c = c->next)
        triangles += static_cast<CFrame*>(c)->Render();
    if (mesh)
        triangles += mesh->Render();
    return triangles;
}

int32_t CFrame::Dump()
{
    for (int32_t i = 0; i < g_ModelDumpDepth; ++i)
        HtmlLogPrint("　");
    HtmlLogPrint("[ %s ]", name);
    HtmlLogBreak();
    if (mesh) {
        // The mesh and the child frames are logged one level deeper than this frame's name;
        // lowering the depth after each call keeps siblings aligned.
        ++g_ModelDumpDepth;
        mesh->Dump();
        --g_ModelDumpDepth;
    }
    for (CBaseObject* c = children.head; c; c = c->next) {
        ++g_ModelDumpDepth;
        static_cast<CFrame*>(c)->Dump();
        --g_ModelDumpDepth;
    }
    return g_ModelDumpDepth;
}

// Stores the frame ahead of its children, so a parent always precedes its descendants. The table's
// size is not checked: the caller provides room for the whole subtree and sets the count to the
// first free entry.
void CFrame::CollectFrames(CFrame** table, uint32_t* count)
{
    table[(*count)++] = this;
    for (CBaseObject* c = children.head; c; c = c->next)
        static_cast<CFrame*>(c)->CollectFrames(table, count);
}

void CFrame::CollectMeshes(CBaseMesh** table, uint32_t* count)
{
    // The pointer is stored without adding a reference, so the table does not keep the mesh alive.
    if (mesh)
        table[(*count)++] = mesh;
    for (CBaseObject* c = children.head; c; c = c->next)
        static_cast<CFrame*>(c)->CollectMeshes(table, count);
}

bool CFrame::GetChild(int32_t index, const void* tag, CAnimation** out)
{
    if (tag != g_TagAnimasionSet || index < 0 || static_cast<uint32_t>(index) >= animationCount ||
        !animations[index])
        return false;
    // The caller receives a reference of its own and has to release it. On failure the output is
    // left untouched.
    animations[index]->AddRef();
    *out = animations[index];
    return true;
}

bool CFrame::GetChildByName(const char* text, const void* tag, CAnimation** out)
{
    const int32_t index = FindAnimation(text);
    return index >= 0 && GetChild(index, tag, out);
}

// Ignores case and skips empty entries; among equal names the lowest index wins.
int32_t CFrame::FindAnimation(const char* text)
{
    for (uint32_t i = 0; i < animationCount; ++i)
        if (animations[i] && strcasecmp(animations[i]->name, text) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// Affects this frame alone and checks nothing. Animate treats an index past the table as a missing
// animation, a weight of 0 or less as a alone and one of 1 or more as b alone.
void CFrame::SetAnimation(uint32_t a, uint32_t b, float weight)
{
    animationA = a;
    animationB = b;
    blendWeight = weight;
}

void CFrame::AddChild(CFrame* child) { children.InsertTail(child); }

bool CFrame::SetMesh(CBaseMesh* m)
{
    if (mesh)
        return false;
    mesh = m;
    return true;
}

void CFrame::SetTransform(const float matrix[16])
{
    // The local matrix is set as well, so the frame stands in its base pose even if it is never
    // animated.
    std::memcpy(localMatrix.Get(), matrix, 64);
    std::memcpy(baseMatrix.Get(), matrix, 64);
    baseMatrix.Decompose(basePosition, baseInverseScale, baseRotation);
}

void CFrame::CreateAnimationTable(uint32_t count)
{
    if (count == 0)
        return;
    animationCount = count;
    // Zeroed memory makes every entry that is not bound later read as a frame the set does not
    // move.
    animations = static_cast<CAnimation**>(AllocZeroed(count * static_cast<uint32_t>(sizeof(CAnimation*))));
    // The count drops back to 0 so that the loops and lookups bounded by it never touch the null
    // table.
    if (!animations)
        animationCount = 0;
}

void CFrame::BindAnimation(uint32_t index, CAnimationSet* set)
{
    if (index >= animationCount || !set)
        return;
    // The set's animations are matched to frames by name, ignoring case, and the first match is
    // taken. Without a match the entry stays as it was. The cast below relies on the set's
    // children being CAnimation objects.
    for (CBaseObject* c = set->firstChild; c; c = c->nextSibling)
        if (strcasecmp(c->name, name) == 0) {
            c->AddRef();
            animations[index] = static_cast<CAnimation*>(c);
            return;
        }
}
