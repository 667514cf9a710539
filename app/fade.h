// The one screen-wide fade: fade out to black, fade in from black, hold
// black, and the capture of a finished frame shown over later frames (event
// scenes freeze the picture and dissolve it away). Drawn last each frame,
// over the sprite pass, through one 2D primitive. Owns fade_state.
#pragma once

#include <cstdint>

struct tex_slot;

enum fade_mode : uint8_t {
    FADE_OFF = 0,
    FADE_IN = 1,
    FADE_OUT = 2,
    FADE_HOLD_BLACK = 3,
    FADE_CAPTURE_SHOW = 5,
    FADE_CAPTURE_ONLY = 7,
};

constexpr int FADE_DURATION = 240;           // 1/960 s: a quarter second
constexpr int FADE_CAPTURE_DURATION = 1000000;

struct fade_state_t {
    uint8_t mode;
    uint8_t drawing;     // the rectangle or capture is drawn this frame
    uint8_t done;        // the fade reached its end, or a capture was taken
    int32_t elapsed;     // 1/960 s
    int32_t duration;
    int32_t step;        // added per frame
    uint8_t r, g, b;
    int32_t rect_w, rect_h;
    void* prim;          // the CPrimitive2D of the two triangles
    tex_slot* capture;
    uint8_t capture_alpha;
    uint8_t alpha;       // alpha of the rectangle added by the last update
};

extern fade_state_t fade_state;

void fade_init();
int fade_in();
int fade_out();
void fade_cap_out();
void fade_cap_get();
void fade_cap_set();
void fade_cap_clr();
void fade_clr();
void fade_cap_end();
void fade_ctrl();
void fade_draw();
void fade_rect_add(float x, float y, float w, float h, uint32_t argb);
// Releases the primitive and the capture (game end, tests).
void fade_free();
// The alpha of this frame's black fade rectangle (modes 1 to 3), or -1
// when none is drawn: a picture drawn with SPR_BLEND_DIM and this alpha
// shows what the fade leaves of it.
int fade_dim_alpha();
// The presentation step drew the whole frame dimmed by the fade
// (fade_dim_alpha): this frame's rectangle is left out.
void fade_dim_done();
