// The new game (mode 12): writes the defaults of a new save and goes on to
// the guide; it also carries an option menu that no road enters.
#pragma once

#include <cstdint>

#include "menus/menu_common.h"

struct spr_entry;
struct tex_slot;
struct hit_mas;

constexpr int NEW_OPT_ITEMS = 9;

struct new_opt_item {
    int kind;   // 1 start button, 2 difficulty option, 3 start option
    int value;
    int x, y, w, h;
};
extern const new_opt_item new_opt_tbl[NEW_OPT_ITEMS];

struct new_state_t {
    menu_hover hover;
    hit_mas* group;
    spr_entry* item[NEW_OPT_ITEMS];
    spr_entry* hilite;
    tex_slot* opt_tex;   // option pictures, our labels
    tex_slot* act_tex;   // the highlight picture
    int32_t count;
    int32_t diff;        // mirror of the difficulty option
    int32_t start;       // mirror of the start option
    menu_ledger ledger;
};
extern new_state_t* new_state;
extern int new_st;

void new_save_set();
void new_opt_draw();
// Builds the option menu (what the option states show).
void new_opt_build();
