// The engine scene tests: the engine opened on a 320 x 240 back buffer of
// the parameter's back end that keeps its presented frames, a lost device
// and its reset, and the scenes' frames against their reviewed golden
// pictures (tests/engine/golden/SCENE.png), within 2 per channel. A mismatch
// leaves the frame as SCENE_got.png in the build folder; TAV_UPDATE_GOLDEN=1
// writes the frame as the new golden picture instead (review it before
// committing).
#pragma once

#include "frame_golden.h"
#include "test_paths.h"
#include "d3d9_shim.h"
#include "platform/game3d.h"
#include "tools/lib/engine_scenes.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

inline void scene_match_golden(const char* scene)
{
    golden_check(std::string(TAV_SOURCE_DIR) + "/tests/engine/golden/" + scene + ".png", front_image(),
                 {2, 0, std::string(scene) + "_got.png", ""});
}

// The device lost and reset as the game resets it; the caller checks with
// ASSERT_NO_FATAL_FAILURE.
inline void scene_device_lose_and_reset()
{
    shim::d3d9::SimulateDeviceLoss(g_pDevice);
    for (int poll = 0; poll < 4 && g_pDevice->TestCooperativeLevel() == D3DERR_DEVICELOST; ++poll) {
    }
    ASSERT_EQ(g_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    Game3D::Reset(false);
    ASSERT_EQ(g_pDevice->TestCooperativeLevel(), D3D_OK);
}

// Draws the scene with `draw`, loses and resets the device and draws it
// again without new pushes: the frame must come out the same and, on the
// in-memory device, the `count` draws carry the same vertices as before.
template <typename Draw>
void scene_redraw_after_reset_check(Draw draw, size_t count, shim::d3d9::Backend backend)
{
    namespace sd = shim::d3d9;
    draw();
    const image_rgba before = front_image();
    std::vector<std::vector<uint8_t>> drawn;
    for (const auto& d : sd::Draws(g_pDevice))
        drawn.push_back(d.vertices);
    ASSERT_NO_FATAL_FAILURE(scene_device_lose_and_reset());
    sd::ClearRecords(g_pDevice);
    draw();  // no new push
    EXPECT_EQ(front_image().rgba, before.rgba);
    if (backend != sd::Backend::Null)
        return;
    const auto& draws = sd::Draws(g_pDevice);
    ASSERT_EQ(draws.size(), count);
    ASSERT_GE(drawn.size(), count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(draws[i].vertices, drawn[drawn.size() - count + i]) << i;
}

// A scene test on each back end: SetUp opens the engine (OpenGL is skipped
// where there is no context), TearDown closes it. A test class's own SetUp
// calls this one first and returns when it skipped or failed.
class EngineSceneTest : public ::testing::TestWithParam<shim::d3d9::Backend> {
public:
    static constexpr int kW = 320, kH = 240;

protected:
    void SetUp() override
    {
        shim::d3d9::SetBackend(GetParam());
        shim::d3d9::ResetProfile();
        std::string error;
        if (!engine_scene_open(kW, kH, error)) {
            if (GetParam() == shim::d3d9::Backend::GL)
                GTEST_SKIP() << "no OpenGL 3.3 context here";
            FAIL() << error;
        }
        open_ = true;
        shim::d3d9::KeepFrontImage(g_pDevice, true);
    }
    void TearDown() override
    {
        if (open_)
            engine_scene_close();
        open_ = false;
        shim::d3d9::ClearBackendChoice();
        shim::d3d9::ResetProfile();
    }
    // Whether the base SetUp left the test to run.
    bool Ready() const { return open_ && !IsSkipped() && !HasFatalFailure(); }
    image_rgba Frame() { return front_image(); }
    bool open_ = false;
};
