// The shared stand picture of the menus: one character at a time on the
// stand sprite of menu_shell (taken when first shown).
#pragma once

// Releases the picture shown, loads the label made from `format` and the
// character's code name and shows it at (x, y), whole picture, priority 27.
// Nothing without the shell; a character without a code name shows nothing.
void info_stand_show(const char* format, int chr_id, int x, int y);
// Hides the stand sprite and releases its picture.
void info_stand_free();
