// A Game3D device on the in-memory back end, started the engine's way, for
// the tests of the device code and of the engine objects.
#pragma once

#include <cstring>

#include "app/game_main.h"
#include "app/sys_file.h"
#include "d3d9_shim.h"
#include "engine/csurfacemgr.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/startup.h"

namespace game3d_test {

// Clears what Game3D::Init appends to, and sets a screen of w x h.
inline void reset_globals(int w, int h)
{
    std::memset(&g_AdapterInfo, 0, sizeof g_AdapterInfo);
    sys_file.mode16 = 0;
    sys_file.preset = 0;
    g_hWnd = nullptr;
    g_ScreenWidth = g_WindowWidth = g_VirtualWidth = w;
    g_ScreenHeight = g_WindowHeight = g_VirtualHeight = h;
    g_Windowed = true;
    g_FullScreen32Bit = true;
    g_SubsystemFlags = 0;
    g_pRenderTargetTex = nullptr;
    g_BackBufferLocked = false;
    CloseSearchSlots();
    SetFileBasePath("");
}

// Starts a device and the surface and texture managers; false when it fails.
inline bool start(int w = 64, int h = 32, const char* profile = "hal")
{
    shim::d3d9::SetBackend(shim::d3d9::Backend::Null);
    shim::d3d9::ResetProfile();
    shim::d3d9::SetProfile(shim::d3d9::ProfileNamed(profile));
    reset_globals(w, h);
    if (!Game3D::Init()) return false;
    if (!Game3D::Start()) return false;
    return CreateSurfaceMgr() && CreateTextureMgr();
}

inline void stop()
{
    ReleaseEngineManagers();
    Game3D::Release();
    shim::d3d9::ClearBackendChoice();
    shim::d3d9::ResetProfile();
}

}  // namespace game3d_test
