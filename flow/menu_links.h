// Full-width captions.
#pragma once

#include <cstddef>

// ASCII letters, digits, ':' and spaces in their full-width CP932 forms
// (other characters become spaces); cut to fit cap bytes.
void menu_fullwidth_ascii(const char* in, char* out, size_t cap);

