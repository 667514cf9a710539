// Shim-internal: what the parts of the stand-in that run without a display
// (dialogs, message boxes, the cursor count) ask of the display layer. The
// display layer fills it in when it starts SDL video; a program that never
// starts the display (the command-line tools) leaves it empty, so that its
// link pulls in no display, sound or windowing library.
#pragma once

namespace shim::dlg {
struct Dialog;
}

struct ShimDisplayLink {
    bool (*headless)() = nullptr;                    // the display has no screen (offscreen, dummy)
    void (*run_dialog)(shim::dlg::Dialog&) = nullptr;  // the modal loop for a person
    void (*cursor_show)(bool shown) = nullptr;
};
// Empty until the display starts.
extern ShimDisplayLink shim_display_link;
