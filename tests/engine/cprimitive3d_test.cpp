// 3D triangle, point and line lists and 2D line lists on the in-memory
// device: capacities, stored bytes, draws with their world matrices, the 2D
// line clipping, and the refill after a device reset.
#include "engine/cline2d.h"
#include "engine/cline3d.h"
#include "engine/cprimitive3d.h"

#include "d3d9_shim.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

#include "null_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace sd = shim::d3d9;

namespace {

struct Engine : NullDevice {
    CPrimitive3DMgr* prims = nullptr;
    CPoint3DMgr* points = nullptr;
    CLine3DMgr* lines3 = nullptr;
    CLine2DMgr* lines2 = nullptr;
    Engine() : NullDevice(320, 240, NullDevice::RECORDING)
    {
        prims = new CPrimitive3DMgr(dev);
        points = new CPoint3DMgr(dev);
        lines3 = new CLine3DMgr(dev);
        lines2 = new CLine2DMgr(dev);
        g_ScreenScaleX = g_ScreenScaleY = 1.0f;
        g_ScreenOffsetX = g_ScreenOffsetY = 0.5f;  // transformed ends land on whole pixels
        g_DrawnPrimitives2D = g_DrawnPrimitives3D = 0;
    }
    ~Engine()
    {
        delete lines2;
        delete lines3;
        delete points;
        delete prims;
        g_ScreenOffsetX = g_ScreenOffsetY = 0.0f;
    }
};

Vertex3D v3(float x, float y, float z, uint32_t colour = 0xFF00FF00)
{
    Vertex3D v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.diffuse = colour;
    float* t = &v.tu0;
    for (int i = 0; i < 8; ++i) t[i] = 0.125f * static_cast<float>(i + 1);
    return v;
}

Vertex2D v2(float x, float y, uint32_t colour = 0xFFFFFFFF)
{
    Vertex2D v{};
    v.x = x;
    v.y = y;
    v.rhw = 1.0f;
    v.diffuse = colour;
    return v;
}

TEST(CPrimitive3D, TrianglesFillToCapacityAndDrawWithTheirWorld)
{
    Engine e;
    CPrimitive3D* p = e.prims->Create(6, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->fvf, 0x242u);
    EXPECT_EQ(p->vertexSize, 32u);
    const Vertex3D tri[3] = {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)};
    p->Render();  // nothing pushed: no draw, no transform set
    EXPECT_TRUE(sd::Draws(e.dev).empty());
    p->Begin();
    EXPECT_TRUE(p->Push(tri, 1));
    EXPECT_TRUE(p->Push(tri, 1));
    EXPECT_FALSE(p->Push(tri, 1));
    EXPECT_EQ(p->storedVertices, 6u);
    EXPECT_EQ(p->GetPushedCount(), 9u);
    // Type 2 keeps position, colour and the first two coordinate pairs.
    EXPECT_EQ(std::memcmp(p->vertexStore + 32, &tri[1], 32), 0);
    p->position[0] = 5.0f;
    p->Update();
    p->End();
    p->Render();
    EXPECT_EQ(g_DrawnPrimitives3D, 2u);
    const auto& draws = sd::Draws(e.dev);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_EQ(draws[0].fvf, 0x242u);
    EXPECT_EQ(draws[0].stride, 32u);
    EXPECT_EQ(draws[0].transforms[0]._41, 5.0f);
    EXPECT_EQ(std::memcmp(draws[0].vertices.data(), p->vertexStore, 6 * 32), 0);
    p->Begin();
    EXPECT_EQ(p->GetPushedCount(), 0u);  // the triangle list's Begin restarts the count
    p->Release();
    EXPECT_EQ(e.prims->Create(6, 5), nullptr);  // no such vertex type
}

TEST(CPoint3D, PointsHoldOneLessThanCapacityAndKeepCounting)
{
    Engine e;
    CPoint3D* p = e.points->Create(4);
    ASSERT_NE(p, nullptr);
    const Vertex3D pts[4] = {v3(0, 0, 0), v3(1, 0, 0), v3(2, 0, 0), v3(3, 0, 0)};
    p->Begin();
    EXPECT_FALSE(p->Push(pts, 4));
    EXPECT_EQ(p->storedVertices, 3u);
    EXPECT_EQ(p->storeUsed, 3u * 16);
    p->Begin();
    EXPECT_EQ(p->GetPushedCount(), 4u);  // the point list's Begin keeps the count
    EXPECT_TRUE(p->Push(pts, 3));
    p->End();
    p->Render();
    const auto& draws = sd::Draws(e.dev);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, D3DPT_POINTLIST);
    EXPECT_EQ(draws[0].primitiveCount, 3u);
    EXPECT_EQ(draws[0].fvf, 0x42u);
    EXPECT_EQ(g_DrawnPrimitives3D, 3u);
    p->Release();
}

