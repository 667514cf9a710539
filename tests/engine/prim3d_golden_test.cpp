// The engine scene "prim3d" (triangles and points under a turned world
// style, 3D axis lines, 2D lines through a clipping rectangle) drawn by the
// same scene function engine_shot uses. On OpenGL the frame must match
// tests/engine/golden/prim3d.png within 2 per channel; on the in-memory
// device the draws must carry the expected formats, transforms and counts.
// After a lost device and a reset the scene, drawn again without new
// pushes, must come out the same.
//
// TAV_UPDATE_GOLDEN=1 writes the frame as the new golden picture (review it
// before committing it).
#include "scene_golden.h"
#include "test_paths.h"
#include "d3d9_shim.h"
#include "platform/camera.h"
#include "platform/game3d.h"
#include "platform/window_proc.h"
#include "tools/lib/engine_scenes.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace sd = shim::d3d9;

namespace {

class Prim3D : public EngineSceneTest {
protected:
    void SetUp() override
    {
        EngineSceneTest::SetUp();
        if (!Ready())
            return;
        std::string error;
        ASSERT_TRUE(prim3d_make(scene_, error)) << error;
    }
    void TearDown() override
    {
        prim3d_free(scene_);
        EngineSceneTest::TearDown();
    }
    prim3d_scene scene_;
};

TEST_P(Prim3D, MatchesTheReviewedScene)
{
    g_DrawnPrimitives2D = g_DrawnPrimitives3D = 0;
    sd::ClearRecords(g_pDevice);
    prim3d_draw(scene_);
    if (GetParam() == sd::Backend::Null) {
        const auto& draws = sd::Draws(g_pDevice);
        ASSERT_EQ(draws.size(), 4u);
        struct Want {
            D3DPRIMITIVETYPE type;
            UINT count;
            DWORD fvf;
            bool turned;
        };
        const Want want[4] = {{D3DPT_TRIANGLELIST, 6, 0x42, true},
                              {D3DPT_POINTLIST, 24, 0x42, true},
                              {D3DPT_LINELIST, 3, 0x42, false},
                              {D3DPT_LINELIST, 8, 0x44, false}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(draws[i].type, want[i].type) << i;
            EXPECT_EQ(draws[i].primitiveCount, want[i].count) << i;
            EXPECT_EQ(draws[i].fvf, want[i].fvf) << i;
            if (i == 3)
                continue;
            // World: the drawable's own style; view and projection: camera 0.
            EXPECT_EQ(std::memcmp(&draws[i].transforms[1], g_Cameras[0].view.Get(), 64), 0) << i;
            EXPECT_EQ(std::memcmp(&draws[i].transforms[2], g_Cameras[0].projection.Get(), 64), 0) << i;
            EXPECT_EQ(draws[i].transforms[0]._13 != 0.0f, want[i].turned) << i;
        }
        EXPECT_EQ(g_DrawnPrimitives3D, 6u + 24u + 3u);
        // The outline's four sides, three lines through or inside, and the
        // line beside a corner as its one crossing point (the line wholly
        // right is dropped).
        EXPECT_EQ(g_DrawnPrimitives2D, 8u);
        return;
    }
    scene_match_golden("prim3d");
}

TEST_P(Prim3D, RedrawsTheSameAfterADeviceReset)
{
    scene_redraw_after_reset_check([this] { prim3d_draw(scene_); }, 4, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Backends, Prim3D, ::testing::Values(sd::Backend::Null, sd::Backend::GL),
                         backend_test_name);

}  // namespace
