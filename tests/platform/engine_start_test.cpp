// The program's engine start on the in-memory device: the device's records
// of draws and state changes (kept for the device's own tests) stay off, so
// a long headless run does not grow by a copy of every frame's draws.
#include "d3d9_shim.h"
#include "engine_frame.h"
#include "engine/cmodel.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/micro_thread.h"
#include "game3d_fixture.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace sd = shim::d3d9;

TEST(EngineStart, TheProgramsDeviceKeepsNoRecordOfItsDraws)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    engine_archive_open(dir, {});  // the data files the start reads (the quad effect)
    ASSERT_FALSE(HasFatalFailure());
    sd::SetBackend(sd::Backend::Null);
    sd::ResetProfile();
    game3d_test::reset_globals(64, 32);
    ASSERT_TRUE(MicroThread::Init());
    ASSERT_TRUE(Game3D::Init());
    const bool started = StartEngine();
    if (started) {
        struct vertex {
            float x, y, z, rhw;
            DWORD colour;
        } v[3] = {{0, 0, 0, 1, 0xffffffff}, {32, 0, 0, 1, 0xffffffff}, {0, 16, 0, 1, 0xffffffff}};
        g_pDevice->BeginScene();
        g_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        g_pDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(vertex));
        g_pDevice->EndScene();
        EXPECT_TRUE(sd::Draws(g_pDevice).empty());
        EXPECT_TRUE(sd::SetCalls(g_pDevice).empty());
        EXPECT_NE(g_pModelMgr, nullptr);  // step 17
    }
    ReleaseEngineManagers();
    EXPECT_EQ(g_pModelMgr, nullptr);
    Game3D::Release();
    MicroThread::Free();
    cls_filectrl_init();
    sd::ClearBackendChoice();
    sd::ResetProfile();
    EXPECT_TRUE(started);
}
