// 2D sprites on the in-memory device: the vertices each draw operation
// pushes, texture references, and what Render binds.
#include "engine/csprite2d.h"

#include "d3d9_shim.h"
#include "engine/cmatrix.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "engine/sin_table.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"

#include "sprite_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sd = shim::d3d9;

namespace {

using Engine = SpriteEngine<CSprite2DMgr>;
using Recorder = PushRecorder<CSprite2D, Vertex2D>;

const SpriteRect kSrc[4] = {{0, 0, 32, 16}, {0, 0, 64, 64}, {16, 16, 16, 16}, {0, 0, 8, 8}};

}  // namespace

TEST(CSprite2D, QuadCornersAndStageCoordinates)
{
    Engine e;
    CTexture* t = e.texture(64, 64);
    Recorder* s = new Recorder(e.sprites);
    s->AttachTexture(0, t);
    s->Draw({10, 20, 30, 40}, 5.0f, kSrc, 0x80FF0000, 1);
    struct Corner {
        float x, y, u, v;
    };
    const Corner want[6] = {{10, 20, 0, 0},       {40, 20, 0.5f, 0},    {40, 60, 0.5f, 0.25f},
                            {40, 60, 0.5f, 0.25f}, {10, 60, 0, 0.25f}, {10, 20, 0, 0}};
    ASSERT_EQ(s->pushes, std::vector<uint32_t>{2});
    for (int i = 0; i < 6; ++i) {
        const Vertex2D& v = s->pushed[i];
        EXPECT_EQ(v.x, want[i].x) << i;
        EXPECT_EQ(v.y, want[i].y) << i;
        EXPECT_EQ(v.z, 5.0f);
        EXPECT_EQ(v.rhw, 1.0f);
        EXPECT_EQ(v.diffuse, 0x80FF0000u);
        EXPECT_EQ(v.tu0, want[i].u) << i;
        EXPECT_EQ(v.tv0, want[i].v) << i;
        EXPECT_EQ(v.tu1, 0.0f);  // past the stage count
    }

    // Half-texel inset while filtering linearly.
    s->pushed.clear();
    e.textures->texelOffset = 0.5f;
    s->Draw({10, 20, 30, 40}, 0, kSrc, 0, 1);
    EXPECT_FLOAT_EQ(s->pushed[0].tu0, 0.5f / 64);
    EXPECT_FLOAT_EQ(s->pushed[1].tu0, 31.5f / 64);
    EXPECT_FLOAT_EQ(s->pushed[0].tv0, 0.5f / 64);
    EXPECT_FLOAT_EQ(s->pushed[2].tv0, 15.5f / 64);
    e.textures->texelOffset = 0.0f;

    // No stages, or stages without texture: zeros, the quad still pushed.
    for (uint32_t stages : {0u, 4u}) {
        s->pushed.clear();
        s->AttachTexture(0, stages ? nullptr : t);
        s->Draw({0, 0, 8, 8}, 0, kSrc, 0xFFFFFFFF, stages);
        ASSERT_EQ(s->pushed.size(), 6u);
        for (const Vertex2D& v : s->pushed)
            for (const float* f = &v.tu0; f <= &v.tv3; ++f)
                EXPECT_EQ(*f, 0.0f) << stages;
    }

    // A stage count past 4 computes four stages and reads no fifth
    // rectangle (the sanitizer would see one).
    for (uint32_t stage = 0; stage < 4; ++stage)
        s->AttachTexture(stage, t);
    s->pushed.clear();
    s->Draw({0, 0, 8, 8}, 0, kSrc, 0, 200);
    EXPECT_EQ(s->pushed[2].tu3, 8.0f / 64);
    EXPECT_EQ(s->pushed[2].tv2, 32.0f / 64);
    s->Release();
    t->Release();
}

