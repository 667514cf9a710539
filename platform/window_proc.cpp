// The window procedure, the message pump, frame pacing and screen modes.
#include "platform/window_proc.h"

#include <mmsystem.h>

#include "app/game_main.h"
#include "app/mem_tag.h"
#include "app/sys_file.h"
#include "platform/fep.h"
#include "platform/game3d.h"
#include "platform/game3d_entry.h"
#include "platform/game_input.h"
#include "platform/game_media.h"
#include "platform/log.h"
#include "platform/seed.h"
#include "platform/socket.h"
#include "platform/startup.h"
#include "platform/test_options.h"
#include "shim_hooks.h"

#include <cstdio>
#include <cstdlib>

namespace {
int64_t counter_now() { return QueryCounter(); }
void sleep_ms(DWORD ms) { SleepEx(ms, TRUE); }
void sleep_until_counter(int64_t counter) { shim_sleep_until_counter(counter); }

// Per-second statistics for the title text.
struct FrameStats {
    uint32_t primitivesLastSecond = 0;
    uint32_t avg2D = 0, avg3D = 0;
    int32_t lastFrameUnits = 0;
} g_Stats;

void clear_second()
{
    g_FramesThisSecond = 0;
    g_DrawnPrimitives2D = 0;
    g_DrawnPrimitives3D = 0;
}
}  // namespace

PacingClock g_PacingClock = {counter_now, sleep_ms, sleep_until_counter};

int64_t QueryCounter()
{
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    return v.QuadPart;
}

LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    main_menu_proc(hwnd, msg, wparam);
    switch (msg) {
    case WM_CREATE:
        LogTxtPrintf("wm_create\n");
        if (!g_KeepSystemCursor)
            ShowCursor(FALSE);
        break;
    case WM_DESTROY:
        LogTxtPrintf("wm_destroy\n");
        PostQuitMessage(0);
        break;
    case WM_MOVE:
        g_TimingReset = 1;
        LogTxtPrintf("wm_move\n");
        if (g_CursorClipped) {
            RECT r;
            GetWindowRect(hwnd, &r);
            ClipCursor(&r);
        }
        break;
    case WM_CLOSE:
        LogTxtPrintf("wm_close\n");
        if (!g_KeepSystemCursor)
            ShowCursor(TRUE);
        g_hWnd = nullptr;
        SendMessageA(hwnd, WM_DESTROY, 0, 0);
        break;
    case WM_ACTIVATEAPP:
        LogTxtPrintf("wm_active_app\n");
        g_TimingReset = 1;
        g_AppActive = wparam != 0;
        if (!g_AppActive)
            g_TimingReset = 2;
        break;
    case WM_SYSCOMMAND:
        if (wparam == SC_SCREENSAVE || wparam == SC_MONITORPOWER)
            return 0;
        break;
    case WM_CHAR:
        LogTxtPrintf("wm_char\n");
        FepChar(static_cast<uint32_t>(wparam));
        break;
    case WM_LBUTTONDBLCLK:
        LogTxtPrintf("wm_lbd\n");
        g_DoubleClickLeft = 1;
        break;
    case WM_RBUTTONDBLCLK:
        LogTxtPrintf("wm_rbd\n");
        g_DoubleClickRight = 1;
        break;
    case WM_MBUTTONDBLCLK:
        LogTxtPrintf("wm_wbd\n");
        g_DoubleClickMiddle = 1;
        break;
    case WM_MOUSEWHEEL:
        LogTxtPrintf("wm_mouse_wheel\n");
        g_WheelTotal += static_cast<int16_t>(HIWORD(wparam));
        break;
    case MM_MCINOTIFY:
        LogTxtPrintf("wm_mci\n");
        if (g_SubsystemFlags & SUBSYS_MCI)
            MciOnNotify(wparam, lparam);
        break;
    case WM_USER + 1:
        LogTxtPrintf("wm_socket\n");
        SocketEvent(hwnd, static_cast<SOCKET>(wparam), lparam);
        break;
    case WM_USER + 2:
        LogTxtPrintf("wm_grp\n");
        if (g_SubsystemFlags & SUBSYS_MEDIA)
            GameMedia::OnGraphEvent();
        break;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

bool ProcessMessages(bool run_when_inactive)
{
    // A scripted run feeds this frame's input before the pump reads it, and
    // ends cleanly after the frames it asked for.
    if (g_TestOptions.frames && g_FramesRun >= g_TestOptions.frames) {
        LogTxtPrintf("TAV_FRAMES %u\n", g_TestOptions.frames);
        return false;
    }
    test_options_frame(g_FramesRun + 1);
    for (;;) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                g_AppActive = true;
                LogTxtPrintf("WM_QUIT!!\n");
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (run_when_inactive || g_AppActive) {
            if (!g_hWnd) {
                LogTxtPrintf("COLSE WINDOW !!\n");
                return false;
            }
            FramePacing();
            if ((g_SubsystemFlags & SUBSYS_INPUT) && GameInput::Started()) {
                GameInput::Update();
                GameInput::UpdatePads();
            }
            ++g_FramesRun;
            return true;
        }
        g_PacingClock.sleep(50);
        // An automated run never waits for a focus that only its script can
        // give back: each wait counts as a frame, plays that frame's input
        // and counts toward TAV_FRAMES.
        if (g_TestOptions.frames || !g_TestOptions.input_path.empty()) {
            ++g_FramesRun;
            if (g_TestOptions.frames && g_FramesRun >= g_TestOptions.frames) {
                LogTxtPrintf("TAV_FRAMES %u\n", g_TestOptions.frames);
                return false;
            }
            test_options_frame(g_FramesRun + 1);
        }
    }
}

