// The root menu (mode 23): the column of item plates that leads to every
// selection scene, the camp and the FAQ, the status plate and the featured
// character's stand picture.
#pragma once

#include <cstdint>

#include "app/spr.h"
#include "menus/menu_common.h"

struct spr_entry;
struct tex_slot;
struct hit_mas;

constexpr int ROOT_ITEMS = 12;
constexpr int ROOT_STATUS_SPRITES = 32;

enum root_layout : int {
    ROOT_SINGLE = 0,
    ROOT_SECOND = 1,  // single with item 11
    ROOT_MIXED = 2,
    ROOT_MIXED_11 = 3,
};

struct root_state_t {
    int32_t item_count;
    int32_t item[ROOT_ITEMS];
    menu_hover hover;
    int32_t mixed;
    int32_t layout;
    int32_t row_step;
    int32_t x[ROOT_ITEMS], y[ROOT_ITEMS];
    tex_slot* plate_tex[ROOT_ITEMS];
    tex_slot* lit_tex[ROOT_ITEMS];
    tex_slot* off_tex[ROOT_ITEMS];   // the locked form, when the data has one
    spr_entry* plate[ROOT_ITEMS];
    hit_mas* group;          // "ROOTC"
    spr_entry* hilite;
    spr_entry* stand;
    tex_slot* stand_tex;
    spr_entry* bg;
    tex_slot* bg_tex;        // "CID_ROOT_BG"
    tex_slot* kaz_tex;       // "CID_ROOT_KAZ"
    spr_entry* status[ROOT_STATUS_SPRITES];
    int32_t next_mode;
    menu_ledger ledger;
};
// Null while mode 23 is closed.
extern root_state_t* root_state;
extern int root_st;

// The layout a save gets, and its items from the top (answers the count).
int root_layout_of();
int root_items_of(int layout, int* items);
// The plate label of an item in a layout ("" for none); lit adds "ACT_".
const char* root_plate_label(int layout, int item, bool lit, char* out, int cap);
// The label of an item's locked form ("" for none): "OFF_" before the
// number. The data may hold one for a plate that opens later; it reads as
// locked and says what opens it.
const char* root_plate_off_label(int layout, int item, char* out, int cap);
// The dim level of a locked plate drawn without its locked form: dark, yet
// its caption still reads.
constexpr uint8_t ROOT_PLATE_DIM = 112;
// The tint of a hovered locked form (shown in place of the lit picture).
constexpr spr_rgba ROOT_LIT_LOCKED{255, 200, 120, 255};
// The mode an item leads to.
int root_item_mode(int item);
int root_item_chk(int item);
void root_build();
// Asks for the menu's pictures ahead (tex_ahead): a screen the player may
// leave for the root menu asks for them when it is built.
void root_ahead();
// Gives each listed plate the look of its state (its picture, its locked
// form, or its picture dimmed) and its hotspot the enable answer: at the
// build, and again when the news has opened items while it showed.
void root_plates_set();
void root_input();
void root_status_set();
// The status glyphs of the four figures, left to right (tests): the
// glyphs and their x of row y 14 left and right, row 36 left and right.
int root_status_glyphs(int row, int* glyph, int* x, int cap);
// Drops party members of content sets not installed (the root's build).
void root_party_clean();
