// Collision geometry: single precision throughout, square roots through
// FloatSqrt.
#include "platform/collision.h"

#include <d3dx9math.h>

#include <cmath>

#include "engine/cmatrix.h"
#include "engine/sin_table.h"
#include "platform/camera.h"

// Tests boxes against the view frustum and rays against triangles. Both volumes are eight corners
// and six planes, and bits 0, 1 and 2 of a corner's index choose min or max on x, y and z.
// TransformBoxCorners prepares a box and BuildViewFrustum the global frustum, both through
// BuildBoxPlanes; IsBoxInFrustum then compares the two. The frustum has to be rebuilt after the
// camera changes, before boxes are tested.
float g_FrustumCorners[8][3] = {};
float g_FrustumPlanes[6][4] = {};

namespace {

// Each face: its corners in order around it, then the three corners of the
// normal (p - q) x (p - r), through p.
constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}, {2, 3, 7, 6}, {0, 1, 5, 4}};
// The corner order makes the normals point inwards: {0, 1, 2} on a unit box gives (-1, 0, 0) x (0,
// -1, 0) = (0, 0, 1), from the min z face into the box. Reordering a triple can flip its plane and
// swap inside and outside.
constexpr int kNormals[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4}, {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};
// Four edges along x, then four along y, then four along z.
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

