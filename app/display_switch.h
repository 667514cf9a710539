// The display switch (menu item 0x800b): between the window and full screen,
// with the back-buffer size, the visible size and the letterbox chosen for
// the new state.
#pragma once

#include <cstdint>

constexpr uint32_t MENU_DISPLAY_SWITCH = 0x800b;

void display_switch();
