// Shim-internal: which SDL window stands behind a window handle. The window
// code registers each window it creates; the graphics and input back ends
// look them up. Not visible above the shim.
#pragma once

#include <windows.h>

struct SDL_Window;

void shim_link_sdl_window(HWND hwnd, SDL_Window* window);
void shim_unlink_sdl_window(HWND hwnd);
// The SDL window of a handle, or null when it has none (or hwnd is null).
SDL_Window* shim_sdl_window_of(HWND hwnd);
