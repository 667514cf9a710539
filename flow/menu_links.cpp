// The full-width form of ASCII captions the save screens use.
#include "flow/menu_links.h"

// ASCII letters, digits, ':' and ' ' in their full-width Shift-JIS forms
// (the bitmap fonts hold no single-byte glyphs).
void menu_fullwidth_ascii(const char* in, char* out, size_t cap)
{
    size_t n = 0;
    for (; *in && n + 2 < cap; ++in) {
        const unsigned char c = static_cast<unsigned char>(*in);
        unsigned code = 0x8140;  // ideographic space
        if (c >= '0' && c <= '9')
            code = 0x824F + (c - '0');
        else if (c >= 'A' && c <= 'Z')
            code = 0x8260 + (c - 'A');
        else if (c >= 'a' && c <= 'z')
            code = 0x8281 + (c - 'a');
        else if (c == ':')
            code = 0x8146;
        out[n++] = char(code >> 8);
        out[n++] = char(code & 0xFF);
    }
    out[n] = 0;
}