TEST(CSprite2D, RotatedAndMatrixQuads)
{
    Engine e;
    Recorder* s = new Recorder(e.sprites);
    // A quarter turn clockwise about the centre (25, 40).
    s->DrawRotate({10, 20, 30, 40}, 0, kSrc, 0, 16384, 0, 0, 0);
    EXPECT_NEAR(s->pushed[0].x, 25 + (40 - 20), 1e-3);
    EXPECT_NEAR(s->pushed[0].y, 40 - (25 - 10), 1e-3);
    // The offset moves the pivot: angle 0 leaves the corners where they are.
    s->pushed.clear();
    s->DrawRotate({10, 20, 30, 40}, 0, kSrc, 0, 0, 0, 100, 100);
    EXPECT_NEAR(s->pushed[2].x, 40, 1e-4);
    EXPECT_NEAR(s->pushed[2].y, 60, 1e-4);
    // No angles: the plain quad.
    s->pushed.clear();
    s->DrawRotateXYZ({10, 20, 30, 40}, 7, kSrc, 0, 0, 0, 0, 0);
    EXPECT_NEAR(s->pushed[0].x, 10, 1e-4);
    EXPECT_NEAR(s->pushed[2].y, 60, 1e-4);
    EXPECT_NEAR(s->pushed[2].z, 7, 1e-4);
    // A translation matrix centres a src[0]-sized quad on its fourth row.
    CMatrix m;
    m.Identity();
    m.At(3, 0) = 100;
    m.At(3, 1) = 50;
    m.At(3, 2) = 3;
    s->pushed.clear();
    s->DrawMatrix(&m, kSrc, 0, 0);
    EXPECT_EQ(s->pushed[0].x, 84);
    EXPECT_EQ(s->pushed[0].y, 42);
    EXPECT_EQ(s->pushed[2].x, 116);
    EXPECT_EQ(s->pushed[2].y, 58);
    EXPECT_EQ(s->pushed[2].z, 3);
    s->Release();
}

TEST(CSprite2D, RingsAndBandsCutTheCircleBySegments)
{
    struct Case {
        int32_t segments;
        std::vector<int32_t> bounds;
    };
    const Case cases[] = {
        {4, {0, 16384, 32768, 49152, 65536}},
        {3, {0, 21845, 43690, 65536}},
    };
    Engine e;
    CTexture* t = e.texture(64, 64);
    for (const Case& c : cases) {
        Recorder* s = new Recorder(e.sprites);
        s->AttachTexture(0, t);
        s->DrawRing(100, 100, 0, kSrc, 50, 20, 0xFF0000FF, 0xFF00FF00, c.segments, 1.0f, 1);
        ASSERT_EQ(s->pushes, std::vector<uint32_t>(c.segments, 2));
        for (int32_t i = 0; i < c.segments; ++i) {
            const Vertex2D* seg = &s->pushed[i * 6];
            // Inner rim at t0 (bottom-left of the texture), outer rim at t1 (top-right).
            EXPECT_EQ(SegmentAngle(i, c.segments), c.bounds[i]);
            EXPECT_NEAR(seg[0].x, 100 + 20 * SinOfAngle(c.bounds[i]), 1e-3);
            EXPECT_NEAR(seg[0].y, 100 - 20 * CosOfAngle(c.bounds[i]), 1e-3);
            EXPECT_NEAR(seg[2].x, 100 + 50 * SinOfAngle(c.bounds[i + 1]), 1e-3);
            EXPECT_EQ(seg[0].diffuse, 0xFF00FF00u);
            EXPECT_EQ(seg[2].diffuse, 0xFF0000FFu);
            EXPECT_EQ(seg[0].tu0, 0.0f);
            EXPECT_EQ(seg[0].tv0, 0.25f);
            EXPECT_EQ(seg[2].tu0, 0.5f);
            EXPECT_EQ(seg[2].tv0, 0.0f);
        }
        // The first point of the outer rim is straight up.
        EXPECT_NEAR(s->pushed[4].x, 100, 1e-3);
        EXPECT_NEAR(s->pushed[4].y, 50, 1e-3);
        s->Release();
    }

    Recorder* s = new Recorder(e.sprites);
    for (int32_t segments : {0, -3}) {
        s->DrawRing(0, 0, 0, kSrc, 5, 0, 0, 0, segments, 1, 1);
        s->DrawRingRotateXYZ(0, 0, 0, kSrc, 5, 0, 0, 0, segments, 1, 2, 3, 1, 1);
        s->DrawCylinder(0, 0, 0, kSrc, 5, 2, 0, segments, 1, 1);
        s->DrawCylinderRotateXYZ(0, 0, 0, kSrc, 5, 2, 0, segments, 1, 2, 3, 1, 1);
    }
    EXPECT_TRUE(s->pushed.empty());

    // A band without rotation: both rims on one circle, the near rim on
    // the texture's right edge.
    s->AttachTexture(0, t);
    s->DrawCylinder(0, 0, 10, kSrc, 8, 4, 0, 4, 1, 1);
    ASSERT_EQ(s->pushed.size(), 24u);
    EXPECT_EQ(s->pushed[0].z, 8);
    EXPECT_EQ(s->pushed[0].tu0, 0.5f);
    EXPECT_EQ(s->pushed[1].z, 12);
    EXPECT_EQ(s->pushed[1].tu0, 0.0f);
    EXPECT_NEAR(s->pushed[0].y, -8, 1e-4);
    s->Release();
    t->Release();

    // Boundary angles stay exact past 32767 segments.
    EXPECT_EQ(SegmentAngle(39999, 40000), 65534);
    EXPECT_EQ(SegmentAngle(40000, 40000), 65536);
    EXPECT_EQ(SegmentAngle(1, 3), 21845);
}

