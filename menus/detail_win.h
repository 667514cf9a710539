// The parameter panel under the selection lists, up to 16 character detail
// windows and the item detail window.
#pragma once

#include <cstdint>

#include "menus/menu_common.h"

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct chr_rec;

// --- parameter panel --------------------------------------------------------
constexpr int PARA_DIGITS = 10;
constexpr int PARA_STARS = 10;
struct para_view_t {
    int32_t variant;
    int32_t id;             // shown, -1 none
    int32_t x;
    spr_entry* bg;
    spr_entry* name;
    spr_entry* mark;
    spr_entry* digit[PARA_DIGITS];  // the last also shows the unit mark
    spr_entry* star[PARA_STARS];
    spr_entry* tag[2];
    tex_slot* bg_tex;       // "CID_VS_INFO_BG"
    tex_slot* name_tex;     // the variant's name strip
    tex_slot* ten_tex;      // "CID_CHRSEL_VIEW_PARA_TEN"
    tex_slot* tuyosa_tex;   // "CID_CHRSEL_VIEW_PARA_TUYOSA"
    tex_slot* win_mark_tex; // "CID_CHRSEL_WIN_MARK"
    menu_ledger ledger;
};
extern para_view_t* para_view;

void para_view_build(int variant);
// Asks for the view's pictures ahead (tex_ahead), for a build a few frames on.
void para_view_ahead(int variant);
void para_view_free();
void para_view_hide();
void para_view_show(int id);
// The panel's x for an id: 612 below 128, 348 from 128, 480 for units.
int para_view_x(int id);

// --- character detail windows -------------------------------------------------
constexpr int CHR_VIEWS = 16;
constexpr int CHR_VIEW_VALUES = 60;
struct chr_view_t {
    spr_entry* frame;
    spr_entry* name;
    spr_entry* text_spr;
    spr_entry* sd;
    tex_slot* frame_tex;
    tex_slot* sd_tex;
    rend_obj* text;          // "r_chr", 256 x 512
    spr_entry* value[CHR_VIEW_VALUES];
    int32_t layout;          // 1, 2 or other
    int32_t compare;         // copy holds the record to compare with
    int32_t chr_id;
    int32_t x, y, priority;
    chr_rec* copy;           // owned (allocated) while compare is set
};
// Null while window n is closed.
extern chr_view_t* chr_view[CHR_VIEWS];

// Opens window n (0..15) for character c at (x, y); a non-null copy turns
// on the comparison. Null for n outside 0..15 or c below 0.
chr_view_t* chr_view_open(int n, int chr_id, int x, int y, int priority, int layout, const chr_rec* copy);
void chr_view_close(int n);
void chr_view_close_all();
void chr_view_draw(rend_obj* object);
// The friendship figure the window shows for c against the lead.
int chr_view_friend(int lead, int chr_id);
// The affinity of a pair: 0 for a pair with an id above 38 (no entry).
int chr_view_aff(int lead, int chr_id);
// The friendship figure drawn in glyphs: 100 for the lead, else from the
// affinity sum s: s / 2 + 50 below 100, (s - 100) / 5 + 100 from there.
int chr_view_friendship(int lead, int chr_id);
// The skill rows a window fills (with dashes past the record's skills): 5,
// one more for each equipment-place mark held.
int chr_view_expected_skills();

// --- item detail window -----------------------------------------------------
struct item_view_t {
    tex_slot* frame_tex;
    rend_obj* text;          // "r_chr", 256 x 512
    spr_entry* frame;
    spr_entry* text_spr;
    int32_t item_id;
    int32_t placement;       // 2: an unseen item shows no name
    int32_t lines;
    int32_t owner;           // 0 none
    uint8_t desc[20];
    int32_t has_desc;
    int32_t x, y, priority;
};
extern item_view_t* item_view;

// Opens the item window (closing an open one first); nothing for an id below
// 0. desc20, when given, is a strengthening entry to preview: its first two
// words are the stat kind and the value, shown after the item's own pairs.
// Placement 2 hides the name of an item never seen.
void item_view_open(int item_id, int x, int y, int priority, int placement, int lines, const void* desc20);
void item_view_close();
void item_view_draw(rend_obj* object);
// Draws item icon n (20 x 20, from the shell's item icon sheet) into a text
// object at (x, y).
void item_icon_put(rend_obj* object, int icon, int x, int y, spr_rgba tint);
