// Shim-internal: which SDL window stands behind a window handle. The window
// code registers each window it creates; the graphics and input back ends
// look them up. Not visible above the shim.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

struct SDL_Window;

void shim_link_sdl_window(HWND hwnd, SDL_Window* window);

// A hang-up (SIGHUP) since the last call becomes an SDL_QUIT event, as SDL
// makes of SIGTERM and SIGINT; the event loops call it before they read.
void shim_hangup_to_quit();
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

// A graphics back end presenting into a window can show a picture inside it
// over its last frame, dimmed: argb (w x h, 0xAARRGGBB, top row first) with
// its top-left corner at (x, y) of the window. The dialogs of a window show
// this way, so they are seen in full screen too. The back end sets its
// function when it opens on the window and clears it (an empty function)
// before it lets the window go.
using shim_window_overlay_fn = std::function<bool(const uint32_t* argb, int w, int h, int x, int y)>;
void shim_window_overlay_set(SDL_Window* window, shim_window_overlay_fn show);
bool shim_window_has_overlay(SDL_Window* window);
// False when no back end shows pictures in the window, or it could not.
bool shim_window_overlay_show(SDL_Window* window, const uint32_t* argb, int w, int h, int x, int y);