TEST(CSprite2D, TrianglesAndStrips)
{
    Engine e;
    CTexture* t = e.texture(64, 32);
    Recorder* s = new Recorder(e.sprites);
    s->AttachTexture(0, t);
    auto vx = [](float x, float y, float u, float v) {
        Vertex2D out{};
        out.x = x;
        out.y = y;
        out.rhw = 9;
        out.diffuse = 0x11223344;
        out.tu0 = u;
        out.tv0 = v;
        out.tu1 = 5;
        return out;
    };
    // Angle 0: in place; tu0/tv0 taken as pixels, no inset even when filtering.
    e.textures->texelOffset = 0.5f;
    s->DrawTriangleRotate(vx(0, 0, 0, 0), vx(30, 0, 32, 0), vx(0, 30, 0, 16), 0, 4);
    ASSERT_EQ(s->pushes, std::vector<uint32_t>{1});
    EXPECT_NEAR(s->pushed[1].x, 30, 1e-4);
    EXPECT_EQ(s->pushed[1].tu0, 0.5f);
    EXPECT_EQ(s->pushed[2].tv0, 0.5f);
    EXPECT_EQ(s->pushed[1].tu1, 0.0f);
    EXPECT_EQ(s->pushed[1].rhw, 1.0f);
    e.textures->texelOffset = 0.0f;

    // Strips: one point draws nothing; two points one quad with v from top to bottom.
    s->pushed.clear();
    s->pushes.clear();
    const float xs[3] = {10, 20, 30}, ys[3] = {10, 10, 10}, zs[3] = {1, 2, 3}, hw[3] = {4, 4, 4};
    const int32_t angles[3] = {0, 0, 0};
    const uint32_t colours[3] = {1, 2, 3};
    s->DrawStrip(xs, ys, zs, hw, angles, colours, 1, kSrc[0]);
    EXPECT_TRUE(s->pushed.empty());
    s->DrawStrip(xs, ys, zs, hw, angles, colours, 2, kSrc[0]);
    ASSERT_EQ(s->pushes, std::vector<uint32_t>{2});
    const Vertex2D* q = s->pushed.data();
    EXPECT_NEAR(q[0].y, 6, 1e-4);  // left: hw above the point
    EXPECT_NEAR(q[1].y, 14, 1e-4);
    EXPECT_EQ(q[0].tu0, 0.0f);
    EXPECT_EQ(q[1].tu0, 0.5f);
    EXPECT_EQ(q[0].tv0, 0.0f);
    EXPECT_EQ(q[2].tv0, 0.5f);  // point 1 at the rectangle's bottom (16 of 32)
    EXPECT_EQ(q[2].x, 20);
    EXPECT_EQ(q[2].diffuse, 2u);
    s->Release();
    t->Release();
}

TEST(CSprite2D, AttachedTexturesHoldOneReference)
{
    Engine e;
    CTexture* a = e.texture(8, 8);
    CTexture* b = e.texture(8, 8);
    CSprite2D* s = e.sprites->Create(12, 4, false);
    ASSERT_NE(s, nullptr);
    s->AttachTexture(4, a);
    EXPECT_EQ(a->refCount, 1u);
    s->AttachTexture(0, a);
    s->AttachTexture(1, a);
    EXPECT_EQ(a->refCount, 3u);
    s->AttachTexture(1, b);
    EXPECT_EQ(a->refCount, 2u);
    EXPECT_EQ(b->refCount, 2u);
    s->AttachTexture(0, nullptr);
    EXPECT_EQ(a->refCount, 1u);
    s->AttachTexture(0, a);
    s->Release();
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(b->refCount, 1u);
    a->Release();
    b->Release();
}

TEST(CSprite2D, RenderTellsTheStageCacheWhatItBound)
{
    Engine e;
    CTexture* a = e.texture(8, 8);
    CTexture* other = e.texture(8, 8);
    CSprite2D* s = e.sprites->Create(12, 1, false);
    ASSERT_NE(s, nullptr);
    s->AttachTexture(0, a);
    for (CTexture*& t : g_StageTextures)
        t = other;
    s->Begin();
    s->Draw({0, 0, 8, 8}, 0, kSrc, 0xFFFFFFFF, 1);
    s->End();
    s->Render();
    EXPECT_EQ(g_StageTextures[0], a);
    for (int stage = 1; stage < 4; ++stage)
        EXPECT_EQ(g_StageTextures[stage], nullptr);
    for (CTexture*& t : g_StageTextures)
        t = nullptr;
    s->Release();
    a->Release();
    other->Release();
}
