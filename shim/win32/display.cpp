// Display modes of the primary display, as SDL lists them, and after them the
// common sizes the display lacks, as scaled modes (a headless run has one
// desktop-sized mode). A change to a listed mode is checked and recorded
// until the desktop's mode is restored; the full-screen window then shows at
// that mode, or on the desktop's own mode for a scaled one (window.cpp), and
// the picture is scaled into it.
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

ShimDisplayMode listed(const SDL_DisplayMode& m)
{
    // SDL says 24 bits for the usual 32-bit XRGB modes.
    const int bits = SDL_BITSPERPIXEL(m.format);
    return ShimDisplayMode{m.w > 0 ? m.w : kHeadlessWidth, m.h > 0 ? m.h : kHeadlessHeight,
                           bits >= 24 ? 32 : bits > 0 ? bits : 32, m.refresh_rate > 0 ? m.refresh_rate : 60, false};
}

void fill(DEVMODEA* out, const ShimDisplayMode& m)
{
    out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    out->dmBitsPerPel = static_cast<DWORD>(m.bits);
    out->dmPelsWidth = static_cast<DWORD>(m.width);
    out->dmPelsHeight = static_cast<DWORD>(m.height);
    out->dmDisplayFlags = 0;
    out->dmDisplayFrequency = static_cast<DWORD>(m.refresh);
}

// Every mode of the display, the scaled ones last.
bool display_modes(std::vector<ShimDisplayMode>& out)
{
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return false;
    std::vector<ShimDisplayMode> own;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) == 0)
            own.push_back(listed(m));
    }
    const ShimDisplayMode d = listed(desktop);
    out = shim_display_modes_with_scaled(own, d.width, d.height, d.refresh);
    return true;
}
}  // namespace

std::vector<ShimDisplayMode> shim_display_modes_with_scaled(const std::vector<ShimDisplayMode>& own, int desktop_w,
                                                            int desktop_h, int desktop_refresh)
{
    static constexpr int kCommon[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 800},
                                         {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
                                         {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}};
    std::vector<ShimDisplayMode> all = own;
    for (const auto& size : kCommon) {
        if (size[0] > desktop_w || size[1] > desktop_h)
            continue;
        bool there = false;
        for (const ShimDisplayMode& m : own)
            there = there || (m.width == size[0] && m.height == size[1] && m.bits == 32);
        if (!there)
            all.push_back(ShimDisplayMode{size[0], size[1], 32, desktop_refresh > 0 ? desktop_refresh : 60, true});
    }
    return all;
}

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
    if (mode_index == ENUM_CURRENT_SETTINGS) {
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(0, &m) != 0)
            return FALSE;
        fill(mode, listed(m));
        return TRUE;
    }
    std::vector<ShimDisplayMode> modes;
    if (!display_modes(modes) || mode_index >= modes.size())
        return FALSE;
    fill(mode, modes[mode_index]);
    return TRUE;
}

bool shim_display_mode_scaled(int width, int height)
{
    std::vector<ShimDisplayMode> modes;
    if (shim_headless() || !display_modes(modes))
        return false;
    bool scaled = false;
    for (const ShimDisplayMode& m : modes) {
        if (m.width == width && m.height == height && !m.scaled)
            return false;
        scaled = scaled || (m.width == width && m.height == height);
    }
    return scaled;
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
