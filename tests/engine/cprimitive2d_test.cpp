// 2D triangle and point lists on the in-memory device: what is stored, how
// it is clipped and sorted, what is drawn, and the refill after a reset.
#include "engine/cprimitive2d.h"

#include "d3d9_shim.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

#include "null_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace sd = shim::d3d9;

namespace {

// The device belongs to the NullDevice base, which is built before the managers and destroyed
// after them. The screen mapping and the draw counter are globals shared with other tests, so they
// are set anew here.
struct Engine : NullDevice {
    CPrimitive2DMgr* prims = nullptr;
    CPoint2DMgr* points = nullptr;
    Engine() : NullDevice(1280, 720, NullDevice::RECORDING)
    {
        prims = new CPrimitive2DMgr(dev);
        points = new CPoint2DMgr(dev);
        // With scale 1 and offset 0 a stored position is the pushed one less half a pixel.
        g_ScreenScaleX = g_ScreenScaleY = 1.0f;
        g_ScreenOffsetX = g_ScreenOffsetY = 0.0f;
        g_DrawnPrimitives2D = 0;
    }
    ~Engine()
    {
        delete points;
        delete prims;
    }
};

Vertex2D v(float x, float y, float z = 0.0f, uint32_t colour = 0xFFFFFFFF)
{
    Vertex2D out{};
    out.x = x;
    out.y = y;
    out.z = z;
    out.rhw = 1.0f;
    out.diffuse = colour;
    return out;
}

// The stored vertices (20-byte type 0 records) as x, y pairs.
std::vector<std::pair<float, float>> stored(const CPrimitive2DBase* p)
{
    std::vector<std::pair<float, float>> out;
    for (uint32_t i = 0; i < p->storedVertices; ++i) {
        float xy[2];
        // The store is raw bytes, so the floats are copied out; x and y are the first 8 bytes of a
        // record.
        std::memcpy(xy, p->vertexStore + i * p->vertexSize, 8);
        out.emplace_back(xy[0], xy[1]);
    }
    return out;
}

}  // namespace

TEST(CPrimitive2D, TwoTrianglesAreStoredMappedAndDrawn)
{
    Engine e;
    CPrimitive2D* p = e.prims->Create(16, 0, false);
    ASSERT_NE(p, nullptr);
    // Only the x scale and the y offset are changed, so a mix-up of axes or of scale and offset
    // would show: x becomes 1280 * 1.5 - 0.5 = 1919.5 and y becomes 720 + 40 - 0.5 = 759.5.
    g_ScreenScaleX = 1.5f;
    g_ScreenOffsetY = 40.0f;
    const Vertex2D quad[6] = {v(0, 0, 0, 0x80000000), v(1280, 0, 0, 0x80000000), v(1280, 720, 65535, 0x80000000),
                              v(0, 0, 0, 0x80000000), v(1280, 720, 65535, 0x80000000), v(0, 720, 0, 0x80000000)};
    p->Begin();
    ASSERT_TRUE(p->Push(quad, 2));
    EXPECT_EQ(p->storedVertices, 6u);
    EXPECT_EQ(p->GetPushedCount(), 6u);
    p->End();
    p->Render();
    EXPECT_EQ(g_DrawnPrimitives2D, 2u);
    const auto& draws = sd::Draws(e.dev);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_EQ(draws[0].fvf, 0x44u);
    EXPECT_EQ(draws[0].stride, 20u);
    ASSERT_EQ(draws[0].vertices.size(), 6u * 20);
    float f[5];
    // The third vertex, 40 bytes in, is the one with every coordinate non-zero. Its depth of 65535
    // maps to about 1.
    std::memcpy(f, draws[0].vertices.data() + 2 * 20, 20);
    EXPECT_EQ(f[0], 1280 * 1.5f - 0.5f);
    EXPECT_EQ(f[1], 720 + 40.0f - 0.5f);
    EXPECT_EQ(f[2], 65535 * 1.5259022e-5f);
    uint32_t colour;
    // The colour follows x, y, z and rhw, four floats or 16 bytes.
    std::memcpy(&colour, draws[0].vertices.data() + 16, 4);
    EXPECT_EQ(colour, 0x80000000u);
    // Beyond the capacity: what was stored stays.
    EXPECT_TRUE(p->Push(quad, 2));
    // There is no Begin in between, so these pushes add to the first 6 vertices: the one before
    // brings 12, this one fits a single triangle for 15, and the next would need 18.
    EXPECT_FALSE(p->Push(quad, 2)) << "16 vertices hold five triangles";
    EXPECT_EQ(p->storedVertices, 15u);
    p->Release();
}