int32_t LogicTicksStep(int32_t measured_fps, int32_t& remainder)
{
    int32_t fps = measured_fps;
    if (fps <= 0 || fps >= 55)
        fps = 60;
    else if (fps < 15)
        fps = 12;
    const int32_t acc = remainder + 960 / fps;
    remainder = acc % 16;
    return acc / 16;
}

void FramePacing()
{
    if (g_TimingReset != 0) {
        clear_second();
        g_Stats = FrameStats{};
        g_TimingReset = g_TimingReset == 10 ? 1 : 0;
        g_SecondStart = g_PacingClock.counter();
    }
    const int64_t now = g_PacingClock.counter();
    const int64_t elapsed = now - g_LastFrameStamp;
    g_Stats.lastFrameUnits = static_cast<int32_t>(std::llabs(elapsed / 65536));

    // A seeded run keeps a fixed clock: every frame lasts 1/60 s whatever the
    // host did, so the same input script meets the same screens. With a frame
    // count too the run is automated and does not wait out the frame.
    const bool fixed_clock = seed_fixed();
    const bool unpaced = fixed_clock && g_TestOptions.frames != 0;
    if (unpaced) {
        // no wait
    } else if (g_TargetFps != 0 && g_CounterFrequency > 0) {
        // The frame ends at a deadline: sleep to that time itself rather than
        // for a count of milliseconds and spin the rest (a spin of a
        // millisecond or two a frame kept a still screen busy).
        const int64_t ticks_per_frame = g_CounterFrequency / g_TargetFps;
        const int64_t deadline = g_LastFrameStamp + ticks_per_frame;
        if (elapsed < ticks_per_frame) {
            while (g_PacingClock.counter() < deadline)
                g_PacingClock.sleep_until(deadline);
        }
    } else {
        g_PacingClock.sleep(0);
    }

    const int64_t t = g_PacingClock.counter();
    g_FrameSeconds = g_CounterFrequency > 0
                         ? static_cast<float>(static_cast<double>(t - g_LastFrameStamp) / static_cast<double>(g_CounterFrequency))
                         : 0.0f;
    if (fixed_clock)
        g_FrameSeconds = 1.0f / 60.0f;
    ++g_FramesThisSecond;
    g_ElapsedSeconds += g_FrameSeconds;
    g_LastFrameStamp = t;

    if (g_CounterFrequency > 0 && now - g_SecondStart >= g_CounterFrequency) {
        const double rate = static_cast<double>(g_FramesThisSecond) * static_cast<double>(g_CounterFrequency) /
                            static_cast<double>(now - g_SecondStart);
        g_MeasuredFps = static_cast<int32_t>(static_cast<float>(rate) + 0.5f);
        const uint32_t frames = g_FramesThisSecond ? g_FramesThisSecond : 1;
        g_Stats.primitivesLastSecond = g_DrawnPrimitives2D + g_DrawnPrimitives3D;
        g_Stats.avg2D = g_DrawnPrimitives2D / frames;
        g_Stats.avg3D = g_DrawnPrimitives3D / frames;
        if (g_ShowFrameStats && g_hWnd) {
            int32_t rem = g_TickRemainder;
            const int32_t fps = g_MeasuredFps <= 0 || g_MeasuredFps >= 55 ? 60 : g_MeasuredFps < 15 ? 12 : g_MeasuredFps;
            (void)rem;
            // VRAM: the MiB available now and the MiB used since the device
            // was created.
            const uint32_t available = g_pDevice ? g_pDevice->GetAvailableTextureMem() : g_TexMemAtStart;
            char title[512];
            std::snprintf(title, sizeof title,
                          "%s %d/%d FPS[%2d] PPS[%5d] PPF[%4d] PPF3D[%d] [Time:%6ld] VRAM[%dM / %dM] TEX:%d/%d "
                          "SPR:%d/%d %d:%dk %d/%d %d/%d  %d sav:%d %d",
                          g_AppName, 960 / fps, g_FadeTimer, g_MeasuredFps, g_Stats.primitivesLastSecond,
                          g_Stats.avg2D, g_Stats.avg3D, static_cast<long>(g_Stats.lastFrameUnits),
                          static_cast<int>((g_TexMemAtStart2 - g_TexMemAtStart + available) >> 20),
                          static_cast<int>((g_TexMemAtStart - available) >> 20),
                          g_TexSlotsUsed, 2048, g_SpritesUsed, 4096, static_cast<int>(mem_tag_count()),
                          static_cast<int>(mem_tag_total() / 1024), 0, 0, g_LogicTicks, g_TickRemainder,
                          g_FreeTextBoxes, 0, g_AppActive ? 1 : 0);
            SetWindowTextA(g_hWnd, title);
        }
        clear_second();
        g_SecondStart = g_PacingClock.counter();
    }

    if (fixed_clock)
        g_MeasuredFps = 60;
    g_LogicTicks = LogicTicksStep(g_MeasuredFps, g_TickRemainder);
}

