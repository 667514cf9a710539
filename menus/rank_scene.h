// The rank screen (menu mode 5): the ranks as rows, each with its name and
// the faces of the listed opponents, a mark on those beaten at that rank and
// a plate once all are. Choosing a row makes it the current rank. No screen
// switches to it; it is reached by asking for mode 5 (TAV_MENU=5).
#pragma once

#include "menus/menu_common.h"
#include "menus/rank_panel.h"

struct rank_scene_t {
    int tiers;        // 1, 2 with the second tier open, 3 with the third
    int content;      // 0 set A (or none), 1 set B, 2 both
    int rows;         // 3, or 4 with three tiers
    int row_h;        // 200, or 150 with three tiers
    int hover;        // hovered rank, -1 none
    int complete[4];  // 1 when every listed opponent of the row is beaten
    int listed[4];    // the faces shown in each row
    hit_mas* group;   // "RANKC"
    spr_entry* cursor;
    spr_entry* row_bg[4];
    spr_entry* label_s[4];
    spr_entry* label_l[4];
    spr_entry* plate[4];
    face_grid grid;
};
// Null while the screen is closed.
extern rank_scene_t* rank_scene;

void rank_init();
void rank_main();
void rank_exit();
// The rank screen's face grids (one content set installed, or both).
void rank_face_set();
void rank_face_set_ab();
// Whether the rank screen counts an opponent as beaten at a rank: the global
// beaten flag, the second data area's first while it is in use and then,
// below 128, the base flag.
bool rank_beaten_chk(int id, int rank);
