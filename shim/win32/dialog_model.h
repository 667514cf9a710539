// Shim-internal: the open dialogs, their controls' state, and what the
// renderer, the modal loop, the test driver and the input script share.
#pragma once

#include <windows.h>

#include "win32/dlg_template.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shim::dlg {

struct Control {
    const ControlDesc* desc = nullptr;
    std::string text;  // CP932
    bool enabled = true;
    bool checked = false;
    int pos = 0;  // slider position, or the spin's value
    int lo = 0, hi = 100;  // slider range; a spin's (min, max) as given
    int group = 0;  // radio group number (radios only)
};

struct Dialog {
    const DialogDesc* desc = nullptr;
    HWND handle = nullptr;
    HWND owner = nullptr;
    DLGPROC proc = nullptr;
    std::vector<Control> controls;
    bool ended = false;
    INT_PTR result = 0;
    int focus = -1;   // index of the focused control
    int pressed = -1; // index of the button held down by the mouse
};

// The innermost open dialog, or null.
Dialog* current();
Control* control_of(Dialog& d, int id);
// Acts as a click on the control: a check box toggles, a radio button is
// checked and its group's others unchecked, then the procedure gets
// WM_COMMAND (id, BN_CLICKED). False for a disabled or unknown control.
bool click(Dialog& d, int id);
// Types into an edit (replacing its text) or moves a slider, as the user.
bool set_text(Dialog& d, int id, const std::string& cp932);
bool set_slider(Dialog& d, int id, int pos);
// Steps a spin by one towards its max (up) or its min (down); the buddy edit
// shows the new value.
bool spin_step(Dialog& d, int id, bool up);
// The default button's id (IDOK when the template names none).
int default_button(const Dialog& d);

// The dialog's picture: 0xAARRGGBB words, top row first; the title bar is
// part of it (title_height rows).
constexpr int kTitleHeight = 24;
void render(const Dialog& d, std::vector<uint32_t>& argb, int& width, int& height);
bool save_png(const Dialog& d, const std::string& path);
// The program's icon ("ICON_VLT"), size x size pixels, 0xAARRGGBB.
void program_icon(std::vector<uint32_t>& argb, int size);
// A message box as a dialog: its text wrapped at 560 pixels over a row of
// the type's buttons (OK; OK and Cancel; Yes and No; Yes, No and Cancel), the
// default one marked.
DialogDesc message_box_desc(const std::string& caption, const std::string& text, UINT type, int default_id);
// Shows a message box to a person through the dialogs' renderer and modal
// loop; answers the button pressed (Escape or closing answers Cancel, or
// the default when the box has no Cancel).
int message_box_run(HWND owner, const std::string& caption, const std::string& text, UINT type, int default_id);
// Where a point of the picture falls: the index of the control, or -1.
int control_at(const Dialog& d, int x, int y);

// The input script's answer for a message box opening now: false when no
// line is left; exits with code 2 when the next line is for a dialog.
bool take_box_answer(int* answer);
// Unattended runs answer every unscripted dialog and box by default.
bool unattended();
bool menu_item_grayed(HMENU menu, UINT id);
// Counts the changes of any menu item's grey state (EnableMenuItem).
uint64_t menu_grey_changes();
// The description behind a loaded menu (LoadMenuA registers it).
void menu_register(HMENU menu, const MenuDesc* desc);
const MenuDesc* menu_desc(HMENU menu);

// The menu bar: a strip kMenuBarHeight rows high, items left to right.
constexpr int kMenuBarHeight = 20;
void render_menu_bar(HMENU menu, int width, int hover, std::vector<uint32_t>& argb);
// The index of the item under x, or -1.
int menu_item_at(HMENU menu, int x);

}  // namespace shim::dlg

struct SDL_Window;
// The menu bar of the window behind an SDL window, at its width (height
// kMenuBarHeight), when it shows one: above the client area of a captioned
// window, or over the picture in full screen while the menu is attached.
bool shim_menu_strip(SDL_Window* sdl, std::vector<uint32_t>& argb, int& width, int& height, bool& over);
// What that menu bar shows, without drawing it: two equal states are the
// same pixels. `shown` is false when the window shows no bar.
struct ShimMenuStripState {
    bool shown = false;
    HMENU menu = nullptr;
    int width = 0, height = 0;
    int hover = -1;
    bool over = false;
    uint64_t greys = 0;  // menu_grey_changes when taken
    bool operator==(const ShimMenuStripState&) const = default;
};
ShimMenuStripState shim_menu_strip_state(SDL_Window* sdl);
// The client area of the full-screen window behind an SDL window, in the
// program's pixels (below the menu bar while one is attached); false for a
// window that is not full screen.
bool shim_full_screen_client(SDL_Window* sdl, int& width, int& height);

namespace shim::dlg {

// The modal loop for a person (a window of its own); answers when the
// dialog has ended.
void run_interactive(Dialog& d);

}  // namespace shim::dlg