void SetScreenMode(bool windowed)
{
    g_ScreenWidth = g_WindowWidth;
    g_ScreenHeight = g_WindowHeight;
    g_Windowed = windowed;
    g_ScreenScaleX = 1.0f;
    g_ScreenScaleY = 1.0f;
}

void ToggleFullScreen()
{
    DestroyMenu(g_hMenu);
    g_hMenu = LoadMenuA(g_hInstance, g_MenuName);
    SetMenu(g_hWnd, g_hMenu);
    if (g_Windowed) {
        // A refused mode leaves the window as it was: the refusal has been
        // shown and the window asked to close.
        if (!ChangeToFullScreenModeAccepted())
            return;
        g_Windowed = false;
        ApplyWindowStyle();
        Game3D::Reset(true);
        g_AppFullScreen = 1;
    } else {
        g_AppFullScreen = 0;
        ChangeDisplaySettingsA(nullptr, 0);
        g_Windowed = true;
        Game3D::Reset(true);
        ApplyWindowStyle();
    }
}

RECT CentredWindowRect(int client_w, int client_h, bool menu, int screen_w, int screen_h)
{
    const int width = client_w + GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFIXEDFRAME) +
                      GetSystemMetrics(SM_CXBORDER);
    const int height = client_h + GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYFIXEDFRAME) +
                       GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION) +
                       (menu ? GetSystemMetrics(SM_CYMENU) : 0);
    const int x = screen_w / 2 - width / 2;
    const int y = screen_h / 2 - height / 2;
    return RECT{x, y, x + width, y + height};
}

