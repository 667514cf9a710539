// Framed text boxes: a framed panel at a position and priority holding
// free text on a character grid or a grid of list items with a cursor. A
// box owns what it creates (sprites, slots, a text object, a hotspot group,
// a scroll bar) and releases it all in one call; its text is a list of
// drawing commands rendered into its texture by a text-object callback.
// Owns the pool of 64 boxes, the box text colour and the shared pictures.
#pragma once

#include "app/spr.h"

#include <cstdint>

struct hit_data;
struct hit_mas;
struct rend_obj;
struct tate_bar;
struct tex_slot;
struct waku;

constexpr int WAKU_MAX = 64;
constexpr int WAKU_OWN_SPR = 128;
constexpr int WAKU_OWN_TEX = 32;
constexpr int WAKU_TEXT_MAX = 256;
constexpr int WAKU_CMD_HEAD = 32;

using waku_draw_cb = void (*)(rend_obj* text, waku* box);

enum waku_layout_mode : int {
    WAKU_LAYOUT_LIST = 1,
    WAKU_LAYOUT_TEXT = 3,
};

// The header of one text command in a box's buffer; the Shift-JIS text
// and its terminator follow.
struct waku_cmd {
    uint32_t size;       // header, text and terminator, kept a multiple of 4
    uint32_t font_size;
    int32_t x, y;
    uint32_t reserved[2];
    uint32_t width_limit;  // 0 none
    spr_rgba colour;
};
static_assert(sizeof(waku_cmd) == WAKU_CMD_HEAD);

struct waku_part {
    uint32_t on;
    int32_t ox, oy;  // offset from the box
    int32_t x, y, w, h;
    spr_entry* sprite;
};

struct waku {
    // Text commands.
    uint32_t buf_size, buf_used, clear_req, cmd_count;
    uint8_t* buf;  // tracked block "waku_mes_buf"
    rend_obj* text;
    waku_draw_cb after_draw, before_draw;
    // Ownership.
    spr_entry* own_spr[WAKU_OWN_SPR];
    tex_slot* own_tex[WAKU_OWN_TEX];
    // Sprites and slots.
    spr_entry* frame[4];
    spr_entry* cursor;
    spr_entry* layer;
    spr_entry* layer2;
    spr_entry* surface;
    tex_slot* mes_tex;
    spr_entry* grad;
    uint32_t rt_bg_on;
    spr_entry* rt_bg;
    tex_slot* rt_bg_tex;
    uint32_t pic_bg_on;
    spr_entry* pic_bg;
    tex_slot* pic_bg_tex;
    tex_slot* cur_tex;
    uint32_t pair_on;
    spr_entry* pair[2];
    // Cursor.
    int32_t cur_mode;  // 0 fixed, 2 and 4-6 item width, 3 own size, 10 item-sized
    int32_t cur_w, cur_h;
    int32_t cur_ox, cur_oy;
    int32_t cur_size_w, cur_size_h;
    int32_t cur_anim;  // 0 none, 1 or 2
    int32_t cur_du, cur_dv, cur_u, cur_v;
    uint8_t keep_cur;
    // State.
    uint32_t in_use, shown, frame_on;
    hit_mas* hit;
    int32_t fixed_w, fixed_h;
    int32_t pitch_mode;
    int32_t layout_mode;
    int32_t x, y;
    int32_t priority;
    // Layout.
    int32_t font_size;
    uint32_t one_cell;
    int32_t margin_x, margin_y;
    int32_t columns, rows;
    int32_t lay_cols, lay_rows;
    int32_t gap_x, gap_y;
    int32_t item_w, item_h;
    int32_t margin2_x, margin2_y;
    uint32_t layer_flags;
    int32_t w, h;
    int32_t item_count;
    int32_t put_col, put_row;
    char grid_name[10];
    // Title and caption.
    uint32_t title_on;
    int32_t caption_mode;  // 0 none, 1 centred, 2 left, 3 right
    int32_t title_x, title_y;
    int32_t title_limit;
    char title[WAKU_TEXT_MAX];
    spr_rgba title_colour;
    int32_t caption_x, caption_y;
    char caption[WAKU_TEXT_MAX];
    // Parts: the title underline and two others.
    waku_part parts[3];
    // Switches.
    uint32_t rt_on, grad_on;
    spr_rgba colour;  // multiplies the text colour when drawn straight to the screen
    tate_bar* bar;    // a scroll bar of the box's own, released with it
};

extern waku waku_pool[WAKU_MAX];
extern spr_rgba waku_text_colour;
extern int waku_width_limit;  // one-shot, for the next text command
// The four shared pictures (frame 1024 x 512, title underline, list cursor,
// text cursor), loaded by waku_init; null leaves those sprites untextured.
extern tex_slot* waku_pic_frame;
extern tex_slot* waku_pic_underline;
extern tex_slot* waku_pic_list_cursor;
extern tex_slot* waku_pic_text_cursor;
// Their labels, in that order.
inline constexpr const char* waku_pic_labels[4] = {"CID_WAKU_FRAME", "CID_WAKU_TITLE_LINE", "CID_WAKU_LIST_CUR",
                                                   "CID_WAKU_TEXT_CUR"};
// The 64 x 64 icon slot of the game-flow window that uses
// waku_cur_icon_set; null while there is none.
extern tex_slot* waku_icon_slot;
// The small bitmap font for command sizes 13-15; nothing sets it, so such
// commands draw nothing.
struct vg_font_rec;
extern vg_font_rec* waku_small_font;

void waku_init();
waku* waku_new();
void waku_free(waku* box);
spr_entry* waku_spr_new(waku* box);
void waku_text_grid_set(waku* box, int columns, int rows);
void waku_list_grid_set(waku* box, int font_size, int columns, int rows, int gap_x, int gap_y, int item_w);
void waku_resize(waku* box);
void waku_pos_set(waku* box, int x, int y);
void waku_prio_set(waku* box, int priority);
void waku_draw_on(waku* box);
void waku_draw_off(waku* box);
void waku_hit_init(waku* box, const char* grid_name);
void waku_item_cb(hit_data* item, int entered);
void waku_item_add(waku* box, int n, uint32_t v1, uint32_t v2, const char* text);
void waku_hit_add(waku* box, int n, uint32_t value, int unused, int w, int h, int ox, int oy);
void waku_hit_add_ex(waku* box, int n, uint32_t v1, uint32_t v2, uint32_t v3, int unused, int w, int h, int ox,
                     int oy);
void waku_str_draw(waku* box, int x, int y, const char* text, int pitch_mode);
void waku_mes_new(waku* box, int size);
void waku_mes_add(waku* box, int x, int y, int r, int g, int b, int a, const char* text);
void waku_mes_clr(waku* box);
void waku_mes_put(waku* box, const char* text);
void waku_mes_draw(rend_obj* text);
void waku_title_set(waku* box, const char* title);
void waku_title_draw(waku* box);
void waku_title_bar_new(waku* box, waku_part* part, int unused, int y_offset);
void waku_part_free(waku_part* part);
void waku_bg_set(waku* box, const char* label);
void waku_bg_rtex_set(waku* box);
void waku_cur_set(waku* box, const char* label);
void waku_cur_icon_set(waku* box);
uint16_t waku_han_get(uint16_t ch);
