// Menu mode 28 ("wars"): a gauntlet of one-on-one matches. With no wars in
// progress the player chooses the wars character and a rank and the set-up
// draws seven opponents; with one in progress the opponents still to beat
// stand as plates, the chosen one's talk plays and the match starts. The
// wars can be given up.
#pragma once

#include "menus/sel_scene.h"

struct hit_mas;
struct chr_rec;
struct spr_entry;
struct tex_slot;

enum wars_state_no : int {
    WARS_CHR_INPUT = 100,
    WARS_RANK_FADE = 110,
    WARS_RANK_SHOW = 115,
    WARS_RANK_INPUT = 120,
    WARS_SETUP_FADE = 140,
    WARS_SETUP = 150,
    WARS_GIVE_UP_OPEN = 200,
    WARS_GIVE_UP_POLL = 210,
};

struct wars_work_t {
    int rank_count;
    int clear[4];
    int count;
    int id[72];
    int hovered;
    int chosen;
    int variant;
    hit_mas* rank_hit;
    hit_mas* hit;
    spr_entry* cursor;
    spr_entry* band;
    spr_entry* cell[72];     // grid cells; on the progress face the opponents' names
    spr_entry* plate[8];     // the progress face's opponent plates, faces and titles
    spr_entry* face[8];
    spr_entry* title[8];
    tex_slot* face_pic[8];
    tex_slot* plate_pic;
    tex_slot* plate_mask;    // its CPU image paints the hit map
    sel_party_frames party;  // the wars character's party rows
    spr_entry* rank_plate[4];
    spr_entry* gauge[4];     // clear gauge of each rank plate
    spr_entry* star[72][4];  // clear stars of each grid cell by rank
    spr_entry* frame[72];    // the grid cells' frames, under the members
    spr_entry* grid_plate;   // the plate under the whole grid
    tex_slot* grid_plate_pic;
    tex_slot* grid_mask;     // the hovered cell's cursor
    tex_slot* grid_frame;
    tex_slot* rank_act;      // the hovered rank's cursor
    spr_entry* info_line;
    spr_entry* info_bg;      // the progress face's info plate
    spr_entry* stand_spr;
    tex_slot* stand;
    tex_slot* star_pic;
    tex_slot* gauge_pic;
    tex_slot* sheet;
    tex_slot* rank_pic[4];
    tex_slot* name_pic;
    tex_slot* bg_pic;
    int prep;  // the preparation face is built
};
extern wars_work_t* wars_work;
extern int wars_state;

void wars_init();
void wars_main();
void wars_exit();
// The wars lines of an opponent id: the line when it is chosen, the talk
// before a match and the talk once the seventh opponent is open (three
// consecutive event numbers); 0 for ids outside 1..40 and 180..220.
int wars_evt_sel(int id);
// The copy of the hovered character's record the skill info window shows
// (its EX ability cleared, recalculated).
extern chr_rec wars_chr_copy;
int wars_evt_talk(int id);
int wars_evt_last(int id);
