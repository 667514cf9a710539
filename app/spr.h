// The sprite pool and its draw passes. The game draws in retained mode:
// screens take sprites from one pool of 4096, set their texture slot,
// position, size, layer, priority, colour and effects and switch them
// visible; once per frame the sprite pass sorts every visible sprite into
// 8 layers x 256 priorities (pool order inside a bucket) and draws them,
// then fills the letterbox bars. Owns the pool, its buckets and globals.
#pragma once

#include <cstdint>

struct tex_slot;

constexpr int SPR_MAX = 4096;
constexpr int SPR_LAYERS = 8;
constexpr int SPR_PRIORITIES = 256;

enum spr_draw_mode : uint8_t {
    SPR_MODE_PLAIN = 0,
    SPR_MODE_QUAD = 1,       // four free corners
    SPR_MODE_NONE_2 = 2,     // draws nothing
    SPR_MODE_NONE_3 = 3,     // draws nothing
    SPR_MODE_EFFECT = 4,
    SPR_MODE_GROUP = 5,      // group transform
};

// A sprite blend beside the Game3D modes 0..8: the picture times one minus
// its alpha, with nothing of what was under it. A picture drawn so with the
// alpha of a black fade is what the fade leaves of it, in one opaque pass.
constexpr uint32_t SPR_BLEND_DIM = 9;

struct spr_rgba {
    uint8_t r, g, b, a;
};

struct spr_clip {
    int32_t left, top, right, bottom;
};

// A group transform, owned by the screen that uses it.
struct spr_group_xf {
    uint32_t enabled;
    int32_t param[4];       // passed through to the rotated quad
    int32_t rot_x, rot_y;   // added to each sprite's own
    int32_t angle;
    int32_t scale;          // percent
    spr_rgba colour;        // each sprite channel times it / 255
};

struct spr_entry {
    spr_entry* prev;
    spr_entry* next;
    uint8_t in_use;
    uint8_t filter;         // 1 linear, 0 point
    uint8_t visible;
    uint8_t flip;           // bit 0 left-right, bit 1 top-bottom
    uint32_t index;
    int32_t x, y;
    int32_t priority;       // 0..255 inside the layer, higher drawn later
    int32_t layer;          // 0..7, higher drawn later
    int32_t w, h;
    int32_t u, v;
    int32_t uw, vh;         // source rectangle size
    int32_t rot_x, rot_y;   // 16384 = one turn
    int32_t angle;
    int32_t scale_x, scale_y;  // percent
    spr_rgba colour;
    spr_rgba fog_colour;
    uint8_t fog_on;
    uint8_t origin_on;
    uint8_t draw_mode;      // spr_draw_mode
    uint8_t no_scaling;     // keeps the coordinates unscaled in the scaled window modes
    spr_rgba corner_colour[4];  // top-left, top-right, bottom-right, bottom-left
    uint8_t corner_on;
    uint32_t blend;         // Game3D blend mode 0..8
    const spr_clip* clip;
    tex_slot* tex;
    spr_group_xf* group;
    void (*draw_cb)(spr_entry* sprite);
    spr_entry* parent;
    int32_t corner[4][4];   // draw mode 1: x, y of each corner
    char tag[8];
};

extern spr_entry spr_pool[SPR_MAX];
extern int spr_use_count;
// Added by spr_set to every priority it sets.
extern int spr_prio_base;
// The group transform every new sprite takes (null: none).
extern spr_group_xf* spr_group_cur;
// Tag mode: every new sprite gets spr_tag_cur.
extern uint8_t spr_tag_mode;
extern char spr_tag_cur[16];
// Frames still to draw no sprites (set by a window/full-screen switch).
extern int spr_skip_frames;

// Zeroes the pool and the globals (start-up).
void spr_clear_all();

spr_entry* spr_new();
void spr_reset(spr_entry* sprite);
void spr_set(spr_entry* sprite, tex_slot* tex, int x, int y, int u, int v, int w, int h, int priority);
void spr_tex_set(spr_entry* sprite, tex_slot* tex);
void spr_tex_fit(spr_entry* sprite);
void spr_name_set(spr_entry* sprite, const char* tag);
void spr_name_on(const char* tag);
// Gives a sprite back (clears it and lowers the in-use count); null and
// sprites not in use are ignored.
void spr_clear(spr_entry* sprite);
void spr_free_all();

void spr_sort();
// The first sprite of a bucket after spr_sort (walk on with next).
spr_entry* spr_bucket(int layer, int priority);
// The small window draws the virtual screen scaled into its corner of the
// back buffer, unless the quality option asks for the full-size picture.
bool scaled_window_mode();
void spr_draw(spr_entry* sprite);
void spr_draw_all();
// The presentation step of this frame copied the back buffer (a scaled
// presentation), so the frame holds no other copy.
bool spr_frame_copied();
// The side of the canvas a copy of the back buffer lands on: 1024, 2048 or
// 4096, the least that holds n pixels.
int pow2_span(int n);
