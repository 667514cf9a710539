// Shim-internal: the keyboard and mouse as the message pump has seen them,
// shared by the window code and the DirectInput stand-in.
#pragma once

#include <windows.h>

#include <cstdint>

// 1 while the key with this SDL scancode is down.
bool shim_scancode_down(int scancode);
// One press or release of a key: its DirectInput code, down, and the time
// in milliseconds.
struct ShimKeyEvent {
    uint8_t dik;
    bool down;
    uint32_t time;
};
// Takes the oldest key event not yet taken; false when there is none.
bool shim_key_event_take(ShimKeyEvent* event);
// Forgets the key events not yet taken.
void shim_key_events_clear();
// The application has the input focus (WM_ACTIVATEAPP 1 was queued last).
bool shim_app_active();
// Mouse position in the main window's client area.
POINT shim_mouse_position();
// Where a position in the main window's client area lies in its SDL
// window: below the menu bar of a window, or where the fitted picture puts
// it in full screen.
POINT shim_window_point(POINT client);
// Drains SDL's events into the message queue (also done by PeekMessage).
void shim_pump_events();
// SDL video is up (a window class has been registered or a window created).
bool shim_video_ready();
// Starts SDL video when it is not running yet; false when it cannot start.
bool shim_video_start();

// Posts a message to the queue; true when one with this window, message and
// wParam is already waiting.
void shim_post_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
bool shim_message_waiting(HWND hwnd, UINT msg, WPARAM wparam);
// Posts the socket notifications that are due (the pump calls it).
void shim_socket_poll();

// The display mode set by ChangeDisplaySettingsA for full screen: true and
// its size while one is in effect (until the mode is restored).
bool shim_display_mode_changed(int* width, int* height);
// True when a mode of that size is listed only as a scaled mode (the display
// itself has no such mode).
bool shim_display_mode_scaled(int width, int height);
// The desktop's own size (the headless stand-in's when nothing can be shown).
void shim_desktop_size(int* width, int* height);
