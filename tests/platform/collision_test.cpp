// Collision geometry: the ray/triangle test, box planes, segment/quad
// crossings, and the box-against-frustum test checked against a
// separating-axis oracle under a look-at perspective camera.
#include "platform/collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/cmatrix.h"
#include "platform/camera.h"

namespace {

struct CameraPool {
    CameraPool()
    {
        g_CameraCount = 4;
        EXPECT_TRUE(InitCameraPool());
        std::memset(g_FrustumCorners, 0, sizeof g_FrustumCorners);
        std::memset(g_FrustumPlanes, 0, sizeof g_FrustumPlanes);
    }
    ~CameraPool()
    {
        g_CurrentCamera = -1;
        ReleaseCameraPool();
        g_CameraCount = 0;
        std::memset(g_FrustumCorners, 0, sizeof g_FrustumCorners);
        std::memset(g_FrustumPlanes, 0, sizeof g_FrustumPlanes);
    }
};

void set_rows(CMatrix& m, const float (&v)[16]) { std::memcpy(m.Get(), v, sizeof v); }

// A left-handed look-at camera with a perspective projection, applied as
// camera 0.
void apply_look_at(const float eye[3], const float at[3], float fovY, float aspect, float zn, float zf)
{
    float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    const float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    for (float& c : z) c /= zl;
    const float up[3] = {0, 1, 0};
    float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
    const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (float& c : x) c /= xl;
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    auto dot = [&](const float* a) { return a[0] * eye[0] + a[1] * eye[1] + a[2] * eye[2]; };
    const float view[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, -dot(x), -dot(y), -dot(z), 1};
    const float ys = 1.0f / std::tan(fovY / 2), xs = ys / aspect;
    const float proj[16] = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    Camera& c = g_Cameras[0];
    c.inUse = 1;
    c.refCount = 1;
    set_rows(c.view, view);
    set_rows(c.projection, proj);
    c.viewProjection = c.view.Multiply(c.projection);
    std::memcpy(c.position, eye, sizeof c.position);
    g_CurrentCamera = 0;
    ApplyCurrentCamera();
}

// Separating-axis distance of two convex volumes given by eight corners in
// the box numbering: above 0 when some axis separates them, below 0 when they
// overlap, the magnitude telling how clear the answer is.
double separation(const float a[8][3], const float b[8][3])
{
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    static const int faces[6][3] = {{0, 1, 2}, {4, 5, 6}, {0, 2, 4}, {1, 3, 5}, {2, 3, 6}, {0, 1, 4}};
    struct V {
        double x, y, z;
    };
    auto vec = [](const float* p, const float* q) { return V{q[0] - double(p[0]), q[1] - double(p[1]), q[2] - double(p[2])}; };
    auto cross = [](V u, V v) { return V{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x}; };
    std::vector<V> axes;
    for (const float(*c)[3] : {a, b})
        for (const auto& f : faces) axes.push_back(cross(vec(c[f[0]], c[f[1]]), vec(c[f[0]], c[f[2]])));
    for (const auto& ea : edges)
        for (const auto& eb : edges) axes.push_back(cross(vec(a[ea[0]], a[ea[1]]), vec(b[eb[0]], b[eb[1]])));
    double best = -1e300;
    for (V n : axes) {
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len < 1e-9) continue;
        double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
        for (int k = 0; k < 8; ++k) {
            const double pa = (a[k][0] * n.x + a[k][1] * n.y + a[k][2] * n.z) / len;
            const double pb = (b[k][0] * n.x + b[k][1] * n.y + b[k][2] * n.z) / len;
            minA = std::min(minA, pa), maxA = std::max(maxA, pa);
            minB = std::min(minB, pb), maxB = std::max(maxB, pb);
        }
        best = std::max(best, std::max(minA - maxB, minB - maxA));
    }
    return best;
}

BoxVolume box_of(const float min[3], const float max[3], const CMatrix& world)
{
    BoxVolume b;
    TransformBoxCorners(b, min, max, world);
    return b;
}

TEST(Collision, RayTriangleCases)
{
    const float p0[3] = {0, 0, 0}, p1[3] = {3, 0, 0}, p2[3] = {0, 3, 0};
    struct Case {
        float start[3], end[3];
        bool hit;
        float t;
    };
    const Case cases[] = {
        {{1, 1, -5}, {1, 1, 5}, true, 5.0f},     // from the front
        {{1, 1, 5}, {1, 1, -5}, true, 5.0f},     // from the back
        {{1, 1, 4}, {1, 1, 9}, true, -4.0f},     // the triangle behind the start
        {{5, 5, -1}, {5, 5, 1}, false, 0},       // beside it
        {{0, 0, 1}, {1, 1, 1}, false, 0},        // parallel to its plane
        {{1, 1, 1}, {1, 1, 1}, false, 0},        // a zero-length line
    };
    for (const Case& c : cases) {
        float t = 0, u = 0, v = 0;
        EXPECT_EQ(IntersectRayTriangle(c.start, c.end, p0, p1, p2, &t, &u, &v), c.hit) << c.start[2];
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-4);
            EXPECT_NEAR(u, 1.0f / 3, 1e-5);
            EXPECT_NEAR(v, 1.0f / 3, 1e-5);
        }
    }
}

