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

// An SDL window lives while anyone holds it. The window code holds each
// window it creates and lets go at DestroyWindow; a graphics back end whose
// context was made on the window holds it until the context is gone, so the
// GL objects are released before the context and the context before the
// window. The last release destroys the SDL window; a release that is not
// the last hides it.
void shim_sdl_window_hold(SDL_Window* window);
void shim_sdl_window_release(SDL_Window* window);
