// Menu mode 1 ("p4"): the four-player selection. The player picks four
// characters of the own roster one after another; the first sits at the
// player's seat, the next three become the computer teams, and the fourth
// pick starts the match.
#pragma once

struct hit_mas;
struct spr_entry;
struct tex_slot;

struct p4_grid_t {
    int rows, columns;
    const char* name;   // "P4C" or "VSC"
    int first_y;        // y of the first row
    int band_y;         // top of the bottom band
    int plate_x;        // the talk plate's place
    int info_y;         // the info plate's y
};
// The grid for n candidates.
p4_grid_t p4_grid_for(int n);

struct p4_slot_spr {
    spr_entry* face;
    spr_entry* lower;
    spr_entry* upper;
    spr_entry* name;
};

struct p4_work_t {
    int count;
    int id[256];
    int hovered;
    hit_mas* hit;
    spr_entry* cursor;
    p4_slot_spr slot[4];
    tex_slot* lower_pic;
    tex_slot* slot_face[4];
    tex_slot* name_pic;
    tex_slot* upper_pic;
    int picks;
    int pick[4];
    tex_slot* face[256];
    p4_grid_t grid;
    spr_entry* cand_face[256];
    spr_entry* cand_frame[256];
    spr_entry* band;
    spr_entry* info_bg;
    spr_entry* info_line;
    spr_entry* stand_spr;
    tex_slot* stand;
    tex_slot* bg_pic;
    tex_slot* info_pic[2];
};
extern p4_work_t* p4_work;
extern int p4_state;

void p4_init();
void p4_main();
void p4_exit();
bool p4_picked_chk(int id);
