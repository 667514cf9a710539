// One line of text drawn into an in-memory TGA with a GDI font: the demo
// data set's pictures that carry words, and its placeholder pictures, which
// show their own label.
#pragma once

#include <cstdint>

// Width in pixels of a CP932 text at a character height (pixels).
int tga_text_width(const char* text, int height);
// Draws the text with its top-left corner at (x, y), blending the colour
// (ARGB) by the glyph coverage; pixels outside the image are skipped.
// Returns the width drawn.
int tga_text_draw(uint8_t* tga, int x, int y, const char* text, int height, uint32_t argb);

// Every text `tga_text_draw` is given is handed to the watcher first (null:
// none), so that a builder's words can be checked without reading pixels.
using tga_text_watcher = void (*)(const char* text, void* user);
void tga_text_watch(tga_text_watcher watcher, void* user);
