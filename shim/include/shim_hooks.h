// Hooks of the Windows stand-in for tests and automation: the input script
// that drives a headless run, recorded message boxes, and the facts about the
// display that a Windows program cannot ask. Not a Windows interface.
#pragma once

#include <windows.h>

#include <functional>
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
// Mouse positions are the main window's client positions: below its menu
// bar in a window, where the fitted picture puts them in full screen.
void shim_mouse_move_event(int x, int y);
// button: 1 left, 2 middle, 3 right.
void shim_mouse_button_event(int button, bool down, int clicks);
void shim_mouse_wheel_event(int notches);
void shim_text_event(const char* utf8);
void shim_focus_event(bool gained);
void shim_close_event();

// --- Pictures ---------------------------------------------------------------
// Whether a picture file in memory (PNG, JPEG, BMP, DDS, TGA) decodes whole,
// every pixel, as a texture load would decode it; false with the decoder's
// words in *why. (The header alone says only what the picture claims.)
bool shim_picture_decodes(const void* data, size_t size, std::string* why);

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

// --- Dialogs ---------------------------------------------------------------
// A dialog is answered, in this order, by the driver a test installed, then
// by the input script's dialog lines, then (with no display, or in an
// unattended run) by its default button, logged; else by a person.
// Template names of the dialogs opened since the last clear.
const std::vector<std::string>& shim_dialogs_shown();
void shim_dialogs_shown_clear();
// Called with the template's name once the procedure has had WM_INITDIALOG;
// it reads and sets the controls with the calls below and presses a button.
void shim_dialog_driver_set(std::function<void(const char* template_name)> driver);
// Unattended runs (TAV_FRAMES, TAV_INPUT): nothing waits for a person.
void shim_dialogs_unattended(bool on);
// One input-script line for the next dialog or box to open, in order:
// tmpl is the template ("" for a message box, whose answer is id); verb is
// press, radio, check, slider, text or shot.
struct ShimDialogLine {
    std::string tmpl;
    std::string verb;
    int id = 0;
    std::string value;  // slider position, typed text (UTF-8), PNG path, check 0/1
};
void shim_dialog_script_add(const ShimDialogLine& line);
void shim_dialog_script_clear();
size_t shim_dialog_script_left();
// The open (innermost) dialog: its template, or null when none is open.
const char* shim_dialog_name();
bool shim_dialog_has(int id);
bool shim_dialog_enabled(int id);
bool shim_dialog_checked(int id);
int shim_dialog_slider(int id);
std::string shim_dialog_text(int id);  // CP932
// As the user: click a check box, radio or push button; type into an edit;
// move a slider; step a spin; save the dialog's picture as PNG.
bool shim_dialog_click(int id);
bool shim_dialog_set_text(int id, const char* cp932);
bool shim_dialog_set_slider(int id, int pos);
bool shim_dialog_spin(int id, bool up);
bool shim_dialog_shot(const char* path);
// As the user clicks the menu bar's item: WM_COMMAND to the window that has
// the menu; false when no window has one or the item is greyed.
bool shim_menu_command(UINT id);

// --- Display ------------------------------------------------------------
// True with SDL's offscreen or dummy video driver: nothing can be shown and
// nobody can answer.
bool shim_headless();
// Makes ChangeDisplaySettingsA answer this value for any mode (tests of the
// failure paths), or answer by the display's list again.
void shim_display_change_force(bool on, LONG answer);
// The desktop size of a headless run (1920 x 1080 unless set; 0 restores it).
void shim_headless_desktop_set(int width, int height);
// A display mode as EnumDisplaySettingsA lists it. A scaled mode is one the
// display lacks: a full-screen window at its size is shown on the desktop's
// mode with its picture scaled, as a graphics driver's scaling does.
struct ShimDisplayMode {
    int width, height, bits, refresh;
    bool scaled;
};
// The display's own modes, then the common sizes (640 x 480 to 2560 x 1600)
// that fit the desktop and that the display lacks at 32 bits, as scaled
// 32-bit modes at the desktop's refresh rate.
std::vector<ShimDisplayMode> shim_display_modes_with_scaled(const std::vector<ShimDisplayMode>& own, int desktop_w,
                                                            int desktop_h, int desktop_refresh);
// True while the window is shown full screen.
bool shim_window_full_screen(HWND hwnd);

// True while SDL's text input (and the input method) is on; it is on only
// while the focused window has an input context (ImmAssociateContext).
bool shim_text_input_active();

// --- Ending at once ---------------------------------------------------------
// When the display goes away (the X server ends: a logout, a crashed or
// restarted display) the program cannot end through its exit handlers,
// which would ask the dead connection for more for ever; a hang-up of the
// terminal (SIGHUP) is a request to close, like SIGTERM and SIGINT.
// shim_end_now runs the hook (what must be finished first: the saves written
// behind), says why on the standard error and ends the process at once with
// the status, running no exit handler; called from several threads, the
// first runs it and the others wait for the end.
constexpr int SHIM_EXIT_DISPLAY_LOST = 5;
void shim_end_hook_set(void (*hook)());
[[noreturn]] void shim_end_now(int status, const char* why);

// --- Sound clock -------------------------------------------------------------
// Under the fixed frame clock of a seeded run the sound runs by frames, not
// by the audio device: the mixer mixes only as far as the frames allow, 1/60 s
// of output each, so a buffer's play position and status, and the end of a
// voice, fall on the same frame in every run. With a device that plays, its
// output then keeps pace with the frames.
void shim_sound_frame_clock(bool on);
bool shim_sound_frame_clock_on();
// One frame of that clock: mixes its 1/60 s (nothing while the clock is off).
void shim_sound_frame();

// --- Waiting for a time ------------------------------------------------------
// Sleeps until QueryPerformanceCounter reads at least `counter` (a deadline
// on the same monotonic clock, not a length: a late wake-up is not added to
// the next wait). Returns at once when that time has passed.
void shim_sleep_until_counter(LONGLONG counter);
// The counter when the last such wait ended (-1 before the first): where a
// paced frame's work starts.
LONGLONG shim_pacing_woke();

// --- Settings file -------------------------------------------------------
// The file that stands in for the registry (created on the first write).
std::string shim_registry_path();

// --- Single-instance lock ------------------------------------------------
// The lock file behind a named mutex and the process that holds it (0 when
// it is not known); false for a handle that is no named mutex.
bool shim_mutex_holder(HANDLE mutex, std::string* path, long* holder_pid);

// --- Joysticks (tests) ------------------------------------------------------
// Attaches a virtual joystick that DirectInput then enumerates; false when
// SDL cannot make one. The setters move its controls (axis values as SDL's,
// -32768..32767; a hat in degrees 0, 45, ... 315, or -1 centred).
bool shim_joystick_attach(int axes, int buttons, int hats);
void shim_joystick_axis(int axis, int value);
void shim_joystick_button(int button, bool down);
void shim_joystick_hat(int hat, int degrees);
void shim_joystick_detach();
