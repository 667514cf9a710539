// 3D sprites on the in-memory device: the vertices of the quad, ring, band
// and strips in the orienting style's axes, texture references, and the
// draw Render issues with the sprite's own world matrix.
#include "engine/csprite3d.h"

#include "d3d9_shim.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "engine/sin_table.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"

#include "sprite_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace sd = shim::d3d9;

namespace {

// Checks sprite geometry in three tests through a Recorder, which keeps the vertices a draw call
// pushes and the triangle count of each push, and in the last test through a sprite that is really
// rendered. The device runs in recording mode so that this last test can read back the draw Render
// issued. A CStyle passed to the draw calls supplies scale and, for quads, position. The global
// g_StageTextures is shared between tests, so the test that fills it empties it again.
struct Engine : SpriteEngine<CSprite3DMgr> {
    Engine() : SpriteEngine(NullDevice::RECORDING) {}
};
using Recorder = PushRecorder<CSprite3D, Vertex3D>;

// One rectangle for each of the four stages. The first covers the whole 64 x 32 texture used
// below, so its coordinates come out as exactly 0 and 1.
const SpriteRect kSrc[4] = {{0, 0, 64, 32}, {0, 0, 64, 64}, {16, 16, 16, 16}, {0, 0, 8, 8}};

// Update comes last so that it works from the position and scale written before it. No rotation is
// set, which keeps the expected corners along the plain x, y and z axes.
CStyle style_at(float px, float py, float pz, float scale)
{
    CStyle s;
    s.position[0] = px;
    s.position[1] = py;
    s.position[2] = pz;
    s.scale[0] = s.scale[1] = s.scale[2] = scale;
    s.Update();
    return s;
}

}  // namespace

TEST(CSprite3D, QuadLiesInTheStylePlane)
{
    Engine e;
    CTexture* t = e.texture(64, 32);
    Recorder* s = new Recorder(e.sprites);
    s->AttachTexture(0, t);
    struct Corner {
        float x, y, u, v;
    };
    // Two triangles that share corners 0 and 2, which are therefore listed twice. The texture's
    // left edge lies at +x, so u grows as x falls.
    const Corner want[6] = {{1, 1, 0, 0}, {-1, 1, 1, 0}, {-1, -1, 1, 1}, {-1, -1, 1, 1}, {1, -1, 0, 1}, {1, 1, 0, 0}};
    struct Case {
        CStyle style;
        float x, y, z;
        float scale, cx, cy, cz;
    };
    // In the last row the style's scale enlarges the quad but not the offset: corner 0 lands at (1
    // * 2 + 1, 1 * 2 + 2, 3) = (3, 4, 3).
    const Case cases[] = {
        {style_at(0, 0, 0, 1), 0, 0, 0, 1, 0, 0, 0},
        {style_at(5, 0, 0, 1), 0, 0, 0, 1, 5, 0, 0},   // the style's position centres it
        {style_at(0, 0, 0, 2), 1, 2, 3, 2, 1, 2, 3},   // scale doubles, (x, y, z) moves
    };
    for (const Case& c : cases) {
        // The recorder accumulates, so both lists are emptied before each case.
        s->pushed.clear();
        s->pushes.clear();
        s->Draw(&c.style, c.x, c.y, c.z, 2, 2, kSrc, 0xFF112233, 1);
        ASSERT_EQ(s->pushes, std::vector<uint32_t>{2});
        for (int i = 0; i < 6; ++i) {
            const Vertex3D& v = s->pushed[i];
            EXPECT_NEAR(v.x, want[i].x * c.scale + c.cx, 1e-5) << i;
            EXPECT_NEAR(v.y, want[i].y * c.scale + c.cy, 1e-5) << i;
            EXPECT_NEAR(v.z, c.cz, 1e-5) << i;
            EXPECT_EQ(v.diffuse, 0xFF112233u);
            EXPECT_EQ(v.tu0, want[i].u) << i;  // exactly 0 or 1 with texel 0
            EXPECT_EQ(v.tv0, want[i].v) << i;
            // Stage 1 is beyond the stage count of 1, so its coordinates stay zero.
            EXPECT_EQ(v.tu1, 0.0f);
        }
    }
    // A stage count past 4 computes four stages, reading no fifth rectangle.
    for (uint32_t stage = 1; stage < 4; ++stage)
        s->AttachTexture(stage, t);
    s->pushed.clear();
    const CStyle plain = style_at(0, 0, 0, 1);
    s->Draw(&plain, 0, 0, 0, 2, 2, kSrc, 0, 99);
    // Corner 2 takes the right edge of the fourth rectangle: 8 of 64 texels, or 0.125.
    EXPECT_EQ(s->pushed[2].tu3, 8.0f / 64);
    s->Release();
    t->Release();
}