namespace {

constexpr DWORD kWindowedStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

void place_windowed(int client_w, int client_h, int screen_w, int screen_h)
{
    SetWindowLongA(g_hWnd, GWL_STYLE, static_cast<LONG>(kWindowedStyle));
    const RECT r = CentredWindowRect(client_w, client_h, GetMenu(g_hWnd) != nullptr, screen_w, screen_h);
    SetWindowPos(g_hWnd, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
}

}  // namespace

void ApplyWindowStyle()
{
    if (!g_Windowed) {
        SetMenu(g_hWnd, nullptr);
        SetWindowLongA(g_hWnd, GWL_STYLE, static_cast<LONG>(WS_VISIBLE));
        SetWindowPos(g_hWnd, HWND_TOPMOST, 0, 0, g_ScreenWidth, g_ScreenHeight, SWP_SHOWWINDOW);
        return;
    }
    // A small window comes back at its own size.
    if (SmallWindowShown()) {
        SmallWindowFit();
        return;
    }
    // Centred with its menu bar, as the window was made: centring the frame
    // alone would put the window back half a bar lower than it was.
    place_windowed(g_ScreenWidth, g_ScreenHeight, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

bool SmallWindowShown() { return sys_file.window_mode >= SYS_WINDOW_SCALED && g_Windowed; }

void SmallWindowFit()
{
    if (!SmallWindowShown() || !g_hWnd)
        return;
    // The small window's size is the preset's third pair; full screen has
    // the visible size at the screen's, which is also what a system file
    // saved in full screen holds.
    if (sys_file.sprite_scale_width > 0 && sys_file.sprite_scale_height > 0) {
        sys_file.visible_width = static_cast<uint32_t>(sys_file.sprite_scale_width);
        sys_file.visible_height = static_cast<uint32_t>(sys_file.sprite_scale_height);
    }
    place_windowed(static_cast<int>(sys_file.visible_width), static_cast<int>(sys_file.visible_height),
                   g_DesktopWidth, g_DesktopHeight);
}

bool ChangeToFullScreenModeAccepted()
{
    DEVMODEA chosen{};
    chosen.dmSize = sizeof chosen;
    bool found = false;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i)
        if (mode.dmPelsWidth == sys_file.screen_width && mode.dmPelsHeight == sys_file.screen_height &&
            mode.dmBitsPerPel == 32) {
            chosen = mode;
            found = true;
        }
    if (!found)
        EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &chosen);
    chosen.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    const LONG result = ChangeDisplaySettingsA(&chosen, CDS_FULLSCREEN);
    switch (result) {
    case DISP_CHANGE_SUCCESSFUL:
    case DISP_CHANGE_NOTUPDATED: return true;
    case DISP_CHANGE_RESTART:
        MessageBoxA(g_hWnd, "再起動する必要があるため、選択できません　他の色数のフルスクリーン起動を試してみます。",
                    "ChangeDisplaySettings", MB_OK);
        MessageBoxA(g_hWnd, "どの色数でも、再起動する必要があるため、フルスクリーンでは遊べません。ゲームを終了します",
                    "ChangeDisplaySettings", MB_OK);
        SendMessageA(g_hWnd, WM_DESTROY, 0, 0);
        return false;
    default:
        // BADFLAGS, BADMODE, FAILED and every other failure code (BADPARAM,
        // BADDUALVIEW) refuse the mode: none of them is a success.
        MessageBoxA(g_hWnd, "不正なディスプレイモードです", "ChangeDisplaySettings", MB_OK);
        SendMessageA(g_hWnd, WM_DESTROY, 0, 0);
        return false;
    }
}

void ChangeToFullScreenMode() { ChangeToFullScreenModeAccepted(); }
