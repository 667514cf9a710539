// Hooks of the Windows stand-in for tests and automation: the input script
// that drives a headless run, recorded message boxes, and the facts about the
// display that a Windows program cannot ask. Not a Windows interface.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// --- Input script (TAV_INPUT) -------------------------------------------
// Loads a script; false with a message naming the line when it is not valid.
bool shim_input_script_load_text(const std::string& text, std::string* error);
bool shim_input_script_load_file(const char* path, std::string* error);
void shim_input_script_clear();
// Queues the events scripted for this frame (frames count from 1) as if the
// user had made them; the next message pump delivers them.
void shim_input_script_frame(unsigned frame);

// --- Events as the user makes them (tests and the script) ----------------
// Key by SDL scancode name ("Return", "Z", "F1", "Up", "Keypad 8").
bool shim_key_event(const char* key_name, bool down);
void shim_mouse_move_event(int x, int y);
// button: 1 left, 2 middle, 3 right.
void shim_mouse_button_event(int button, bool down, int clicks);
void shim_mouse_wheel_event(int notches);
void shim_text_event(const char* utf8);
void shim_focus_event(bool gained);
void shim_close_event();

// --- Message boxes ---------------------------------------------------------
struct ShimMessageBox {
    std::string caption;  // CP932, as the program gave it
    std::string text;
    UINT type;
    int answer;
};
// Every box shown since the last clear.
const std::vector<ShimMessageBox>& shim_message_boxes();
void shim_message_boxes_clear();
// Answers for the next boxes (first in, first out); without one a box takes
// its default button when there is no display, else asks the user.
void shim_message_box_script(int answer);

// --- Display ------------------------------------------------------------
// True with SDL's offscreen or dummy video driver: nothing can be shown and
// nobody can answer.
bool shim_headless();
// Makes ChangeDisplaySettingsA answer this value for any mode (tests of the
// failure paths), or answer by the display's list again.
void shim_display_change_force(bool on, LONG answer);
// The desktop size of a headless run (1920 x 1080 unless set; 0 restores it).
void shim_headless_desktop_set(int width, int height);
// True while the window is shown full screen.
bool shim_window_full_screen(HWND hwnd);

// True while SDL's text input (and the input method) is on; it is on only
// while the focused window has an input context (ImmAssociateContext).
bool shim_text_input_active();

// --- Settings file -------------------------------------------------------
// The file that stands in for the registry (created on the first write).
std::string shim_registry_path();

// --- Joysticks (tests) ------------------------------------------------------
// Attaches a virtual joystick that DirectInput then enumerates; false when
// SDL cannot make one. The setters move its controls (axis values as SDL's,
// -32768..32767; a hat in degrees 0, 45, ... 315, or -1 centred).
bool shim_joystick_attach(int axes, int buttons, int hats);
void shim_joystick_axis(int axis, int value);
void shim_joystick_button(int button, bool down);
void shim_joystick_hat(int hat, int degrees);
void shim_joystick_detach();
