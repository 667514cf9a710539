// Menu mode 0 ("vs"): the opponent selection. One board of opponent icons
// per installed content set, the four party rows along the bottom, the
// hovered opponent's stand picture; deciding an allowed opponent plays the
// talk before the match and starts it.
#pragma once

#include "menus/sel_scene.h"

struct hit_mas;
struct spr_entry;
struct tex_slot;

constexpr int VS_SET_COUNT = 37;
extern const int vs_teki_list_a[VS_SET_COUNT];
extern const int vs_teki_list_b[VS_SET_COUNT];
struct vs_pos {
    int x, y;
};
extern const vs_pos vs_teki_pos[VS_SET_COUNT];

struct vs_icon {
    spr_entry* face;
    spr_entry* frame;
    spr_entry* mark;
};

struct vs_work_t {
    int count;
    int id[256];
    int hovered;  // -1 none
    int chosen;   // the opponent of the talk and match
    hit_mas* hit;
    spr_entry* cursor;
    tex_slot* bg_pic;
    tex_slot* frame_pic;
    tex_slot* mask;
    tex_slot* face[256];
    tex_slot* stand;
    sel_party_frames party;
    tex_slot* board_pic[2];
    spr_entry* board[2];
    spr_entry* band;
    spr_entry* info_bg;
    spr_entry* info_line;
    spr_entry* stand_spr;
    tex_slot* info_pic[2];
    vs_icon icon[256];
};
extern vs_work_t* vs_work;
extern int vs_state;

void vs_init();
void vs_main();
void vs_exit();

// The icon place of candidate index i (its set's board position; board B
// 746 to the right).
vs_pos vs_icon_pos(int i);
// Greys the icons and sets the NEW marks for the save's lead.
void vs_icon_set();
void vs_board_filter(int id);
void vs_party_set();