TEST(CSprite3D, RingsAndBandsCentreOnTheGivenPoint)
{
    Engine e;
    Recorder* s = new Recorder(e.sprites);
    const CStyle moved = style_at(5, 0, 0, 1);
    const CStyle doubled = style_at(0, 0, 0, 2);
    // Centre (1, 2, 3), outer radius 10, inner radius 4, the outer colour before the inner one,
    // and four segments.
    s->DrawRing(&moved, 1, 2, 3, kSrc, 10, 4, 0xFF0000FF, 0xFF00FF00, 4, 1, 1);
    // Each segment is a push of its own with two triangles, so its vertices start at a multiple of
    // 6.
    ASSERT_EQ(s->pushes, std::vector<uint32_t>(4, 2));
    // Segment 0: inner rim at angle 0 is (0, -4), outer at angle 16384 is (10, 0);
    // the style's position is not added.
    EXPECT_NEAR(s->pushed[0].x, 1, 1e-4);
    EXPECT_NEAR(s->pushed[0].y, 2 - 4, 1e-4);
    // Four segments of 16384 make the full turn of 65536. Segment 0 ends after a quarter, where
    // the outer rim is at (10, 0) from the centre, giving (11, 2).
    EXPECT_NEAR(s->pushed[2].x, 1 + 10, 1e-4);
    EXPECT_NEAR(s->pushed[2].y, 2, 1e-4);
    EXPECT_EQ(s->pushed[0].diffuse, 0xFF00FF00u);
    EXPECT_EQ(s->pushed[2].diffuse, 0xFF0000FFu);
    // Every segment starts where the last ended: no gaps.
    for (int i = 1; i < 4; ++i) {
        // Vertex 0 is the inner rim at a segment's start and vertex 1 the inner rim at its end.
        EXPECT_NEAR(s->pushed[i * 6].x, s->pushed[(i - 1) * 6 + 1].x, 1e-4) << i;
        EXPECT_NEAR(s->pushed[i * 6].y, s->pushed[(i - 1) * 6 + 1].y, 1e-4) << i;
    }
    s->pushed.clear();
    s->DrawRing(&doubled, 0, 0, 0, kSrc, 10, 4, 0, 0, 4, 1, 1);
    // The style's scale applies to the radius: 10 * 2 = 20.
    EXPECT_NEAR(s->pushed[2].x, 20, 1e-4);

    // Bands: the rims at -h/2 and +h/2 along the front axis, centred on (x, y, z).
    s->pushed.clear();
    // Height 4 about z = 10 puts the rims at 8 and 12. As with the ring, the style's x of 5 is not
    // added, so the first vertex stays at x = 0.
    s->DrawCylinder(&moved, 0, 0, 10, kSrc, 8, 4, 0x7F, 4, 1, 1);
    ASSERT_EQ(s->pushed.size(), 24u);
    EXPECT_NEAR(s->pushed[0].x, 0, 1e-4);
    EXPECT_NEAR(s->pushed[0].y, -8, 1e-4);
    EXPECT_EQ(s->pushed[0].z, 8);
    EXPECT_EQ(s->pushed[1].z, 12);
    EXPECT_EQ(s->pushed[0].diffuse, 0x7Fu);

    // Nothing for segment counts of 0 or less.
    s->pushed.clear();
    for (int32_t segments : {0, -2}) {
        s->DrawRing(&moved, 0, 0, 0, kSrc, 5, 1, 0, 0, segments, 1, 1);
        s->DrawCylinder(&moved, 0, 0, 0, kSrc, 5, 1, 0, segments, 1, 1);
    }
    EXPECT_TRUE(s->pushed.empty());
    s->Release();
}

