// The mesh base: materials and their lookups, normal smoothing, the morph
// target, bounds, line collision and the per-mesh effect values.
#include "engine/cbasemesh.h"

#include "engine/cbonemesh.h"
#include "engine/cmaterial.h"
#include "engine/cmesh.h"
#include "engine/cshader.h"
#include "engine/sin_table.h"
#include "platform/collision.h"
#include "platform/core_shader_fx.h"
#include "platform/file_layer.h"
#include "platform/log.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <new>

namespace {

void sub3(const float a[3], const float b[3], float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The operand order sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), swapped it gives (0,
// 0, -1). `out` must be another array than `a` and `b`, which are still read after the first
// write.
void cross3(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero vector stays zero instead of being divided by zero, so a vertex with no normal to sum
// keeps (0, 0, 0).
void normalise3(float v[3])
{
    const float length = FloatSqrt(dot3(v, v));
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// The angle at corner `a` between the edges to b and c; 0 for a zero edge.
float corner_angle(const float a[3], const float b[3], const float c[3])
{
    float e1[3], e2[3];
    sub3(b, a, e1);
    sub3(c, a, e2);
    const float lengths = FloatSqrt(dot3(e1, e1)) * FloatSqrt(dot3(e2, e2));
    // Written as a negated test so that a NaN length also ends here.
    if (!(lengths > 0.0f))
        return 0.0f;
    float cosine = dot3(e1, e2) / lengths;
    // Rounding can push the quotient slightly past 1 or -1, where acos would answer NaN and spoil
    // the normals of all three corners.
    cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
    return std::acos(cosine);
}

// Adds the angle-weighted face normals to the vertices (or to their
// morph target) and makes the sums unit.
void add_normals(MeshVertex* v, uint32_t vertexCount, const uint16_t* idx, uint32_t indexCount, bool target)
{
    // The angles of a triangle sum to pi, so dividing by it makes the three corner weights of one
    // face sum to 1; an equilateral triangle gives each corner 1/3. The sums start from the
    // normals the vertices already hold; nothing here clears them.
    const float kPi = 3.1415927f;
    // Positions and normals are switched together, so the target normals come from the target's
    // own shape and never mix with the base shape.
    auto pos = [&](uint32_t i) { return target ? v[i].targetPosition : v[i].position; };
    auto nor = [&](uint32_t i) { return target ? v[i].targetNormal : v[i].normal; };
    // Whole triangles only: a count that is no multiple of three leaves the
    // last indices out.
    for (uint32_t t = 0; t + 3 <= indexCount; t += 3) {
        const uint32_t i[3] = {idx[t], idx[t + 1], idx[t + 2]};
        if (i[0] >= vertexCount || i[1] >= vertexCount || i[2] >= vertexCount)
            continue;
        const float* p0 = pos(i[0]);
        const float* p1 = pos(i[1]);
        const float* p2 = pos(i[2]);
        float e1[3], e2[3], n[3];
        sub3(p1, p0, e1);
        sub3(p2, p0, e2);
        cross3(e1, e2, n);
        const float length = FloatSqrt(dot3(n, n));
        if (!(length > 0.0f))
            continue;  // zero area: no direction to add
        // The cross product's length is twice the triangle's area. Dividing by it leaves the
        // corner angle as the sole weight, so a large face does not outweigh a small one.
        for (float& c : n)
            c /= length;
        // The corner measured is passed first, so angles[k] belongs to the vertex i[k].
        const float angles[3] = {corner_angle(p0, p1, p2), corner_angle(p1, p2, p0), corner_angle(p2, p0, p1)};
        for (int k = 0; k < 3; ++k) {
            float* out = nor(i[k]);
            for (int c = 0; c < 3; ++c)
                out[c] += n[c] * angles[k] / kPi;
        }
    }
    for (uint32_t i = 0; i < vertexCount; ++i)
        normalise3(nor(i));
}

}  // namespace

void FogParameters(float nearDistance, float farDistance, float out[2])
{
    const float range = farDistance - nearDistance;
    if (range == 0.0f) {
        out[0] = 0.0f;  // no fog anywhere
        out[1] = 1.0f;
        return;
    }
    // With near 100 and far 300 the range is 200 and the pair is -0.005 and 1.5: depth 100 gives
    // 1, depth 300 gives 0.
    out[0] = -1.0f / range;
    out[1] = farDistance / range;
}

CBaseMesh::CBaseMesh(uint16_t major, uint16_t minor) : vsMajor(major), vsMinor(minor) {}

CBaseMesh::~CBaseMesh()
{
    // Frees just the pointer array. Its entries are this node's children and hold no reference of
    // their own; the CBaseObject destructor releases them afterwards.
    FreeAllocated(materials);
    materials = nullptr;
    materialCount = 0;
    if (shader)
        CoreShaderFx::Release(shader);
    shader = nullptr;
    // Takes the pointer by reference, so the member itself becomes null after its reference is
    // given back.
    auto drop = [](auto*& object) {
        if (object)
            object->Release();
        object = nullptr;
    };
    drop(vertexBuffer);
    drop(indexBuffer);
    drop(collision);
}

void CBaseMesh::Animate(float timeA, float timeB, uint32_t mode)
{
    // Every node in this sibling chain must be a CBaseFrame, since the cast is unchecked.
    for (CBaseObject* s = nextSibling; s; s = s->nextSibling)
        static_cast<CBaseFrame*>(s)->Animate(timeA, timeB, mode);
}

int32_t CBaseMesh::Dump()
{
    for (int32_t i = 0; i < g_ModelDumpDepth; ++i)
        HtmlLogPrint("　");
    HtmlLogBold("[ %s ]", name);
    HtmlLogBreak();
    return g_ModelDumpDepth;
}

// Replaces the store with one sized by a tenth of the index count: 3600 indices, which are 1200
// triangles, pass 360. If the allocation fails the pointer is null, and CollideLine and
// GetCollisionCount then answer 0.
void CBaseMesh::CreateCollisionBuffer()
{
    if (collision)
        collision->Release();
    collision = nullptr;
    const uint32_t indices = indexBuffer ? indexBuffer->GetIndexCount() : 0;
    collision = new (std::nothrow) CCollisionBuffer(indices / 10);
}

void CBaseMesh::UpdateNormals()
{
    if (!vertexBuffer || !indexBuffer)
        return;
    MeshVertex* v = vertexBuffer->GetVertices();
    const uint32_t n = vertexBuffer->GetVertexCount();
    add_normals(v, n, indexBuffer->GetIndices(), indexBuffer->GetIndexCount(), false);
    add_normals(v, n, indexBuffer->GetIndices(), indexBuffer->GetIndexCount(), true);
}

// The tag is compared by address, not by content. On success the caller owns one more reference
// and has to release it; on failure `*out` is left untouched.
bool CBaseMesh::GetChild(int32_t index, const void* tag, CMaterial** out)
{
    if (tag != g_TagMaterial || index < 0 || static_cast<uint32_t>(index) >= materialCount || !materials[index])
        return false;
    materials[index]->AddRef();
    *out = materials[index];
    return true;
}

bool CBaseMesh::GetChildByName(const char* text, const void* tag, CMaterial** out)
{
    if (tag != g_TagMaterial)
        return false;
    // FindMaterial's -1 for an unknown name ends as false; the caller's reference is taken inside
    // GetChild.
    const int32_t index = FindMaterial(text);
    return index >= 0 && GetChild(index, tag, out);
}

void CBaseMesh::OnLostDevice()
{
    if (vertexBuffer)
        vertexBuffer->OnLostDevice();
    if (indexBuffer)
        indexBuffer->OnLostDevice();
}

void CBaseMesh::OnResetDevice()
{
    if (vertexBuffer)
        vertexBuffer->OnResetDevice();
    if (indexBuffer)
        indexBuffer->OnResetDevice();
}

// Fixes the order of the child chain as the material indices. Every child must be a CMaterial by
// now, and a child appended after the table exists gets no index.
void CBaseMesh::BuildMaterialTable()
{
    if (materials)
        return;  // built once
    materialCount = childCount;
    materials = static_cast<CMaterial**>(AllocZeroed(materialCount * static_cast<uint32_t>(sizeof(CMaterial*))));
    if (!materials) {
        materialCount = 0;
        return;
    }
    uint32_t i = 0;
    for (CBaseObject* c = firstChild; c && i < materialCount; c = c->nextSibling)
        materials[i++] = static_cast<CMaterial*>(c);
    materialCount = i;
}

// The new reference is taken before the old one is given back, so setting the same shader again
// cannot destroy it in between. The mask must describe this shader, because SetSurfaceParameters
// chooses by it what to write.
void CBaseMesh::SetShader(CShader* s, uint32_t mask)
{
    paramMask = mask;
    if (s)
        s->AddRef();
    if (shader)
        CoreShaderFx::Release(shader);
    shader = s;
}

void CBaseMesh::SetEditParameters(const float add[4], const float uv[4], uint32_t, uint32_t)
{
    std::memcpy(addPos, add, sizeof addPos);
    std::memcpy(uvPara, uv, sizeof uvPara);
}

void CBaseMesh::SetAddPos(const float add[4]) { std::memcpy(addPos, add, sizeof addPos); }

// Until BuildMaterialTable has run materialCount is 0, so this and the four setters below change
// nothing.
void CBaseMesh::SetMaterialTexture(uint32_t stage, CTexture* texture, int32_t material)
{
    ForMaterials(material, [&](CMaterial* m) { m->SetTexture(stage, texture); });
}

void CBaseMesh::SetMaterialTextureNoRef(uint32_t stage, CTexture* texture, int32_t material)
{
    ForMaterials(material, [&](CMaterial* m) { m->SetTextureNoRef(stage, texture); });
}

void CBaseMesh::SetMaterialAlpha(float alpha, int32_t material)
{
    ForMaterials(material, [&](CMaterial* m) { m->SetAlpha(alpha); });
}

void CBaseMesh::SetMaterialDiffuse(float r, float g, float b, float a, int32_t material)
{
    ForMaterials(material, [&](CMaterial* m) { m->SetDiffuse(r, g, b, a); });
}

void CBaseMesh::SetMaterialParameters(const float diffuse[4], const float uv[4], uint32_t flags, int32_t material)
{
    ForMaterials(material, [&](CMaterial* m) { m->SetParameters(diffuse, uv, flags); });
}

bool CBaseMesh::SetMorphTarget(CBaseMesh* target)
{
    // A mesh not built yet has no layout to gain the target.
    if (!target || !vertexBuffer || !target->vertexBuffer || vertexKind >= VERTEX_NONE)
        return false;
    // Vertices are paired by index, so both meshes need the same count and the same vertex order.
    const uint32_t n = vertexBuffer->GetVertexCount();
    if (n != target->vertexBuffer->GetVertexCount())
        return false;
    MeshVertex* v = vertexBuffer->GetVertices();
    const MeshVertex* t = target->vertexBuffer->GetVertices();
    // The target's base shape is copied in, so this mesh keeps no pointer to the target.
    for (uint32_t i = 0; i < n; ++i) {
        std::memcpy(v[i].targetPosition, t[i].position, sizeof v[i].targetPosition);
        std::memcpy(v[i].targetNormal, t[i].normal, sizeof v[i].targetNormal);
    }
    // Each layout moves to its morph twin, VERTEX_BLEND2 (3) to VERTEX_MORPH_BLEND2 (6) for
    // instance. A mesh that already has a morph layout keeps it and just gets new target data.
    switch (vertexKind) {
    case VERTEX_PLAIN: vertexKind = VERTEX_MORPH; break;
    case VERTEX_BLEND1: vertexKind = VERTEX_MORPH_BLEND1; break;
    case VERTEX_BLEND2: vertexKind = VERTEX_MORPH_BLEND2; break;
    case VERTEX_BLEND3: vertexKind = VERTEX_MORPH_BLEND3; break;
    default: break;
    }
    return vertexBuffer->Create(vsMajor, vsMinor, vertexKind);
}

void CBaseMesh::GetBoundingSphere(float center[3], float* radius)
{
    if (center)
        std::memcpy(center, sphereCenter, sizeof sphereCenter);
    if (radius)
        *radius = sphereRadius;
}

// Each output may be null and is then skipped. ComputeBounds fills the first two; the 48 floats of
// worldBox are copied as they stand.
void CBaseMesh::GetBoundingBox(float min[3], float max[3], float world[48])
{
    if (min)
        std::memcpy(min, boxMin, sizeof boxMin);
    if (max)
        std::memcpy(max, boxMax, sizeof boxMax);
    if (world)
        std::memcpy(world, worldBox, sizeof worldBox);
}

void CBaseMesh::CopyWorldMatrix(CMatrix* out) { std::memcpy(out->Get(), GetWorldMatrix()->Get(), 64); }

// The segment is moved into the mesh's local space once, which spares transforming every vertex.
// Each triangle then passes a cheap box test, the ray test and a distance check before its hit is
// stored.
uint32_t CBaseMesh::CollideLine(const float start[3], const float end[3], uint32_t, bool withNormals)
{
    if (!collision || !vertexBuffer || !indexBuffer)
        return 0;
    // Cleared before the matrix test, so a failed call leaves no hits of an earlier line behind.
    collision->Clear();
    const D3DXMATRIX world(GetWorldMatrix()->Get());
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &world))
        return 0;  // a flat world matrix has no local space
    D3DXVECTOR3 s0(start[0], start[1], start[2]), e0(end[0], end[1], end[2]), ls, le;
    D3DXVec3TransformCoord(&ls, &s0, &inverse);
    D3DXVec3TransformCoord(&le, &e0, &inverse);
    const float a[3] = {ls.x, ls.y, ls.z};
    const float b[3] = {le.x, le.y, le.z};
    float lo[3], hi[3], d[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = a[i] < b[i] ? a[i] : b[i];
        hi[i] = a[i] < b[i] ? b[i] : a[i];
        d[i] = b[i] - a[i];
    }
    const float length = FloatSqrt(dot3(d, d));
    const MeshVertex* v = vertexBuffer->GetVertices();
    const uint32_t vertexCount = vertexBuffer->GetVertexCount();
    const uint16_t* idx = indexBuffer->GetIndices();
    const uint32_t indexCount = indexBuffer->GetIndexCount();
    for (uint32_t t = 0; t + 3 <= indexCount; t += 3) {
        if (idx[t] >= vertexCount || idx[t + 1] >= vertexCount || idx[t + 2] >= vertexCount)
            continue;
        const float* p[3] = {v[idx[t]].position, v[idx[t + 1]].position, v[idx[t + 2]].position};
        bool apart = false;
        // A triangle is skipped when all three corners lie beyond the same side of the segment's
        // box. For a segment from x 2 to 5, corners at x 6, 7 and 9 are apart, while 1, 6 and 7 go
        // on to the exact test.
        for (int axis = 0; axis < 3 && !apart; ++axis)
            apart = (p[0][axis] < lo[axis] && p[1][axis] < lo[axis] && p[2][axis] < lo[axis]) ||
                    (p[0][axis] > hi[axis] && p[1][axis] > hi[axis] && p[2][axis] > hi[axis]);
        float along = 0;
        if (apart || !IntersectRayTriangle(a, b, p[0], p[1], p[2], &along, nullptr, nullptr))
            continue;
        // The ray goes on past the segment's end; a hit behind the start or farther than the local
        // length does not count.
        if (along < 0.0f || along > length)
            continue;
        float local[3], worldPoint[3], localNormal[3] = {0, 0, 0}, worldNormal[3] = {0, 0, 0};
        // `along` is a local distance: 4 on a segment of length 10 gives the point a + 0.4 * d.
        for (int i = 0; i < 3; ++i)
            local[i] = a[i] + d[i] * (along / length);
        D3DXVECTOR3 lp(local[0], local[1], local[2]), wp;
        D3DXVec3TransformCoord(&wp, &lp, &world);
        worldPoint[0] = wp.x;
        worldPoint[1] = wp.y;
        worldPoint[2] = wp.z;
        // Without this flag both normals are stored as zeros. The winding of the triangle decides
        // which side the normal points to.
        if (withNormals) {
            float e1[3], e2[3];
            sub3(p[1], p[0], e1);
            sub3(p[2], p[0], e2);
            cross3(e1, e2, localNormal);
            normalise3(localNormal);
            // Uses the matrix's upper 3 x 3 part, because a direction must not be moved by the
            // translation. The result keeps the matrix's scale and is not made unit again.
            for (int c = 0; c < 3; ++c)
                worldNormal[c] = localNormal[0] * world.m[0][c] + localNormal[1] * world.m[1][c] +
                                 localNormal[2] * world.m[2][c];
        }
        // Hits go in by index buffer order, not by distance from the start, so a caller wanting
        // the nearest one has to compare them.
        collision->Add(local, worldPoint, localNormal, worldNormal);
    }
    return collision->GetCount();
}

bool CBaseMesh::GetCollision(uint32_t index, float local[3], float world[3], float localNormal[3],
                             float worldNormal[3])
{
    return collision && collision->Get(index, local, world, localNormal, worldNormal);
}

uint32_t CBaseMesh::GetCollisionCount() { return collision ? collision->GetCount() : 0; }

// Case is ignored and the first match wins, so a later material of the same name is reachable by
// index alone. `text` must not be null.
int32_t CBaseMesh::FindMaterial(const char* text)
{
    for (uint32_t i = 0; i < materialCount; ++i)
        if (materials[i] && strcasecmp(materials[i]->name, text) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

uint32_t CBaseMesh::LinkBones(CBaseFrame**, int32_t) { return 0; }

// Bits outside the mask keep their state: flags 5 with value 2 and mask 3 become 6. The answer is
// the masked value, here 2, not the whole flags.
uint8_t CBaseMesh::SetHideFlags(uint8_t value, uint8_t mask)
{
    hideFlags = static_cast<uint8_t>((hideFlags & ~mask) | (value & mask));
    return static_cast<uint8_t>(value & mask);
}

// An empty or missing buffer leaves the earlier bounds in place.
void CBaseMesh::ComputeBounds()
{
    if (!vertexBuffer || vertexBuffer->GetVertexCount() == 0)
        return;
    const auto* first = reinterpret_cast<const D3DXVECTOR3*>(vertexBuffer->GetVertices()->position);
    const DWORD n = vertexBuffer->GetVertexCount();
    D3DXVECTOR3 lo, hi, centre;
    D3DXComputeBoundingBox(first, n, sizeof(MeshVertex), &lo, &hi);
    float* mins[3] = {&lo.x, &lo.y, &lo.z};
    float* maxs[3] = {&hi.x, &hi.y, &hi.z};
    for (int i = 0; i < 3; ++i) {
        // A plane lying at y 2 gets the box 1.999 to 2.001 on that axis.
        if (*mins[i] == *maxs[i]) {
            *mins[i] -= 0.001f;
            *maxs[i] += 0.001f;
        }
        boxMin[i] = *mins[i];
        boxMax[i] = *maxs[i];
    }
    // Measured from the vertices themselves, so the widening of the box does not reach the sphere.
    D3DXComputeBoundingSphere(first, n, sizeof(MeshVertex), &centre, &sphereRadius);
    sphereCenter[0] = centre.x;
    sphereCenter[1] = centre.y;
    sphereCenter[2] = centre.z;
}

// The shader must be set whenever the mask holds one of these bits, as it is used without a test.
void CBaseMesh::SetSurfaceParameters()
{
    if (paramMask & EffectParamMask::SlideTexture) {
        shader->SetFloat("SlideTextureU", slideTextureU);
        shader->SetFloat("SlideTextureV", slideTextureV);
    }
    if (paramMask & EffectParamMask::VertexExtrusion)
        shader->SetFloat("VertexExtrusion", vertexExtrusion);
    if (paramMask & EffectParamMask::MorphWeight)
        shader->SetFloat("MorphWeight", morphWeight);
}
