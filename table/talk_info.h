// The table's info window: one framed text box at a time that tells the
// player what to do during a tile selection or shows the effect of an
// ability, and the six prompts that open it with a count. Owns the window.
#pragma once

#include <cstdint>

struct rend_obj;
struct spr_entry;
struct tex_slot;

constexpr int TALK_INFO_TEXT = 512;

struct talk_info_rec {
    int32_t open;
    spr_entry* frame;
    spr_entry* text_sprite;
    tex_slot* frame_tex;  // styles 1 and 11; else the table's frame is used
    int32_t style;        // 0 box, 1 banner, 2 right box, 11 wide box with a title
    int32_t w, h;
    rend_obj* target;     // "r_setu", 1024 x 1024
    char title[TALK_INFO_TEXT];
    char text[TALK_INFO_TEXT];
};
extern talk_info_rec g_talk_info;

// Opens the window with the text (cut on a character boundary within 511
// bytes); nothing while one is open. Style 10 opens as 11. A full text
// pool opens the frame without its text.
void talk_info_draw_on(const char* text, int style);
void talk_info_draw_off();
void talk_info_title_set();
void talk_info_place();
void talk_info_text_cb(rend_obj* o);

void talk_info_sute_max(int n);
// cancel: the open tile choice may be cancelled.
void talk_info_tumo_sel(int n, int cancel);
void talk_info_sute_max2(int n);
void talk_info_henkou_sel(int n);
void talk_info_tumi_sel(int n);
void talk_info_hai_sel(int n);
// Forgets the window without releasing (match set-up and exit).
void talk_info_reset();