TEST(CSprite3D, StripsCrossInTheirPlane)
{
    Engine e;
    CTexture* t = e.texture(64, 32);
    Recorder* s = new Recorder(e.sprites);
    s->AttachTexture(0, t);
    // The coordinates differ in magnitude from axis to axis, so a mixed-up axis cannot pass
    // unnoticed. Half the strip's width is 3.
    const float xs[2] = {1, 2}, ys[2] = {10, 20}, zs[2] = {100, 200}, hw[2] = {3, 3};
    const uint32_t colours[2] = {5, 6};
    using Draw = void (CSprite3D::*)(const float*, const float*, const float*, const float*, const int32_t*,
                                      const uint32_t*, int32_t, const SpriteRect&);
    struct Case {
        Draw draw;
        int32_t angle;
        float left[3], right[3];  // point 0
    };
    // At angle 0 the left edge lies 3 below the point on the plane's second axis for XY and XZ,
    // but on its first axis for YZ. A quarter turn moves it to +3 on the other axis: in YZ, z =
    // 100 becomes 103.
    const Case cases[] = {
        {&CSprite3D::DrawStripXY, 0, {1, 7, 100}, {1, 13, 100}},
        {&CSprite3D::DrawStripXY, 16384, {4, 10, 100}, {-2, 10, 100}},
        {&CSprite3D::DrawStripYZ, 0, {1, 7, 100}, {1, 13, 100}},
        {&CSprite3D::DrawStripYZ, 16384, {1, 10, 103}, {1, 10, 97}},
        {&CSprite3D::DrawStripXZ, 0, {1, 10, 97}, {1, 10, 103}},
        {&CSprite3D::DrawStripXZ, 16384, {4, 10, 100}, {-2, 10, 100}},
    };
    for (const Case& c : cases) {
        s->pushed.clear();
        s->pushes.clear();
        // Both points get the same angle, so the strip does not twist between them.
        const int32_t angles[2] = {c.angle, c.angle};
        (s->*c.draw)(xs, ys, zs, hw, angles, colours, 1, kSrc[0]);
        // A single point spans no quad, so nothing may be pushed.
        EXPECT_TRUE(s->pushed.empty());
        (s->*c.draw)(xs, ys, zs, hw, angles, colours, 2, kSrc[0]);
        ASSERT_EQ(s->pushes, std::vector<uint32_t>{2});
        const Vertex3D* q = s->pushed.data();
        EXPECT_NEAR(q[0].x, c.left[0], 1e-4);
        EXPECT_NEAR(q[0].y, c.left[1], 1e-4);
        EXPECT_NEAR(q[0].z, c.left[2], 1e-4);
        EXPECT_NEAR(q[1].x, c.right[0], 1e-4);
        EXPECT_NEAR(q[1].y, c.right[1], 1e-4);
        EXPECT_NEAR(q[1].z, c.right[2], 1e-4);
        // Vertices 0 and 1 are the two edges at point 0, and the rectangle's width runs from left
        // to right between them.
        EXPECT_EQ(q[0].tu0, 0.0f);
        EXPECT_EQ(q[1].tu0, 1.0f);
        EXPECT_EQ(q[0].tv0, 0.0f);
        EXPECT_EQ(q[2].tv0, 1.0f);  // point 1 at the rectangle's bottom
        // Vertex 2 belongs to point 1 and carries that point's colour.
        EXPECT_EQ(q[2].diffuse, 6u);
    }
    s->Release();
    t->Release();
}

TEST(CSprite3D, TexturesRenderAndCreation)
{
    Engine e;
    CTexture* a = e.texture(8, 8);
    CTexture* b = e.texture(8, 8);
    EXPECT_EQ(e.sprites->Create(0, 1), nullptr);  // no vertices: nothing left behind
    EXPECT_EQ(e.sprites->Create(12, 5), nullptr);
    CSprite3D* s = e.sprites->Create(12, 1);
    ASSERT_NE(s, nullptr);
    // Stages run from 0 to 3; an attach to stage 4 is ignored and takes no reference.
    s->AttachTexture(4, a);
    EXPECT_EQ(a->refCount, 1u);
    s->AttachTexture(0, a);
    // Replacing the texture on a stage gives back the old one's reference: a returns to 1 while b
    // rises to 2.
    s->AttachTexture(0, b);
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(b->refCount, 2u);
    s->AttachTexture(1, a);

    // Filled with b beforehand, so the null expected at stage 2 proves that Render updates the
    // cache for a stage without a texture.
    for (CTexture*& t : g_StageTextures)
        t = b;
    // Update carries the new position into the world matrix that Render hands to the device.
    s->position[0] = 7;
    s->Update();
    s->Begin();
    const CStyle plain = style_at(0, 0, 0, 1);
    s->Draw(&plain, 0, 0, 0, 2, 2, kSrc, 0xFFFFFFFF, 2);
    s->End();
    // Leaves Render's own draw as the sole record to count.
    sd::ClearRecords(e.dev);
    s->Render();
    EXPECT_EQ(g_StageTextures[0], b);
    EXPECT_EQ(g_StageTextures[1], a);
    EXPECT_EQ(g_StageTextures[2], nullptr);
    const auto& draws = sd::Draws(e.dev);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_EQ(draws[0].fvf, 0x142u);
    // Compares all 16 floats bit for bit, 64 bytes in total.
    EXPECT_EQ(std::memcmp(&draws[0].transforms[0], s->world.Get(), 64), 0);
    // _41 is the x translation in Direct3D's row-vector matrices, here the position of 7.
    EXPECT_EQ(draws[0].transforms[0]._41, 7.0f);
    // The cache is global, so it is emptied before the textures are released and the next test
    // finds no pointers to them.
    for (CTexture*& t : g_StageTextures)
        t = nullptr;
    s->Release();
    // Releasing the sprite returned the reference it held on each texture, leaving the test's own.
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(b->refCount, 1u);
    a->Release();
    b->Release();
}
