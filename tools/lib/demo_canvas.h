// The demo builders' drawing surface: a TGA canvas (a tracked block) with
// fills, frames and text from the tool font, converted to RGBA for the
// texture writer; and the step that files a picture into an archive list.
#pragma once

#include "tools/lib/image_io.h"
#include "tools/lib/filectrl_writer.h"

#include <cstdint>
#include <string>
#include <vector>

struct demo_canvas {
    uint8_t* tga;
    int w, h;
    demo_canvas(int width, int height);
    ~demo_canvas();
    demo_canvas(const demo_canvas&) = delete;
    demo_canvas& operator=(const demo_canvas&) = delete;
    uint8_t* px(int x, int y);
    // A rectangle [x0, x1) x [y0, y1), clipped to the canvas; argb as 0xAARRGGBB.
    void fill(int x0, int y0, int x1, int y1, uint32_t argb);
    // A one-pixel outline.
    void frame(int x, int y, int fw, int fh, uint32_t argb);
    // Text centred on x, its top at y, shrunk until it fits the width.
    void text_centred(const char* text, int y, int height, uint32_t argb);
    // Text centred in a box, shrunk until it fits; nothing when it cannot.
    // With height, drawn that tall (smaller only where it does not fit), so
    // that the texts of a row of buttons match.
    void text_in(const char* text, int x, int y, int bw, int bh, uint32_t argb, int height = 0);
    // Text written downward in a box, one character under the other, each
    // at most step tall and centred in the box's width; the long-vowel bar
    // stands upright.
    void text_down(const char* text, int x, int y, int bw, int bh, int step, uint32_t argb);
    // Text as tall as the box allows (bh - 2), squeezed sideways to fit its
    // width where it is wider, and centred: a word of several characters in
    // a square mark stays as tall as one character would be.
    void text_narrowed(const char* text, int x, int y, int bw, int bh, uint32_t argb);
    image_rgba rgba() const;
};

// Writes the picture as a texture file under its label into the list;
// false with "label: reason".
bool demo_picture_item(const char* label, const image_rgba& image, std::vector<arc_item>& items, std::string& error);