TEST(CLine3D, LinesStoreColourOnlyAndRedrawAfterAReset)
{
    Engine e;
    CLine3D* l = e.lines3->Create(5);
    ASSERT_NE(l, nullptr);
    const Vertex3D seg[6] = {v3(0, 0, 0), v3(1, 0, 0), v3(0, 0, 0), v3(0, 1, 0), v3(0, 0, 0), v3(0, 0, 1)};
    l->Begin();
    EXPECT_FALSE(l->Push(seg, 3));  // five vertices hold two lines
    EXPECT_EQ(l->storedVertices, 4u);
    EXPECT_EQ(l->GetPushedCount(), 6u);
    l->End();
    l->Render();
    const std::vector<uint8_t> before = sd::Draws(e.dev).back().vertices;
    ASSERT_EQ(before.size(), 4u * 16);
    EXPECT_EQ(std::memcmp(before.data() + 16, &seg[1], 16), 0);
    EXPECT_EQ(sd::Draws(e.dev).back().primitiveCount, 2u);

    e.lines3->OnLostDevice();
    l->End();     // no buffer: nothing to do
    l->Render();  // nor to draw
    EXPECT_EQ(sd::Draws(e.dev).size(), 1u);
    e.lines3->OnResetDevice();
    l->Render();  // no new push: the same lines
    ASSERT_EQ(sd::Draws(e.dev).size(), 2u);
    EXPECT_EQ(sd::Draws(e.dev).back().vertices, before);
    l->Release();
}

TEST(CLine2D, ClipsEachLineToTheRectangle)
{
    Engine e;
    CLine2D* l = e.lines2->Create(64);
    ASSERT_NE(l, nullptr);
    // Coordinates are kept positive so the pixel snapping (toward zero)
    // leaves them whole: the rectangle 100, 100, 200, 200.
    const int32_t rect[4] = {100, 100, 200, 200};
    e.lines2->SetClipRect(rect);
    struct Case {
        const char* what;
        Vertex2D line[2];
        std::vector<std::pair<float, float>> want;
    } cases[] = {
        {"crossing the left edge", {v2(50, 150), v2(150, 150)}, {{100, 150}, {150, 150}}},
        {"wholly right", {v2(250, 110), v2(300, 190)}, {}},
        {"crossing left and right", {v2(80, 110), v2(220, 180)}, {{100, 120}, {200, 170}}},
        // Beside a corner: no edge drops it; the top edge's clip leaves the
        // point where the line's extension meets that edge, twice.
        {"beside the top-right corner", {v2(0, 50), v2(300, 110)}, {{250, 100}, {250, 100}}},
        {"beside the top-left corner", {v2(40, 150), v2(150, 40)}, {{90, 100}, {90, 100}}},
        {"inside", {v2(110, 110), v2(190, 120)}, {{110, 110}, {190, 120}}},
        {"from the bottom through the top", {v2(140, 250), v2(160, 50)}, {{145, 200}, {155, 100}}},
    };
    for (const Case& c : cases) {
        l->Begin();
        ASSERT_TRUE(l->Push(c.line, 1)) << c.what;
        ASSERT_EQ(l->storedVertices, c.want.size()) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i) {
            float xy[2];
            std::memcpy(xy, l->vertexStore + i * 20, 8);
            EXPECT_NEAR(xy[0], c.want[i].first, 1e-3) << c.what << " end " << i;
            EXPECT_NEAR(xy[1], c.want[i].second, 1e-3) << c.what << " end " << i;
        }
    }
    // Colours at a clipped end: interpolated, each channel truncated.
    const Vertex2D fade[2] = {v2(0, 150, 0xFF000000), v2(200, 150, 0xFF0000FF)};
    l->Begin();
    ASSERT_TRUE(l->Push(fade, 1));
    uint32_t colour = 0;
    std::memcpy(&colour, l->vertexStore + 16, 4);
    EXPECT_EQ(colour, 0xFF00007Fu);  // halfway: 127.5 truncated
    l->Release();
}

TEST(CLine2D, CapacityCountsRefusedLinesAndRenders)
{
    Engine e;
    CLine2D* l = e.lines2->Create(10);
    ASSERT_NE(l, nullptr);
    const Vertex2D seg[2] = {v2(1, 1), v2(9, 9)};
    l->Begin();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(l->Push(seg, 1));
    EXPECT_FALSE(l->Push(seg, 1));
    EXPECT_EQ(l->storedVertices, 8u);
    EXPECT_EQ(l->GetPushedCount(), 10u);
    l->End();
    l->Render();
    const auto& draws = sd::Draws(e.dev);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, D3DPT_LINELIST);
    EXPECT_EQ(draws[0].primitiveCount, 4u);
    EXPECT_EQ(draws[0].fvf, 0x44u);
    EXPECT_EQ(g_DrawnPrimitives2D, 4u);
    l->Release();
}

}  // namespace