TEST(Collision, BoxPlanesPointInwardAndFlatFacesGiveZeroPlanes)
{
    CMatrix world;
    world.Identity();
    const float min[3] = {-1, -2, -3}, max[3] = {1, 2, 3};
    BoxVolume b = box_of(min, max, world);
    const float want[6][4] = {{0, 0, 1, 3}, {0, 0, -1, 3}, {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 2}, {0, 1, 0, 2}};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(b.planes[i][k], want[i][k], 1e-6) << i << "," << k;
    EXPECT_FLOAT_EQ(b.corners[5][0], 1.0f);
    EXPECT_FLOAT_EQ(b.corners[5][1], -2.0f);
    EXPECT_FLOAT_EQ(b.corners[5][2], 3.0f);

    const float flatMax[3] = {1, 2, -3};  // no depth: four faces have no area
    b = box_of(min, flatMax, world);
    for (int i = 2; i < 6; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(b.planes[i][k], 0.0f) << i;
}

TEST(Collision, SegmentQuadCrossings)
{
    const float quad[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const float plane[4] = {0, 0, 1, 0};
    struct Case {
        float p0[3], p1[3];
        bool crosses;
    };
    const Case cases[] = {
        {{1, 1, -1}, {1, 1, 1}, true},
        {{1, 1, 0}, {1, 1, 5}, true},    // touching the plane at one end
        {{3, 1, -1}, {3, 1, 1}, false},  // beside the quad
        {{1, 1, 1}, {1, 1, 2}, false},   // on one side
        {{0, 1, 1}, {2, 1, 1}, false},   // parallel, off the plane
    };
    for (const Case& c : cases) EXPECT_EQ(IntersectSegmentQuad(c.p0, c.p1, quad, plane), c.crosses) << c.p0[0];
}

TEST(Collision, FrustumAgreesWithSeparatingAxes)
{
    CameraPool pool;
    const float eye[3] = {0, 5, -20}, at[3] = {0, 0, 0};
    apply_look_at(eye, at, 1.0f, 4.0f / 3, 1.0f, 50.0f);
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> centre(-35.0f, 35.0f), half(0.05f, 10.0f), turn(0.0f, 65535.0f);
    int in = 0, out = 0, skipped = 0;
    for (int i = 0; i < 4000; ++i) {
        CMatrix world;
        world.RotationFromAngles(static_cast<int32_t>(turn(rng)), static_cast<int32_t>(turn(rng)),
                                 static_cast<int32_t>(turn(rng)));
        world.At(3, 0) = centre(rng);
        world.At(3, 1) = centre(rng);
        world.At(3, 2) = centre(rng) + 15.0f;
        const float h[3] = {half(rng), half(rng), half(rng)};
        const float min[3] = {-h[0], -h[1], -h[2]};
        const BoxVolume b = box_of(min, h, world);
        const double s = separation(b.corners, g_FrustumCorners);
        if (std::fabs(s) < 1e-2) {
            ++skipped;  // too close to touching for single precision to settle
            continue;
        }
        const bool want = s < 0;
        EXPECT_EQ(IsBoxInFrustum(b), want) << "box " << i << " separation " << s;
        (want ? in : out) += 1;
    }
    EXPECT_GT(in, 400);
    EXPECT_GT(out, 400);
    EXPECT_LT(skipped, 40);

    // A room around the camera: no box corner is inside the frustum and no
    // edge crosses it, but the box holds all of it.
    CMatrix world;
    world.Identity();
    const float roomMin[3] = {-200, -200, -200}, roomMax[3] = {200, 200, 200};
    EXPECT_TRUE(IsBoxInFrustum(box_of(roomMin, roomMax, world)));
    // A long beam through the frustum with every corner outside it.
    const float beamMin[3] = {-500, -0.5f, 9.5f}, beamMax[3] = {500, 0.5f, 10.5f};
    EXPECT_TRUE(IsBoxInFrustum(box_of(beamMin, beamMax, world)));
    // Behind the camera.
    const float backMin[3] = {-1, -1, -40}, backMax[3] = {1, 1, -30};
    EXPECT_FALSE(IsBoxInFrustum(box_of(backMin, backMax, world)));
}

TEST(Collision, ZeroFrustumKeepsEveryBox)
{
    CameraPool pool;
    CMatrix world;
    world.Identity();
    const float min[3] = {1000, 1000, 1000}, max[3] = {1001, 1001, 1001};
    EXPECT_TRUE(IsBoxInFrustum(box_of(min, max, world)));  // no camera applied yet

    // A camera whose view x projection has no inverse gives the zero frustum too.
    const float eye[3] = {0, 0, -10}, at[3] = {0, 0, 0};
    apply_look_at(eye, at, 1.0f, 1.0f, 1.0f, 50.0f);
    EXPECT_FALSE(IsBoxInFrustum(box_of(min, max, world)));
    std::memset(g_Cameras[0].viewProjection.Get(), 0, 16 * sizeof(float));
    g_Cameras[0].viewProjection.At(0, 0) = 1.0f;
    ApplyCurrentCamera();
    EXPECT_TRUE(IsBoxInFrustum(box_of(min, max, world)));
    for (const auto& p : g_FrustumPlanes)
        for (float c : p) EXPECT_EQ(c, 0.0f);
}

}  // namespace
