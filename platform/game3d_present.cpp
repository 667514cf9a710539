// Game3D presentation and recovery from a lost device: every device-bound
// manager gives up its resources in a fixed order, each under its own lock,
// the device is reset, and the same order re-creates them.
#include "app/game_main.h"
#include "app/sys_file.h"
#include "engine/ccriticalsection.h"
#include "engine/cline2d.h"
#include "engine/cline3d.h"
#include "engine/cmodel.h"
#include "engine/cprimitive2d.h"
#include "engine/cprimitive3d.h"
#include "engine/csprite2d.h"
#include "engine/csprite3d.h"
#include "engine/csurfacemgr.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/core_shader_fx.h"
#include "platform/grid_mesh.h"
#include "platform/game_quad.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

uint8_t g_ForcedExit = 0;

namespace {

// The device-bound managers, in the order of both halves of a reset, each
// called under its own lock only; the model manager, last, has no lock.
void for_each_manager(bool lost)
{
    struct Step {
        CBaseMgr* manager;
        CCriticalSection* lock;
    };
    const Step steps[] = {
        {g_pTextureMgr, &g_TextureMgrLock},
        {g_pSurfaceMgr, &g_SurfaceMgrLock},
        {g_pSprite2DMgr, &g_Sprite2DMgrLock},
        {g_pSprite3DMgr, &g_Sprite3DMgrLock},
        {g_pPrimitive2DMgr, &g_Primitive2DMgrLock},
        {g_pPrimitive3DMgr, &g_Primitive3DMgrLock},
        {g_pLine2DMgr, &g_Line2DMgrLock},
        {g_pLine3DMgr, &g_Line3DMgrLock},
        {g_pPoint2DMgr, &g_Point2DMgrLock},
        {g_pPoint3DMgr, &g_Point3DMgrLock},
        {g_pModelMgr, nullptr},
    };
    for (const Step& s : steps) {
        if (!s.manager) continue;
        if (!s.lock) {
            if (lost) s.manager->OnLostDevice();
            else s.manager->OnResetDevice();
            continue;
        }
        CriticalSectionGuard guard(*s.lock);
        if (lost) s.manager->OnLostDevice();
        else s.manager->OnResetDevice();
    }
}

}  // namespace

namespace Game3D {

RECT MenuBarFrameRect()
{
    const LONG height = g_WindowHeight - 20;
    if (g_WindowHeight <= 0 || height <= 0) return RECT{0, 0, g_WindowWidth, height};
    const auto width = static_cast<LONG>(int64_t{g_WindowWidth} * height / g_WindowHeight);
    const LONG left = (g_WindowWidth - width) / 2;
    return RECT{left, 0, left + width, height};
}

void Present()
{
    if (!g_pDevice) return;
    const RECT full{0, 0, g_WindowWidth, g_WindowHeight};
    // Squeezed into the rows below the bar, the frame would stretch: it keeps
    // its shape instead.
    const RECT shortened = MenuBarFrameRect();
    // Window mode 3: the client area is the visible size. Scaled sprites
    // draw the picture into that corner of the back buffer; otherwise the
    // whole back buffer is shown in it. In full screen the mode shows the
    // whole back buffer as the other modes do.
    const RECT visible{0, 0, static_cast<LONG>(sys_file.visible_width), static_cast<LONG>(sys_file.visible_height)};
    const RECT* src = nullptr;
    const RECT* dst = nullptr;
    if (SmallWindowShown() && visible.right > 0 && visible.bottom > 0) {
        src = g_SpriteScaledWindow ? &visible : &full;
        dst = &visible;
    } else if (!g_Windowed && g_MenuBarShown) {
        src = &full;
        dst = &shortened;
    }
    const HRESULT hr = g_pDevice->Present(src, dst, nullptr, nullptr);
    if (hr == D3DERR_DRIVERINTERNALERROR) {
        g_ForcedExit = 1;
        PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
        HtmlLogBreak();
        HtmlLogHeading("アプリケーション終了");
        HtmlLogBreak();
    } else if (hr == D3DERR_DEVICELOST) {
        const HRESULT state = g_pDevice->TestCooperativeLevel();
        if (state == D3DERR_DEVICELOST) SleepEx(10, TRUE);
        else if (state == D3DERR_DEVICENOTRESET) Reset(false);
    }
}

void Reset(bool force)
{
    if (!g_pDevice) return;
    if (!force && g_pDevice->TestCooperativeLevel() == D3D_OK) return;
    g_PresentParamsWindowed.BackBufferWidth = g_PresentParamsFullScreen.BackBufferWidth = static_cast<UINT>(g_ScreenWidth);
    g_PresentParamsWindowed.BackBufferHeight = g_PresentParamsFullScreen.BackBufferHeight = static_cast<UINT>(g_ScreenHeight);
    D3DPRESENT_PARAMETERS params = g_Windowed ? g_PresentParamsWindowed : g_PresentParamsFullScreen;

    for_each_manager(true);
    GridMesh::OnLostDeviceAll();
    Game::ReleaseQuadBuffer();
    CoreShaderFx::OnLostDeviceAll();
    if (g_pQuadEffect) g_pQuadEffect->OnLostDevice();
    if (g_pBackBuffer) {
        g_pBackBuffer->Release();
        g_pBackBuffer = nullptr;
    }
    if (FAILED(g_pDevice->Reset(&params))) ErrorBox(MB_ICONERROR, "ERROR", "デバイスの復帰に失敗");
    g_pDevice->GetRenderTarget(0, &g_pBackBuffer);
    for_each_manager(false);
    GridMesh::OnResetDeviceAll();
    Game::Reset();
    CoreShaderFx::OnResetDeviceAll();
    if (g_pQuadEffect) g_pQuadEffect->OnResetDevice();
    RestoreDeviceState();
}

}  // namespace Game3D
