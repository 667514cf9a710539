// Text objects: a render-target slot plus a plain text (or a draw
// callback) that the text pass at the start of each frame's drawing
// redraws glyph by glyph only when the object is marked dirty; in the
// direct-text mode the objects are drawn straight onto the back buffer at
// the position of the sprite that shows them. Owns the pool of 128 objects
// (entry 0 never used), the redraw-all counter and the direct-text flags.
#pragma once

#include "app/spr.h"

#include <cstdint>

struct tex_slot;
struct vg_font_rec;

constexpr int REND_MAX = 128;
constexpr int REND_TEXT_BYTES = 512;

// The parameters of one text run.
struct rend_text {
    int32_t x, y;          // first glyph
    int32_t chars;         // characters per line
    int32_t x_step, line_step;
    int32_t scale_w, scale_h;  // glyph size in percent
    char text[REND_TEXT_BYTES];  // Shift-JIS, full-width, "CR" = new line
    vg_font_rec* font;
    int32_t word0, word1;  // -1 and 0 from rend_text_set
    spr_rgba colour;
};

struct rend_obj {
    uint8_t in_use;
    uint8_t dirty;        // 1: redraw in the next text pass
    uint8_t release;      // non-zero: released when it counts down to 0
    uint32_t index;       // 1-127
    tex_slot* slot;       // render-target slot of the object
    void (*draw_cb)(rend_obj* object);
    void* owner;
    // Owner's words: the text boxes read the scale flag and the x and y
    // scales (percent) for drawing in the direct-text mode.
    uint32_t scale_on;
    int32_t scale_x, scale_y;
    int32_t user[5];
    tex_slot* extra[8];   // released with the object
    uint32_t text_on;
    rend_text text;
    spr_entry* parent;    // set while drawn in the direct-text mode
};

extern rend_obj rend_pool[REND_MAX];
// Set to 2 by the display switch: every object is redrawn while above 0.
extern int rend_redraw_all;
// The direct-text flags: the display switch's and display mode 2's.
extern int rend_direct_switch;
extern int rend_direct_mode2;
inline bool rend_direct_on() { return rend_direct_switch || rend_direct_mode2; }

// Zeroes the pool and the cursor (start-up).
void rend_clear_all();
rend_obj* rend_new(int w, int h, const char* name);
void rend_free(rend_obj* object);
// Sets the plain text (white, scales 100 %), cut at 511 bytes on a
// character boundary. It does not mark the object dirty: callers set
// `dirty` when the content changed.
void rend_text_set(rend_obj* object, vg_font_rec* font, int x, int y, int x_step, int line_step, int chars,
                   const char* text);
void rend_text_draw(rend_obj* object, const rend_text* run, int clear);
// A plain run as rend_text_set makes it (scales 100 %, text cut at 511
// bytes on a character boundary) in `colour`.
rend_text rend_text_plain(vg_font_rec* font, int x, int y, int x_step, int line_step, int chars, const char* text,
                          spr_rgba colour = {255, 255, 255, 255});
// Draws such a run into the object at once; nothing without an object,
// a font or a text.
void rend_text_put(rend_obj* object, vg_font_rec* font, int x, int y, int x_step, int line_step, int chars,
                   const char* text, spr_rgba colour = {255, 255, 255, 255}, int clear = 0);
void rend_ctrl();
void rend_ctrl_free();
void rend_direct_draw(tex_slot* slot, spr_entry* sprite);
// Copies a Shift-JIS text into a buffer of `size` bytes, cut on a
// character boundary.
void sjis_copy(char* dst, const char* src, int size);
