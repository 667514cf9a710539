// The button list: the column of picture buttons at the bottom left of the
// selection scenes (back to the root, to the camp, the rank panel, giving
// up the wars). One list exists at a time.
#pragma once

#include <cstdint>

#include "menus/menu_common.h"

struct spr_entry;
struct tex_slot;
struct hit_mas;

constexpr int BTN_LIST_MAX = 6;
constexpr int BTN_LIST_X = 16;
constexpr int BTN_LIST_Y = 604;
constexpr int BTN_LIST_STEP = 38;
constexpr int BTN_LIST_W = 120;
constexpr int BTN_LIST_H = 34;

// Button ids (also the caption row of "CID_BTN_NAME").
enum btn_list_id : int {
    BTN_ID_ROOT = 1,
    BTN_ID_CAMP = 2,
    BTN_ID_RANK = 4,
    BTN_ID_GIVE_UP = 5,
};

struct btn_list_t {
    int32_t count;
    int32_t ids[BTN_LIST_MAX];
    menu_hover hover;
    tex_slot* bg_tex;    // "CID_BTN_BG" with its CPU image
    tex_slot* act_tex;   // "CID_BTN_ACT"
    tex_slot* name_tex;  // "CID_BTN_NAME"
    spr_entry* bg[BTN_LIST_MAX];
    spr_entry* name[BTN_LIST_MAX];
    hit_mas* group;      // "ROOTC" with a pixel map
    spr_entry* hilite;
    menu_ledger ledger;
};
// Null while no list exists.
extern btn_list_t* btn_list;
extern int btn_list_mode;  // the mode given to the build

// The buttons of a mode from the top, or -1 for a mode without a list
// (23, 30). Writes at most BTN_LIST_MAX ids.
int btn_list_set_of(int mode, int* ids);
// Builds the list of the mode; nothing when a list exists or the mode has
// none.
void btn_list_build(int mode);
// Asks for the list's pictures ahead (tex_ahead), for a build a few frames on.
void btn_list_ahead(int mode);
// The hovered id when decide is pressed and a button was hovered at the end
// of the previous poll; otherwise follows the hover and answers -1 (also
// with no list).
int btn_list_poll();
void btn_list_free();
