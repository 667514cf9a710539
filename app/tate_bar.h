// Vertical scroll bars: arrows, a track and a thumb whose length shows the
// visible share, turning wheel, arrow, track, thumb and key input into a
// position (the first visible entry). Owns the pool of eight bars that
// waku_init clears and the menu shell takes from, and the drag flag.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;
struct waku;

constexpr int TATE_BAR_POOL = 8;
constexpr int TATE_BAR_W = 21;
constexpr int TATE_BAR_ARROW_H = 22;
constexpr int TATE_BAR_PIC_H = 512;  // the bar picture's height
constexpr int TATE_BAR_THUMB_U = 32;
constexpr int TATE_BAR_THUMB_MIN = 32;

struct tate_rect {
    int32_t x, y, w, h;
};

struct tate_bar {
    uint32_t in_use;  // set by the owner
    int32_t pos;      // 0 .. count - 1
    int32_t thumb_len;
    int32_t thumb_off;
    tex_slot* tex;    // "CID_TATE_BAR"
    spr_entry* bar_top;
    spr_entry* bar_bottom;
    spr_entry* thumb_top;
    spr_entry* thumb_bottom;
    int32_t count;
    int32_t page;
    int32_t priority;
    tate_rect up, down, track;
    uint8_t dragging;
    int32_t drag_y;
    int32_t drag_off;
    uint8_t keys_5_6;  // game buttons 5/6 step the bar
    uint8_t keys_7_8;  // game buttons 7/8 step the bar
};

// Answers of tate_bar_ctrl.
enum tate_bar_answer : int {
    TATE_BAR_SAME = 0,
    TATE_BAR_MOVED = 1,
    TATE_BAR_DRAGGING = 2,
};

extern tate_bar tate_bar_pool[TATE_BAR_POOL];
extern int tate_bar_drag;
// The menu shell's current bar, which tate_bar_ctrl_cur steps; null while
// the menu shell has none.
extern tate_bar* menu_bar_cur;

void tate_bar_init(tate_bar* bar, int page, int count, int x, int y, int height, int priority);
void tate_bar_layout(tate_bar* bar);
int tate_bar_ctrl(tate_bar* bar, int unused1, int unused2, int step, int wrap);
int tate_bar_ctrl_cur();
void tate_bar_free(tate_bar* bar);

// A box's list handing its up and down keys to its bar at the grid's edges.
void waku_bar_key(waku* box);
int waku_bar_ctrl(waku* box, tate_bar* bar, int unused1, int unused2, int unused3, int unused4, int* out_pos);