inline void sub(const float a[3], const float b[3], float out[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline void cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

inline float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// With a unit normal this is the signed distance from the plane, positive on the inner side.
inline float plane_value(const float plane[4], const float p[3])
{
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

// Bit i set when p is outside plane i.
inline uint32_t outcode(const float planes[6][4], const float p[3])
{
    // A point beyond the max z and max x faces of a box sets bits 1 and 3, giving 0x0A. A point
    // exactly on a plane counts as inside.
    uint32_t code = 0;
    for (int i = 0; i < 6; ++i)
        if (plane_value(planes[i], p) < 0.0f) code |= 1u << i;
    return code;
}

// Any of the twelve edges of `corners` through any face of the other volume.
bool edges_cross_faces(const float corners[8][3], const float faceCorners[8][3], const float facePlanes[6][4])
{
    for (const auto& e : kEdges)
        for (int f = 0; f < 6; ++f) {
            // The corners are gathered in order around the face, as the edge test in
            // IntersectSegmentQuad needs.
            const float quad[4][3] = {
                {faceCorners[kFaces[f][0]][0], faceCorners[kFaces[f][0]][1], faceCorners[kFaces[f][0]][2]},
                {faceCorners[kFaces[f][1]][0], faceCorners[kFaces[f][1]][1], faceCorners[kFaces[f][1]][2]},
                {faceCorners[kFaces[f][2]][0], faceCorners[kFaces[f][2]][1], faceCorners[kFaces[f][2]][2]},
                {faceCorners[kFaces[f][3]][0], faceCorners[kFaces[f][3]][1], faceCorners[kFaces[f][3]][2]},
            };
            if (IntersectSegmentQuad(corners[e[0]], corners[e[1]], quad, facePlanes[f])) return true;
        }
    return false;
}

}  // namespace

void BuildBoxPlanes(const float corners[8][3], float planes[6][4])
{
    for (int i = 0; i < 6; ++i) {
        const float* p = corners[kNormals[i][0]];
        float a[3], b[3], n[3];
        sub(p, corners[kNormals[i][1]], a);
        sub(p, corners[kNormals[i][2]], b);
        cross(a, b, n);
        const float length = FloatSqrt(dot(n, n));
        // Written as a negated comparison so that NaN fails too. A collapsed face gets a zero
        // plane, which puts no point outside and so cannot reject a volume.
        if (!(length > 0.0f) || !std::isfinite(length)) {
            planes[i][0] = planes[i][1] = planes[i][2] = planes[i][3] = 0.0f;
            continue;
        }
        for (int k = 0; k < 3; ++k) planes[i][k] = n[k] / length;
        // Chosen so that p itself gives 0 on the plane.
        planes[i][3] = -dot(planes[i], p);
    }
}

bool IntersectRayTriangle(const float start[3], const float end[3], const float p0[3], const float p1[3],
                          const float p2[3], float* t, float* u, float* v)
{
    float dir[3];
    sub(end, start, dir);
    const float length = FloatSqrt(dot(dir, dir));
    if (!(length > 0.0f)) return false;
    // With a unit direction, t comes out as a distance from start. It is not checked against the
    // length or for sign, so end gives only the direction and the caller must limit t.
    for (float& c : dir) c /= length;
    float e1[3], e2[3], p[3], s[3], q[3];
    sub(p1, p0, e1);
    sub(p2, p0, e2);
    cross(dir, e2, p);
    float det = dot(p, e1);
    if (det > 0.0f) {
        sub(start, p0, s);
    } else {
        // For a triangle facing the other way both s and det change sign, which leaves the ratios
        // alone and lets either side be hit.
        sub(p0, start, s);
        det = -det;
    }
    // Rejects rays nearly parallel to the triangle and triangles with almost no area, before det
    // is used as a divisor.
    if (det < 0.0001f) return false;
    float uu = dot(s, p);
    // u and v are compared with det while still scaled by it, which puts off the divisions until a
    // hit is certain.
    if (uu < 0.0f || uu > det) return false;
    cross(s, e1, q);
    float vv = dot(dir, q);
    if (vv < 0.0f || uu + vv > det) return false;
    // Each output may be null, and none is written on a miss.
    if (t) *t = dot(e2, q) / det;
    if (u) *u = uu / det;
    if (v) *v = vv / det;
    return true;
}

void TransformBoxCorners(BoxVolume& box, const float min[3], const float max[3], const CMatrix& world)
{
    const float* m = world.Get();
    for (int k = 0; k < 8; ++k) {
        // Corner 5 is binary 101, so it takes max x, min y and max z.
        const float x = k & 1 ? max[0] : min[0];
        const float y = k & 2 ? max[1] : min[1];
        const float z = k & 4 ? max[2] : min[2];
        // A row vector times the matrix, with the translation in elements 12 to 14. There is no
        // divide by w, so world must not hold a projection.
        for (int c = 0; c < 3; ++c) box.corners[k][c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
    }
    BuildBoxPlanes(box.corners, box.planes);
}

void BuildViewFrustum(const float min[3], const float max[3])
{
    D3DXMATRIX inverse(g_InverseViewProjectionMatrix.Get());
    for (int k = 0; k < 8; ++k) {
        const D3DXVECTOR3 in(k & 1 ? max[0] : min[0], k & 2 ? max[1] : min[1], k & 4 ? max[2] : min[2]);
        D3DXVECTOR3 out;
        // This call divides by w, which is needed to bring clip space corners back through a
        // perspective projection.
        D3DXVec3TransformCoord(&out, &in, &inverse);
        g_FrustumCorners[k][0] = out.x;
        g_FrustumCorners[k][1] = out.y;
        g_FrustumCorners[k][2] = out.z;
    }
    BuildBoxPlanes(g_FrustumCorners, g_FrustumPlanes);
}

bool IntersectSegmentQuad(const float p0[3], const float p1[3], const float quad[4][3], const float plane[4])
{
    // A positive product means both ends are on the same side. An end touching the plane gives 0
    // and goes on to the full test.
    if (plane_value(plane, p1) * plane_value(plane, p0) > 0.0f) return false;
    const D3DXPLANE pl(plane[0], plane[1], plane[2], plane[3]);
    const D3DXVECTOR3 a(p0[0], p0[1], p0[2]), b(p1[0], p1[1], p1[2]);
    D3DXVECTOR3 hit;
    if (!D3DXPlaneIntersectLine(&hit, &pl, &a, &b)) return false;
    const float h[3] = {hit.x, hit.y, hit.z};
    const float ax = std::fabs(plane[0]), ay = std::fabs(plane[1]), az = std::fabs(plane[2]);
    int iu = 0, iv = 1;  // the two axes kept
    // Drops the axis on which the normal is largest, so the flattened quad keeps the most area; a
    // normal of (0, 0, 1) keeps x and y.
    if (ax > ay && ax > az) {
        iu = 1;
        iv = 2;
    } else if (ay > ax && ay > az) {
        iu = 0;
        iv = 2;
    }
    auto cross2 = [&](const float* from, const float* to, const float* at) {
        return (to[iu] - from[iu]) * (at[iv] - from[iv]) - (to[iv] - from[iv]) * (at[iu] - from[iu]);
    };
    // The turn direction depends on how the face is seen along the dropped axis, so its sign
    // decides which side of the edges counts as inside.
    const float winding = cross2(quad[0], quad[1], quad[2]);
    for (int i = 0; i < 4; ++i) {
        const float g = cross2(quad[i], quad[(i + 1) & 3], h);
        if (winding >= 0.0f ? !(g > 0.0f) : !(g <= 0.0f)) return false;
    }
    return true;
}

bool IsBoxInFrustum(const BoxVolume& box)
{
    uint32_t all = 0x3F;
    for (const auto& c : box.corners) {
        const uint32_t code = outcode(g_FrustumPlanes, c);
        if (code == 0) return true;
        // A bit survives only if every corner is outside that plane: 0x0A and 0x02 leave 0x02,
        // while 0x02 and 0x08 leave 0 and decide nothing.
        all &= code;
    }
    if (all != 0) return false;  // wholly outside one frustum plane
    // The mask starts full again, since the second pass tests against the planes of the box.
    all = 0x3F;
    for (const auto& c : g_FrustumCorners) {
        const uint32_t code = outcode(box.planes, c);
        if (code == 0) return true;  // the box holds a corner of the frustum
        all &= code;
    }
    if (all != 0) return false;  // the frustum lies wholly outside one box plane
    // What remains is volumes with no corner inside each other, such as a long beam passing
    // through the frustum. Both directions are tried because either one's edges may pierce the
    // other's faces.
    return edges_cross_faces(box.corners, g_FrustumCorners, g_FrustumPlanes) ||
           edges_cross_faces(g_FrustumCorners, box.corners, box.planes);
}
