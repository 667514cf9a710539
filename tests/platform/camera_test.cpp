// Cameras and lights: the pool's start, the applied camera on the device,
// and the bytes of the light parameter block.
#include "platform/camera.h"

#include <gtest/gtest.h>

#include <cstring>

#include "d3d9_shim.h"
#include "game3d_fixture.h"
#include "platform/collision.h"

namespace {

// Drives the camera pool, the applied camera and the light block through their globals, then reads
// the results back from the holders, the device and raw bytes. The pool takes its size from
// g_CameraCount when it is created, and ApplyCurrentCamera acts on the camera that g_CurrentCamera
// picks. These globals outlive a test, so both camera tests end by releasing the pool with the
// index at -1 and the count at 0.
bool is_identity(const CMatrix& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.At(r, c) != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

TEST(Camera, PoolStartsAsIdentitiesAndAppliesNothingWithoutACamera)
{
    // Zero leaves the size to InitCameraPool, which writes its choice of 32 back.
    g_CameraCount = 0;
    ASSERT_TRUE(InitCameraPool());
    EXPECT_EQ(g_CameraCount, 32u);
    for (const CMatrix* m : {&g_ProjectionMatrix, &g_ViewMatrix, &g_ViewProjectionMatrix, &g_InverseViewProjectionMatrix})
        EXPECT_TRUE(is_identity(*m));
    EXPECT_TRUE(is_identity(g_Cameras[31].viewProjection));
    g_CurrentCamera = -1;
    // A marker: were index -1 or 32 taken for camera 0, this 5 would show up in g_CameraPosition.
    g_Cameras[0].position[0] = 5.0f;
    ApplyCurrentCamera();
    EXPECT_EQ(g_CameraPosition[0], 0.0f);
    g_CurrentCamera = 32;  // past the pool: nothing either
    ApplyCurrentCamera();
    EXPECT_EQ(g_CameraPosition[0], 0.0f);
    g_CurrentCamera = -1;
    ReleaseCameraPool();
    EXPECT_EQ(g_Cameras, nullptr);
    g_CameraCount = 0;
}

TEST(Camera, AppliedCameraReachesTheHoldersTheDeviceAndTheResetDevice)
{
    ASSERT_TRUE(game3d_test::start());
    g_CameraCount = 2;
    ASSERT_TRUE(InitCameraPool());
    Camera& c = g_Cameras[1];
    c.inUse = 1;
    c.refCount = 1;
    c.view.Identity();
    // Vectors are rows here, so the translation sits in row 3. Moving the world by +10 puts the
    // eye at z = -10, the position set below.
    c.view.At(3, 2) = 10.0f;  // the world moved 10 along z
    c.projection.Scaling(0.5f, 0.5f, 0.25f);
    c.viewProjection = c.view.Multiply(c.projection);
    c.position[2] = -10.0f;
    g_CurrentCamera = 1;
    ApplyCurrentCamera();
    EXPECT_EQ(g_CameraPosition[2], -10.0f);
    // The inverse undoes the projection's scale: 1 / 0.5 = 2. Its row 3 holds only the view's
    // translation undone, hence -10 in the next check.
    EXPECT_EQ(g_InverseViewProjectionMatrix.At(0, 0), 2.0f);
    EXPECT_EQ(g_InverseViewProjectionMatrix.At(3, 2), -10.0f);
    D3DMATRIX view{}, proj{};
    g_pDevice->GetTransform(D3DTS_VIEW, &view);
    g_pDevice->GetTransform(D3DTS_PROJECTION, &proj);
    EXPECT_EQ(view._43, 10.0f);
    EXPECT_EQ(proj._33, 0.25f);
    // The clip box's near bottom-left corner, back in world space.
    EXPECT_FLOAT_EQ(g_FrustumCorners[0][0], -2.0f);
    // The corner (-1, -1, 0) goes back as x = -1 * 2 = -2 and z = 0 * 4 - 10 = -10.
    EXPECT_FLOAT_EQ(g_FrustumCorners[0][2], -10.0f);

    // The device's initial state forgets the camera; a reset applies it again.
    Game3D::InitDeviceState();
    EXPECT_EQ(g_CurrentCamera, -1);
    g_CurrentCamera = 1;
    const D3DMATRIX identity{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    // Wipes the device's view, so the 10 read after the reset must come from the camera being
    // applied again.
    g_pDevice->SetTransform(D3DTS_VIEW, &identity);
    Game3D::Reset(true);
    g_pDevice->GetTransform(D3DTS_VIEW, &view);
    EXPECT_EQ(view._43, 10.0f);

    g_CurrentCamera = -1;
    ReleaseCameraPool();
    g_CameraCount = 0;
    game3d_test::stop();
}

TEST(Lights, ParameterBlockBytes)
{
    ASSERT_TRUE(InitLights());
    EXPECT_EQ(g_Lights[2].Range, 100.0f);
    EXPECT_EQ(g_Lights[2].Attenuation2, 0.1f);
    EXPECT_EQ(g_Lights[2].Ambient.r, 1.0f);
    g_Lights[0].Specular = {0.25f, 0.5f, 0.75f, 1.0f};
    g_Lights[1].Diffuse = {1, 2, 3, 4};
    LightParameterBlock block;
    // The fill shows that GetLightParameters writes zeros for lights that are off instead of
    // skipping them.
    std::memset(&block, 0xAB, sizeof block);
    GetLightParameters(block);
    uint8_t want[272] = {};
    const float specular[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(want + 240, specular, 16);  // light 0's specular even while it is off
    EXPECT_EQ(std::memcmp(&block, want, sizeof want), 0);

    struct Case {
        D3DLIGHTTYPE type;
        int32_t directional;
    };
    for (const Case& c : {Case{D3DLIGHT_POINT, 0}, Case{D3DLIGHT_SPOT, 0}, Case{D3DLIGHT_DIRECTIONAL, 1}}) {
        g_Lights[1].Type = c.type;
        g_Lights[1].Position = {1, 2, 3};
        g_Lights[1].Direction = {4, 5, 6};
        g_LightEnabled[1] = 1;
        GetLightParameters(block);
        const int32_t ints[2] = {block.isUse[1], block.isDirectional[1]};
        EXPECT_EQ(ints[0], 1);
        EXPECT_EQ(ints[1], c.directional);
        float row[4];
        // One float a light from byte 32, so light 1's is 4 bytes on; the rows read below take 16
        // bytes a light.
        std::memcpy(row, reinterpret_cast<const uint8_t*>(&block) + 32 + 4, 4);
        EXPECT_EQ(row[0], 0.1f);  // attenuation 1
        std::memcpy(row, reinterpret_cast<const uint8_t*>(&block) + 48 + 16, 16);
        EXPECT_EQ(row[3], 1.0f);
        EXPECT_EQ(row[1], 2.0f);
        std::memcpy(row, reinterpret_cast<const uint8_t*>(&block) + 112 + 16, 16);
        EXPECT_EQ(row[0], 4.0f);
        EXPECT_EQ(row[3], 1.0f);
        std::memcpy(row, reinterpret_cast<const uint8_t*>(&block) + 176 + 16, 16);
        EXPECT_EQ(row[2], 3.0f);
        EXPECT_EQ(block.isUse[0] + block.isUse[2] + block.isUse[3], 0);
    }
    InitLights();
    g_Lights[0] = D3DLIGHT9{};
}

}  // namespace