TEST(CPrimitive2D, ClipsToTheRectangle)
{
    Engine e;
    CPrimitive2D* p = e.prims->Create(64, 0, false);
    ASSERT_NE(p, nullptr);
    const int32_t rect[4] = {100, 100, 200, 200};
    e.prims->SetClipRect(rect);
    struct Case {
        const char* what;
        // The .5 coordinates lose their half pixel in the mapping: 100.5 becomes 100, exactly on
        // the edge, so the clip is seen to work on mapped positions.
        Vertex2D t[3];
        // A clipped polygon of n corners is stored as n - 2 triangles: 4 corners give 6 vertices,
        // 5 give 9. In the corner case the slanted side passes through (100, 100), so the visible
        // shape is a square, and 9 means one of its corners is stored twice.
        uint32_t vertices;
    } cases[] = {
        {"wholly left", {v(0, 120), v(50, 150), v(20, 180)}, 0},
        {"wholly inside", {v(120, 120), v(150, 150), v(120, 180)}, 3},
        {"crossing the left edge: a quadrilateral", {v(50.5f, 120.5f), v(150.5f, 120.5f), v(150.5f, 180.5f)}, 6},
        {"a vertex exactly on the edge is inside", {v(100.5f, 120.5f), v(150.5f, 120.5f), v(150.5f, 180.5f)}, 3},
        {"crossing a corner", {v(50.5f, 150.5f), v(150.5f, 50.5f), v(150.5f, 150.5f)}, 9},
    };
    for (const Case& c : cases) {
        // Begin empties the store, so each case counts its own vertices.
        p->Begin();
        ASSERT_TRUE(p->Push(c.t, 1)) << c.what;
        EXPECT_EQ(p->storedVertices, c.vertices) << c.what;
        for (auto [x, y] : stored(p)) {
            EXPECT_GE(x, 100.0f) << c.what;
            EXPECT_LE(x, 200.0f) << c.what;
            EXPECT_GE(y, 100.0f) << c.what;
        }
    }
    // The crossing point takes its share of the colour and depth.
    Vertex2D t[3] = {v(0.5f, 150.5f, 0, 0xFF000000), v(200.5f, 150.5f, 0, 0xFF0000C8), v(150.5f, 199.5f, 0, 0xFF000000)};
    // The first side runs from x 0 to x 200 once mapped, so the edge at 100 cuts it in the middle:
    // blue C8 (200) becomes 64 (100), and alpha is FF at both ends and stays.
    p->Begin();
    p->Push(t, 1);
    bool found = false;
    for (uint32_t i = 0; i < p->storedVertices; ++i) {
        Vertex2D s;
        std::memcpy(&s, p->vertexStore + i * 20, 20);
        // Looked up by position, so the test does not depend on the order of the clipped corners.
        // The other side crosses x = 100 at a different y, and these whole values are exact in
        // float.
        if (s.x == 100.0f && s.y == 150.0f) {
            EXPECT_EQ(s.diffuse, 0xFF000064u) << "half way: blue 100";
            found = true;
        }
    }
    EXPECT_TRUE(found);
    p->Release();
}

TEST(CPrimitive2D, SortsByDepthBuckets)
{
    Engine e;
    CPrimitive2D* p = e.prims->Create(30, 0, true);
    ASSERT_NE(p, nullptr);
    // Each triangle gets its own x, by which it is recognised in the drawn buffer.
    auto tri = [](float depth, float x) {
        return std::vector<Vertex2D>{v(x, 0, depth), v(x + 1, 0, depth), v(x, 1, depth)};
    };
    p->Begin();
    p->Push(tri(40000, 10).data(), 1);
    p->Push(tri(10000, 20).data(), 1);
    p->Push(tri(65535, 30).data(), 1);  // key 8191: dropped
    p->Push(tri(10000, 40).data(), 1);  // same bucket as the second
    // Three of the four triangles are kept; the dropped one takes no room.
    EXPECT_EQ(p->storedVertices, 9u);
    p->End();
    p->Render();
    const auto& draws = sd::Draws(e.dev);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 9u * 20);
    float first[3];
    for (int t = 0; t < 3; ++t)
        std::memcpy(&first[t], draws[0].vertices.data() + t * 60, 4);
    EXPECT_EQ(first[0], 9.5f) << "depth 40000 comes first";
    EXPECT_EQ(first[1], 39.5f) << "then the bucket of 10000, last pushed first";
    EXPECT_EQ(first[2], 19.5f);
    p->Release();
}

