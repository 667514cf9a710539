// Display modes of the primary display, as SDL lists them (a headless run
// has one desktop-sized mode). A change to a listed mode is checked and
// recorded until the desktop's mode is restored; the full-screen window then
// shows at that mode (window.cpp), and the picture is scaled into it.
#include <windows.h>

#include "win32/input_state.h"

#include <SDL.h>

#include "shim_hooks.h"

namespace {
// SDL's offscreen driver has no real display: a headless run gets a desktop
// of this size (tests may choose another), with that one mode listed.
constexpr int kHeadlessWidth = 1920, kHeadlessHeight = 1080;
int g_headless_w = kHeadlessWidth, g_headless_h = kHeadlessHeight;
bool g_forced = false;
LONG g_forced_answer = DISP_CHANGE_SUCCESSFUL;
// The mode a full-screen change set, while it is in effect.
bool g_changed = false;
int g_changed_w = 0, g_changed_h = 0;

void fill_headless(DEVMODEA* out)
{
    out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    out->dmBitsPerPel = 32;
    out->dmPelsWidth = static_cast<DWORD>(g_headless_w);
    out->dmPelsHeight = static_cast<DWORD>(g_headless_h);
    out->dmDisplayFlags = 0;
    out->dmDisplayFrequency = 60;
}

void fill(DEVMODEA* out, const SDL_DisplayMode& m)
{
    out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    // SDL says 24 bits for the usual 32-bit XRGB modes.
    const int bits = SDL_BITSPERPIXEL(m.format);
    out->dmBitsPerPel = static_cast<DWORD>(bits >= 24 ? 32 : bits > 0 ? bits : 32);
    out->dmPelsWidth = static_cast<DWORD>(m.w > 0 ? m.w : kHeadlessWidth);
    out->dmPelsHeight = static_cast<DWORD>(m.h > 0 ? m.h : kHeadlessHeight);
    out->dmDisplayFlags = 0;
    out->dmDisplayFrequency = static_cast<DWORD>(m.refresh_rate > 0 ? m.refresh_rate : 60);
}
}  // namespace

BOOL EnumDisplaySettingsA(LPCSTR, DWORD mode_index, DEVMODEA* mode)
{
    if (!mode || !shim_video_start())
        return FALSE;
    if (shim_headless()) {
        if (mode_index != ENUM_CURRENT_SETTINGS && mode_index != 0)
            return FALSE;
        fill_headless(mode);
        return TRUE;
    }
    SDL_DisplayMode m{};
    if (mode_index == ENUM_CURRENT_SETTINGS) {
        if (SDL_GetDesktopDisplayMode(0, &m) != 0)
            return FALSE;
        fill(mode, m);
        return TRUE;
    }
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 0 || mode_index >= static_cast<DWORD>(count))
        return FALSE;
    if (SDL_GetDisplayMode(0, static_cast<int>(mode_index), &m) != 0)
        return FALSE;
    fill(mode, m);
    return TRUE;
}

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD)
{
    if (!mode) {
        g_changed = false;  // back to the mode of the desktop
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (g_forced)
        return g_forced_answer;
    const DWORD wanted = mode->dmFields;
    DEVMODEA listed{};
    for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &listed); ++i) {
        if ((wanted & DM_PELSWIDTH) && listed.dmPelsWidth != mode->dmPelsWidth)
            continue;
        if ((wanted & DM_PELSHEIGHT) && listed.dmPelsHeight != mode->dmPelsHeight)
            continue;
        if ((wanted & DM_BITSPERPEL) && listed.dmBitsPerPel != mode->dmBitsPerPel)
            continue;
        // The mode is taken: the full-screen window shows at it.
        g_changed = true;
        g_changed_w = static_cast<int>(listed.dmPelsWidth);
        g_changed_h = static_cast<int>(listed.dmPelsHeight);
        return DISP_CHANGE_SUCCESSFUL;
    }
    return DISP_CHANGE_BADMODE;
}

bool shim_display_mode_changed(int* width, int* height)
{
    if (g_changed) {
        *width = g_changed_w;
        *height = g_changed_h;
    }
    return g_changed;
}

void shim_desktop_size(int* width, int* height)
{
    DEVMODEA m{};
    m.dmSize = sizeof m;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &m)) {
        *width = kHeadlessWidth;
        *height = kHeadlessHeight;
        return;
    }
    *width = static_cast<int>(m.dmPelsWidth);
    *height = static_cast<int>(m.dmPelsHeight);
}

void shim_headless_desktop_set(int width, int height)
{
    g_headless_w = width > 0 ? width : kHeadlessWidth;
    g_headless_h = height > 0 ? height : kHeadlessHeight;
}

void shim_display_change_force(bool on, LONG answer)
{
    g_forced = on;
    g_forced_answer = answer;
}
