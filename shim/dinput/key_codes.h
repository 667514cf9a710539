// Shim-internal: the keyboard's codes. SDL scancodes (physical keys) to
// DirectInput key codes and to Windows virtual-key codes, for a Japanese
// keyboard layout: every printable key that the game's own virtual-key to
// DirectInput table knows gets the same DirectInput code both ways.
#pragma once

#include <cstdint>

uint8_t shim_dik_of_scancode(int scancode);
uint8_t shim_vk_of_scancode(int scancode);
