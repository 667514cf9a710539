// The display switch: chooses the size to show at, stores it in the system
// file, sets the letterbox offsets of the 1280 x 720 picture and flips the
// window between a window and full screen.
#include "app/display_switch.h"

#include "app/fade.h"
#include "app/game_main.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

void display_switch()
{
    // W x H: the window size to return to; D: the desktop; b(w): the height
    // of a 16:9 picture w wide.
    const int32_t W = static_cast<int32_t>(sys_file.return_width ? sys_file.return_width : 1280);
    const int32_t H = static_cast<int32_t>(sys_file.return_height ? sys_file.return_height : 720);
    auto b = [](int32_t w) { return w / 16 * 9; };
    const bool small_window = sys_file.window_mode == SYS_WINDOW_SCALED;
    int32_t w = W, h = H;
    bool letterbox;
    if (!sys_file.fullscreen_kind_b) {
        letterbox = w > 1280 || small_window;
    } else if (!g_Windowed) {
        letterbox = w > 1280;
    } else {
        w = g_DesktopWidth > 0 ? g_DesktopWidth : W;
        h = g_DesktopHeight > 0 ? g_DesktopHeight : H;
        letterbox = w > 1280 || small_window;
    }
    sys_file.screen_width = static_cast<uint32_t>(w);
    sys_file.screen_height = static_cast<uint32_t>(h);
    sys_file.visible_width = static_cast<uint32_t>(w);
    sys_file.visible_height = static_cast<uint32_t>(b(w));
    sys_file.letterbox = letterbox ? 1 : 0;
    g_WindowWidth = w;
    g_WindowHeight = h;
    SetScreenMode(g_Windowed);
    g_LetterboxX = 0;
    g_ScreenOffsetX = 0.0f;
    if (letterbox) {
        g_LetterboxY = (h - b(w)) / 2;
        g_ScreenOffsetY = 0.0f;
    } else if (h != 720) {
        g_LetterboxY = (h - 720) / 2;
        g_ScreenOffsetY = static_cast<float>(h - 720) * 0.5f;
    } else {
        g_LetterboxY = (720 - b(w)) / 2;
        g_ScreenOffsetY = 0.0f;
    }
    ToggleFullScreen();
    // The switch leaves the menu where it puts it (on the window, off the
    // full screen): the full screen's bar is down again only when the
    // pointer is at the top on a later frame. A bar taken as down while it
    // is not would squeeze the picture into the box under a bar nobody sees.
    g_MenuAttached = 0;
    g_MenuBarShown = 0;
    // The first frame after the switch draws no sprites (the device has just
    // been reset).
    spr_skip_frames = 1;
    // Every text object is drawn anew for two passes, then straight onto
    // the back buffer until the scene machine clears the flag.
    rend_redraw_all = 2;
    menu_switch_gray_update();
    fade_state.rect_w = w;
    fade_state.rect_h = h;
    rend_direct_switch = 1;
}
