// The display switch (menu item 0x800b): between the window and full screen,
// with the back-buffer size, the visible size and the letterbox chosen for
// the new state.
#pragma once

#include <cstdint>

// The items of the menu bar "MENU_SYS".
constexpr uint32_t MENU_CMD_TEST = 0x8004;
constexpr uint32_t MENU_CMD_TITLE = 0x8009;
constexpr uint32_t MENU_DISPLAY_SWITCH = 0x800b;
constexpr uint32_t MENU_CMD_EXIT = 0x800d;
constexpr uint32_t MENU_CMD_CONFIG = 0x800f;
constexpr uint32_t MENU_CMD_VERSION = 0x8011;
constexpr uint32_t MENU_CMD_SHOT = 0x8013;
constexpr uint32_t MENU_CMD_MJAUTO = 0x8015;
constexpr uint32_t MENU_CMD_INFO = 0x8018;
// The two more of the debug build's menu bar "MENU_SYS_DB".
constexpr uint32_t MENU_CMD_DB_MJ = 0x8006;
constexpr uint32_t MENU_CMD_DB_VOICE = 0x801a;

void display_switch();
// Greys the display switch when a fixed 1280 x 720 window (window mode 0)
// without desktop-resolution full screen is shown windowed; enables it else.
void menu_switch_gray_update();