TEST(CPrimitive2D, ScalingAndPerspective)
{
    Engine e;
    CPrimitive2D* p = e.prims->Create(16, 0, false);
    ASSERT_NE(p, nullptr);
    // Points move away from the centre (640, 360) by the factor: 740 lies 100 to its right, so it
    // goes to 640 + 200 = 840. The call comes after Create and still reaches the existing object.
    e.prims->SetScaling(true, 640, 360, 2.0f);
    const Vertex2D t[3] = {v(740, 360), v(740, 361), v(741, 360)};
    p->Begin();
    p->Push(t, 1);
    EXPECT_EQ(stored(p)[0].first, 840.0f - 0.5f);
    CPrimitive2D* later = e.prims->Create(16, 0, false);
    EXPECT_EQ(later->scalingOn, 0) << "objects created later keep their own values";
    later->Release();
    p->Release();
}

TEST(CPrimitive2D, RedrawsTheSameVerticesAfterADeviceReset)
{
    Engine e;
    CPrimitive2D* p = e.prims->Create(16, 0, false);
    ASSERT_NE(p, nullptr);
    const Vertex2D t[3] = {v(10, 10, 0, 0xFF112233), v(100, 10, 0, 0xFF112233), v(10, 100, 0, 0xFF112233)};
    p->Begin();
    p->Push(t, 1);
    p->End();
    p->Render();
    // The order matters: the buffers must be let go before Reset, which fails while default-pool
    // resources exist, and can be made again only after it.
    sd::SimulateDeviceLoss(e.dev, 0);
    e.prims->OnLostDevice();
    // The manager's list links plain CBaseObject nodes; the cast holds because this manager
    // creates 2D primitives.
    for (CBaseObject* o = e.prims->head; o; o = o->next)
        static_cast<CPrimitive2DBase*>(o)->OnLostDevice();
    EXPECT_EQ(p->vertexBuffer, nullptr);
    p->Render();  // nothing to draw from while the buffer is gone
    ASSERT_EQ(e.dev->Reset(&e.pp), D3D_OK) << "no default-pool buffer is left alive";
    for (CBaseObject* o = e.prims->head; o; o = o->next)
        static_cast<CPrimitive2DBase*>(o)->OnResetDevice();
    sd::SetRecording(e.dev, true);
    p->Render();
    const auto& draws = sd::Draws(e.dev);
    // With fewer than two draws, front and back would be the same one and the comparison below
    // would prove nothing.
    ASSERT_GE(draws.size(), 2u);
    // Nothing was pushed since the loss, so equal bytes mean the new buffer was filled from the
    // object's own vertex store.
    EXPECT_EQ(draws.front().vertices, draws.back().vertices);
    p->Release();
}

TEST(CPoint2D, HoldsItsCapacityLessOne)
{
    Engine e;
    CPoint2D* p = e.points->Create(4);
    ASSERT_NE(p, nullptr);
    const Vertex2D pts[4] = {v(1.4f, 2.6f), v(3, 4), v(5, 6), v(7, 8)};
    p->Begin();
    // Push reports failure yet keeps the points that fit, three of the four.
    EXPECT_FALSE(p->Push(pts, 4));
    EXPECT_EQ(p->storedVertices, 3u);
    // Snapping goes to the nearest pixel and not toward zero: 1.4 becomes 1 and 2.6 becomes 3, and
    // then the half pixel is taken off.
    EXPECT_EQ(stored(p)[0].first, 1.0f - 0.5f) << "snapped to the pixel";
    EXPECT_EQ(stored(p)[0].second, 3.0f - 0.5f);
    p->End();
    p->Render();
    EXPECT_EQ(g_DrawnPrimitives2D, 3u);
    p->Release();
}
