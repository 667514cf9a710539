// The skill info window: a character's or a unit's skills in framed panels
// beside a selection screen, one panel per skill kind, and the small bonus
// choice panel. One window exists at a time.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct chr_rec;

constexpr int WAZA_PANELS = 12;
constexpr int WAZA_PANEL_ROWS = 8;
constexpr int WAZA_TALL_SLOT = 11;  // the slot with the 512 x 512 text object

struct waza_panel {
    int32_t count;      // 0..8
    int32_t owner;      // character or unit id
    int32_t kind;       // 1, 2, 3 (types 3 and 4) or 5
    int32_t x, y;
    int32_t height;
    int32_t small;      // drawn at 75 %
    int32_t waza[WAZA_PANEL_ROWS];
    int32_t level[WAZA_PANEL_ROWS];
    int32_t row_y[WAZA_PANEL_ROWS];
    int32_t row_len;    // characters per description line; 0 is 24
    int32_t dim[WAZA_PANEL_ROWS];
    int32_t mark[WAZA_PANEL_ROWS];
};

struct waza_info_t {
    waza_panel panel[WAZA_PANELS];
    spr_entry* frame_a[WAZA_PANELS];
    spr_entry* frame_b[WAZA_PANELS];
    spr_entry* text_spr[WAZA_PANELS];
    rend_obj* text[WAZA_PANELS];  // "w_cv_waza"
    tex_slot* frame_tex;          // "CID_WAZA_INFO_BG"
    spr_entry* bonus[2];
    rend_obj* bonus_text;         // "w_bb_waza"
    tex_slot* bonus_tex;          // "CID_WAZA_BB_BG"
    int32_t bonus_chr;
    int32_t shown;                // panels shown by the last show call
};
// Null until waza_info_build.
extern waza_info_t* waza_info_win;

void waza_info_build();
// Asks for the window's pictures and text targets ahead (tex_ahead,
// rtex_ahead), for a build a few frames on.
void waza_info_ahead();
void waza_info_free();
void waza_info_hide();
// The panels of one character (modes 0, 1, 2, 10; layouts 0, 2, 30 and
// others); record is the record to show, or null for the save's.
void waza_info_show(int chr_id, int mode, int layout, const chr_rec* record);
void waza_info_show_unit(int id, int layout);
void waza_info_show_sel(int id);
// Places the measured panels of a special-match entry's m members (three a
// member: kinds 2, 3 and 5) and sets their small flag.
void waza_sel_place(int unit, int m, waza_panel* panels);
void waza_bonus_show(int chr_id);

// 1 when the character's upgrade row pairs the skill with a different one
// while the record has not finished its upgrades (no second skill row, bond
// level below 5): the window marks such a skill.
int waza_up_mark_chk(int chr_id, int waza_id, const chr_rec& record);
// 1 for the skills with a fourth description line.
int waza_long_chk(int waza_id);
void waza_panel_height(waza_panel& panel);
void waza_panel_height_short(waza_panel& panel);
void waza_panel_height_wrap(waza_panel& panel, int row_len);
void waza_panel_show(int slot, waza_panel& panel);
void waza_panel_draw(rend_obj* object);
void waza_bonus_draw(rend_obj* object);
// Adds a skill to a panel; refused (0) when the panel holds 8 already.
int waza_panel_add(waza_panel& panel, int waza_id, int level, int dim, int mark);
