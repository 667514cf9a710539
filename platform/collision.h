// Collision geometry of the 3D engine: the two-sided ray/triangle test, the
// world-space bounding volume of a box (eight corners, six inward planes),
// the view frustum of the applied camera and the box-against-frustum test.
// Nothing here allocates.
#pragma once

#include <cstdint>

class CMatrix;

// Corner k takes the maximum x for bit 0, y for bit 1, z for bit 2. Planes:
// minimum z, maximum z, minimum x, maximum x, maximum y, minimum y; a point
// is outside plane (a, b, c, d) when a x + b y + c z + d < 0.
struct BoxVolume {
    float corners[8][3];
    float planes[6][4];
};
static_assert(sizeof(BoxVolume) == 48 * sizeof(float));

// The frustum of the applied camera (zeros until the first BuildViewFrustum:
// every box is then inside).
extern float g_FrustumCorners[8][3];
extern float g_FrustumPlanes[6][4];

// Moller-Trumbore, two-sided; t is the distance along the line from start
// (behind the start is a hit too). A zero-length line misses.
bool IntersectRayTriangle(const float start[3], const float end[3], const float p0[3], const float p1[3],
                          const float p2[3], float* t, float* u, float* v);
// The corners of the box (min, max) moved by world (no division), then the planes.
void TransformBoxCorners(BoxVolume& box, const float min[3], const float max[3], const CMatrix& world);
// The clip-space box (min, max) through g_InverseViewProjectionMatrix.
void BuildViewFrustum(const float min[3], const float max[3]);
// Whether the segment crosses the quad (four corners in order around it) on
// its plane (a, b, c, d).
bool IntersectSegmentQuad(const float p0[3], const float p1[3], const float quad[4][3], const float plane[4]);
bool IsBoxInFrustum(const BoxVolume& box);

// The six planes of eight corners by the table above; a face of zero area
// gives the zero plane.
void BuildBoxPlanes(const float corners[8][3], float planes[6][4]);
