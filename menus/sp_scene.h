// Menu modes 6 ("sp"), 31 ("sp2") and 32 ("up"): the special-match
// selection. The player picks a special unit (one id standing for up to
// four cast characters) and plays it with the current party after its talk.
// Also menu modes 8 ("pp") and 9 ("pato"): the partner selection, a
// companion picked the same way.
#pragma once

struct hit_mas;
struct spr_entry;
struct tex_slot;

// One entry cell of a list scene.
struct list_cell {
    spr_entry* icon;
    spr_entry* frame;
    spr_entry* mark;
};

struct list_scene_t {
    int variant;
    int count;
    int id[256];
    int x[256], y[256];
    int hovered;
    int chosen;
    hit_mas* hit;
    spr_entry* cursor;
    spr_entry* band;
    spr_entry* shade;
    spr_entry* title_bg;
    spr_entry* title;
    spr_entry* plate;        // the special scene's party plate
    spr_entry* member[4];
    spr_entry* stand_spr[4];
    tex_slot* stand[4];
    tex_slot* plate_pic[4];
    tex_slot* sheet;
    tex_slot* bg_pic;
    tex_slot* band_pic;
    tex_slot* info_pic[2];
    tex_slot* mark_pic;
    list_cell cell[256];
    int wide;
};

extern list_scene_t* sp_work;
extern int sp_state;
void sp_init(int variant);
void sp_main();
void sp_exit();
// The units a variant offers at a rank.
int sp_list_of(int variant, int rank, int* out);
// The cell of entry i of n: x, y of the 106 x 45 grid.
void sp_cell_at(int i, int n, int& x, int& y);
// The characters whose stand pictures a unit shows (at most four).
int sp_stand_ids(int unit, int* out);
// Where the hovered unit's k-th stand picture of n stands: its x (y is 0)
// and its sprite priority.
void sp_stand_place(int unit, int n, int k, int& x, int& priority);

extern list_scene_t* pp_work;
extern int pp_state;
void pp_init(int variant);
void pp_main();
void pp_exit();
int pp_list_of(int variant, int* out);
// The cell of entry i of n on the 88 x 51 grid.
void pp_cell_at(int i, int n, int& x, int& y);
