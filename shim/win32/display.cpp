// Display modes of the primary display, as SDL lists them. The change to a
// mode is only recorded and checked: the full-screen window then covers the
// desktop at the desktop's own mode (the picture is scaled), so the user's
// display is never switched.
#include <windows.h>

#include "win32/input_state.h"

#include <SDL.h>

#include "shim_hooks.h"

namespace {
// SDL's offscreen driver reports a 0x0 desktop: a headless run gets this one.
constexpr int kHeadlessWidth = 1920, kHeadlessHeight = 1080;
bool g_forced = false;
LONG g_forced_answer = DISP_CHANGE_SUCCESSFUL;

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
    if (!mode)
        return DISP_CHANGE_SUCCESSFUL;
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
        return DISP_CHANGE_SUCCESSFUL;
    }
    return DISP_CHANGE_BADMODE;
}

void shim_display_change_force(bool on, LONG answer)
{
    g_forced = on;
    g_forced_answer = answer;
}
