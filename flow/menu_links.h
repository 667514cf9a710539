// The plain screens that stand in for menu screens not in the game yet.
#pragma once

#include <cstddef>

// The caption of the plain menu screen shown now ("" without one), such as
// "menu mode 30: st".
const char* menu_plain_text();
// One frame of the opponent selection's plain screen: the way into a match.
void menu_root_plain_main();
// ASCII letters, digits, ':' and spaces in their full-width CP932 forms
// (other characters become spaces); cut to fit cap bytes.
void menu_fullwidth_ascii(const char* in, char* out, size_t cap);

