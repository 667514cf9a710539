// The plain menu screen's caption (none is shown any more) and full-width
// captions.
#pragma once

#include <cstddef>

// The caption of the plain menu screen shown now: always "" (every menu
// mode has its own screen).
const char* menu_plain_text();
// ASCII letters, digits, ':' and spaces in their full-width CP932 forms
// (other characters become spaces); cut to fit cap bytes.
void menu_fullwidth_ascii(const char* in, char* out, size_t cap);

