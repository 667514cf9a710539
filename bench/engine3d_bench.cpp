// The 3D groundwork's figures: the box-against-frustum test decided by a
// corner and through the edge tests, key-track lookups on 1,000 keys, and
// the CPU time of a GL frame of 10,000 3D triangles and 1,000 3D lines.
#include "bench_text_engine.h"

#include "d3d9_shim.h"
#include "engine/cline3d.h"
#include "engine/cprimitive3d.h"
#include "platform/anim_key.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A look-at camera from (0, 5, -20) towards the origin, applied as camera 0.
void apply_camera()
{
    const float eye[3] = {0, 5, -20};
    float z[3] = {0, -5, 20};
    const float zl = std::sqrt(425.0f);
    for (float& c : z) c /= zl;
    // Cross product of the up axis (0, 1, 0) with z. It has no length when the view is straight up
    // or down, so the eye must not be right above or below the target.
    float x[3] = {z[2], 0, -z[0]};
    const float xl = std::sqrt(x[0] * x[0] + x[2] * x[2]);
    for (float& c : x) c /= xl;
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    auto dot = [&](const float* a) { return a[0] * eye[0] + a[1] * eye[1] + a[2] * eye[2]; };
    // The axes stand in the columns and the translation in the last row, for row vectors. The
    // origin lands at depth 20.6, its distance from the eye.
    const float view[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, -dot(x), -dot(y), -dot(z), 1};
    // A vertical field of view of 1 radian at an aspect of 4:3; depth 1 maps to 0 and depth 50 to
    // 1.
    const float ys = 1.0f / std::tan(0.5f), xs = ys * 0.75f, zn = 1, zf = 50;
    const float proj[16] = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    if (!g_Cameras) {
        // The count goes in before the pool is made. A pool already there is kept and its camera 0
        // overwritten.
        g_CameraCount = 1;
        InitCameraPool();
    }
    Camera& c = g_Cameras[0];
    std::memcpy(c.view.Get(), view, sizeof view);
    std::memcpy(c.projection.Get(), proj, sizeof proj);
    c.viewProjection = c.view.Multiply(c.projection);
    g_CurrentCamera = 0;
    ApplyCurrentCamera();
}

void release_camera()
{
    // The index is cleared before the pool goes, so it never refers to a released camera.
    g_CurrentCamera = -1;
    ReleaseCameraPool();
    g_CameraCount = 0;
}

BoxVolume box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    CMatrix world;
    world.Identity();
    const float min[3] = {x0, y0, z0}, max[3] = {x1, y1, z1};
    BoxVolume b;
    TransformBoxCorners(b, min, max, world);
    return b;
}

void BM_BoxInFrustumByCorner(benchmark::State& state)
{
    apply_camera();
    // Centred on the point the camera looks at, about 20.6 deep and so between the near and far
    // planes, with corners inside the frustum.
    const BoxVolume b = box(-1, -1, -1, 1, 1, 1);
    for (auto _ : state) benchmark::DoNotOptimize(IsBoxInFrustum(b));
    release_camera();
}
BENCHMARK(BM_BoxInFrustumByCorner)->Unit(benchmark::kNanosecond);

// A beam across the frustum whose corners are all outside it and which no
// single plane excludes: the answer comes from the edge tests.
void BM_BoxInFrustumByEdges(benchmark::State& state)
{
    apply_camera();
    // At the depth of the origin the frustum reaches about 15 units to each side, so the ends at
    // 500 are far outside while the middle passes through.
    const BoxVolume b = box(-500, -0.5f, -0.5f, 500, 0.5f, 0.5f);
    for (auto _ : state) benchmark::DoNotOptimize(IsBoxInFrustum(b));
    release_camera();
}
BENCHMARK(BM_BoxInFrustumByEdges)->Unit(benchmark::kNanosecond);

void BM_AnimKeyValue1000(benchmark::State& state)
{
    g_AnimKeyTrackCount = 4;
    InitAnimKeyPool();
    const int32_t t = CreateAnimKeyTrack(1000);
    for (uint32_t i = 0; i < 1000; ++i) SetAnimKey(t, i, float(i), std::sin(float(i) * 0.1f), 0, 0);
    const int mode = int(state.range(0));
    float time = 0.37f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetAnimKeyValue(t, mode, time, 0.0f));
        // Steps of about 97 keys send the lookups across the track instead of to neighbouring
        // keys. The wrap keeps the time at or below 999: 971.67 goes to 1068.80 and then to 69.80.
        time += 97.13f;
        if (time > 999.0f) time -= 999.0f;
    }
    ReleaseAnimKeyPool();
    g_AnimKeyTrackCount = 0;
}
BENCHMARK(BM_AnimKeyValue1000)->Arg(1)->Arg(3)->Unit(benchmark::kNanosecond);

// One GL frame: clear, 10,000 triangles and 1,000 lines pushed, uploaded and
// drawn, present. CPU time per frame.
void BM_Frame3D(benchmark::State& state)
{
    if (!bench_engine_scene_open(state))
        return;
    apply_camera();
    CPrimitive3D* tris = g_pPrimitive3DMgr->Create(30000, 0);
    CLine3D* lines = g_pLine3DMgr->Create(2001);
    std::vector<Vertex3D> tv(30000), lv(2000);
    for (size_t i = 0; i < tv.size(); ++i) {
        const float a = float(i) * 0.0137f;
        // The alpha byte is forced to 255, while the multiplied index scatters the colour bits
        // from vertex to vertex.
        tv[i] = Vertex3D{std::cos(a) * 8.0f, float(i % 7) * 0.3f, std::sin(a) * 8.0f, 0xFF000000u | uint32_t(i * 2654435761u >> 8)};
    }
    for (size_t i = 0; i < lv.size(); ++i)
        lv[i] = Vertex3D{float(i % 40) - 20.0f, float(i % 3), float(i / 40) * 0.5f - 10.0f, 0xFFFFFFFF};
    for (auto _ : state) {
        g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        g_pDevice->BeginScene();
        tris->Begin();
        // Push counts triangles, not vertices: 10,000 use the whole array of 30,000, as the 1,000
        // lines below use 2,000.
        tris->Push(tv.data(), 10000);
        tris->End();
        tris->Render();
        lines->Begin();
        lines->Push(lv.data(), 1000);
        lines->End();
        lines->Render();
        g_pDevice->EndScene();
        Game3D::Present();
    }
    // Both objects are released before the scene is closed, while the engine they were created
    // from is still running.
    tris->Release();
    lines->Release();
    release_camera();
    bench_engine_scene_close();
}
BENCHMARK(BM_Frame3D)->Unit(benchmark::kMicrosecond);

}  // namespace
