// The table of window handles and their SDL windows.
#include "win32/sdl_window_link.h"

#include <SDL.h>

#include <mutex>
#include <unordered_map>

namespace {
// Guards the three tables below. It is not recursive, so nothing that may come back into these
// functions should run while it is held.
std::mutex g_link_mutex;
std::unordered_map<HWND, SDL_Window*>& links()
{
    static std::unordered_map<HWND, SDL_Window*> table;
    return table;
}
std::unordered_map<SDL_Window*, shim_window_overlay_fn>& overlays()
{
    static std::unordered_map<SDL_Window*, shim_window_overlay_fn> table;
    return table;
}
std::unordered_map<SDL_Window*, int>& holds()
{
    static std::unordered_map<SDL_Window*, int> table;
    return table;
}
}  // namespace

void shim_link_sdl_window(HWND hwnd, SDL_Window* window)
{
    if (!hwnd)
        return;
    std::lock_guard<std::mutex> lock(g_link_mutex);
    links()[hwnd] = window;
}

void shim_unlink_sdl_window(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_link_mutex);
    links().erase(hwnd);
}

SDL_Window* shim_sdl_window_of(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_link_mutex);
    auto it = links().find(hwnd);
    return it == links().end() ? nullptr : it->second;
}

void shim_sdl_window_hold(SDL_Window* window)
{
    if (!window)
        return;
    std::lock_guard<std::mutex> lock(g_link_mutex);
    ++holds()[window];
}

void shim_sdl_window_release(SDL_Window* window)
{
    if (!window)
        return;
    // The count is settled under the lock, but SDL is called after it is freed, so a call back
    // into this file cannot block on it. With two holds the first release hides the window and the
    // second destroys it.
    bool last;
    {
        std::lock_guard<std::mutex> lock(g_link_mutex);
        auto it = holds().find(window);
        // A window nobody has held counts as released for the last time and is destroyed.
        last = it == holds().end() || --it->second <= 0;
        if (it != holds().end() && last)
            holds().erase(it);
    }
    if (last)
        SDL_DestroyWindow(window);
    else
        SDL_HideWindow(window);
}

void shim_window_overlay_set(SDL_Window* window, shim_window_overlay_fn show)
{
    if (!window)
        return;
    std::lock_guard<std::mutex> lock(g_link_mutex);
    if (show)
        overlays()[window] = std::move(show);
    else
        overlays().erase(window);
}

bool shim_window_has_overlay(SDL_Window* window)
{
    std::lock_guard<std::mutex> lock(g_link_mutex);
    return window && overlays().count(window) != 0;
}

bool shim_window_overlay_show(SDL_Window* window, const uint32_t* argb, int w, int h, int x, int y)
{
    shim_window_overlay_fn show;
    {
        std::lock_guard<std::mutex> lock(g_link_mutex);
        const auto it = overlays().find(window);
        if (!window || it == overlays().end())
            return false;
        // The function is copied so that it can run without the lock. The copy stays valid even if
        // the back end clears its entry meanwhile.
        show = it->second;
    }
    return show(argb, w, h, x, y);
}
