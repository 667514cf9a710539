// Pieces the camp's pages share: the before/after copies of a character's
// record computed with a party row, the face grid "TMC" with its class
// frames, the scroll-bar sound step, the currency lines with a red minus,
// and the bond stones.
#pragma once

#include <cstdint>

#include "menus/menu_common.h"

struct chr_rec;
struct party_rec;
struct spr_entry;
struct tex_slot;
struct hit_mas;

// The record as it stands (before) and as the page previews it (after).
extern chr_rec camp_rec_before;
extern chr_rec camp_rec_after;

// Copies character id's record into the before copy, recomputes it with the
// given row applied (job and level written over the row's own when job > 0)
// and copies the result into the after copy. Id 0 (or no record) clears
// both. The real record keeps its values but for the recompute; the
// applied-row flag is cleared again.
void camp_rec_preview(int chr_id, const party_rec* row, int job, int job_level);

// The frame kind of a character in the grids (0..3; 4 for none).
int camp_frame_kind(int chr_id);
// Grid cell size and columns by camp_wide.
struct camp_cell {
    int w, h, cols;
};
camp_cell camp_grid_cell();

// The face grid: a hotspot group "TMC" (one item per id, hit id = id), and
// per list position a face and a frame sprite, kept in camp_grid.
constexpr int CAMP_GRID_MAX = 256;
struct camp_grid_t {
    int count;
    camp_cell cell;  // the cell size the grid was built with
    int ids[CAMP_GRID_MAX];
    int x[CAMP_GRID_MAX], y[CAMP_GRID_MAX];
    spr_entry* face[CAMP_GRID_MAX];
    spr_entry* frame[CAMP_GRID_MAX];
    spr_entry* hilite;
    spr_entry* marker;
    spr_entry* badge[16];
};
extern camp_grid_t camp_grid;
// Builds the grid into camp_work->list_group from (x0, y0).
void camp_grid_build(const int* ids, int n, int x0, int y0);
// The same with a cell size and column count of the page's own.
void camp_grid_build(const int* ids, int n, int x0, int y0, camp_cell cell);
void camp_grid_hide();
// Gives the grid's sprites back (the camp is left).
void camp_grid_free();
// The id under the pointer in the grid, -1 none (on a click's frame, the
// one clicked).
int camp_grid_hover();
// The face grid's hover step the pages share: when the character under the
// cursor is not `last`, sounds 1 (over a face), records it in `last` and in
// camp_work's hover_chr, and answers true so the page previews it.
bool camp_grid_hover_changed(int chr, int& last);

// The scroll-bar step: 1 when a change of position should sound. While the
// mouse moves (held bit 0x100) only every second change sounds.
int camp_scroll_sound_step(uint32_t hold);
void camp_scroll_sound_reset();

// One currency line: digits right-aligned from ones_x, 12 pixels apart,
// red with a minus cell (10) before them when negative. Sprites come from
// `spr` (at least 8); answers the sprites used.
int camp_amount_draw(spr_entry** spr, int n, tex_slot* tex, int amount, int ones_x, int y, int u0, int v0,
                     int cell_w, int cell_h, int priority);

// A number right-aligned at ones_x from a sheet whose digit d sits at
// (u0, v_step x d): digits `step` pixels apart leftwards. Unused sprites are
// hidden; answers the sprites used.
int camp_digits_v(spr_entry** spr, int n, tex_slot* tex, int value, int ones_x, int y, int u0, int v_step, int w,
                  int h, int step, int priority);

// The bond stones of level b: ten small ones below `large_from`, else one
// large and five small (filled for i + 10 < b). Writes at most 15 stone
// places and cells into out, answers the count.
struct camp_stone {
    int x, y, u, v, w, h, size;
};
int camp_stones(int b, int large_from, int x0, int y0, camp_stone* out);
// The seal page's bond stones of level b: one row of ten 16 x 16 stones
// from x0, 16 apart (filled for i < b); from level 11 a 32 x 32 large stone
// at mark_x and five small ones in the row's first places (filled for
// i + 10 < b). Writes at most 10 places, answers the count.
int camp_stones_row(int b, int mark_x, int x0, int y0, camp_stone* out);

// The bond points line of a record, right-aligned with its last digit at
// ones_x on the value sheet (digits at (0, 22 d), 16 x 20, 15 apart): the
// points, the separator (16, 0) and the points of the next level; a fixed
// mark of four pieces (32, 22 k) stands for the next level at level 15 and
// for the hero. spr holds CAMP_POINT_SPRITES places, taken when empty.
constexpr int CAMP_POINT_SPRITES = 12;
void camp_bond_points_draw(spr_entry** spr, tex_slot* sheet, const chr_rec& rec, int ones_x, int y, int priority);
// The points of the level after `level` (0 from level 15).
int camp_bond_next(int level);

// One picture cell of a page: takes a sprite when the slot is empty, sets
// it and shows it; a missing picture (null) leaves it hidden. Answers the
// sprite (null when the pool is full).
spr_entry* camp_put(spr_entry*& s, tex_slot* tex, int x, int y, int u, int v, int w, int h, int priority);
// A plain quad of one colour.
spr_entry* camp_quad(spr_entry*& s, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                     int priority);
// The page's sprite held in s, taken from the pool when s holds none yet.
spr_entry* camp_spr_ensure(spr_entry*& s);
// The page's text target held in o, made at w x h with its owner and drawing
// callback when o holds none yet, and marked to be drawn again; null when no
// target can be made.
rend_obj* camp_rend_ensure(rend_obj*& o, int w, int h, const char* name, void* owner, void (*draw_cb)(rend_obj*));
// A window frame of a page: made at w x h into tex and shown on spr at
// (x, y) and priority, alpha 224. The page gives both back on exit.
struct camp_frame_place {
    int x, y, w, h;
};
void camp_frame_show(tex_slot*& tex, spr_entry*& spr, const camp_frame_place& f, int priority);
// Hides every sprite of an array.
template <int N>
void camp_hide_all(spr_entry* (&s)[N])
{
    for (spr_entry* e : s)
        menu_hide(e);
}
// Loads a character picture whose label is a prefix and the character's
// code name ("CID_CHR_TATE_" and id 3 give "CID_CHR_TATE_<code>"); null
// for an id without a code name or a label the archives do not hold.
tex_slot* camp_chr_pic_load(const char* prefix, int chr_id);
// The name-plate cell of a character in the plate sheets: ids below 128 in
// the first column (v = step x id), higher ids from u_high (v = step x
// (id - 180)). False for an id outside both.
bool camp_name_cell(int chr_id, int u_high, int step, int& u, int& v);

// The thirteen value lines of a character panel (party values 0..4, 14 and
// 13, the rank, the NP level and the four display values), each a
// right-aligned number of 16x20 digits of the value sheet, 15 pixels
// apart, 18 pixels between lines, the first with the sheet's 24x24 icon.
constexpr int CAMP_INFO_LINES = 13;
constexpr int CAMP_INFO_Y0 = 390;    // the first line's top on both pages
constexpr int CAMP_INFO_STEP = 18;
// The featured page's panel, from the top: the character's picture object
// (at y 101), whose bonus band (its rows 520..583) lies under the value lines
// and ends on the screen at CAMP_OKN_BONUS_END; then, at the screen's foot,
// the bond stones in two rows of 16 dots and, right of them, the bond
// points. The backdrop reaches the foot, so every line has ground and a
// name: the stones are named left of them, the points above them.
constexpr int CAMP_OKN_BG_Y = 69;
constexpr int CAMP_OKN_PIC_Y = 101;
constexpr int CAMP_OKN_BONUS_END = CAMP_OKN_PIC_Y + 520 + 64;
constexpr int CAMP_OKN_STONES_Y = CAMP_OKN_BONUS_END + 1;
constexpr int CAMP_OKN_STONES_DX = 42;   // the stones' left from the backdrop's
constexpr int CAMP_OKN_POINTS_Y = 720 - 20;
constexpr int CAMP_OKN_POINTS_DX = 236;  // the points' ones digit from the backdrop's left
constexpr int CAMP_OKN_BG_H = 720 - CAMP_OKN_BG_Y;
// The party and featured pages write the character's bonus texts below the
// value lines, this many lines of the same step.
constexpr int CAMP_BONUS_LINES = 3;
struct camp_info_panel_t {
    spr_entry* digit[CAMP_INFO_LINES][7];
    spr_entry* icon;
    spr_entry* star[10];
};
void camp_info_values(const chr_rec& rec, int out[CAMP_INFO_LINES]);
// Draws the lines with the ones digits at ones_x from y0; with stars_x at 0
// or more, a row of ten 16x16 bond stars (filled below the bond level)
// follows while the bond level is below 10, under the bonus lines (which
// it would otherwise cross).
void camp_info_panel_draw(camp_info_panel_t& p, tex_slot* sheet, const chr_rec& rec, int ones_x, int y0,
                          int stars_x, int priority);
void camp_info_panel_hide(camp_info_panel_t& p);
void camp_info_panel_free(camp_info_panel_t& p);

// The bonus texts of the after copy on the camp's picture object ("rchr"):
// parameters 11..13 (card counts) at x 39 and 14..16 (bonuses) at x 109,
// lines at y 527, 545, 563 of the object. Shows the object's text band
// with its top-left corner at (x, y) of the screen (the object's origin);
// a character id of 0 hides it.
void camp_bonus_text_show(spr_entry*& band, int chr_id, int x, int y, int priority);

// One text run on a page's text object: Shift-JIS text from (x, y), chars
// a line, glyphs step pixels apart at scale percent, lines line_step
// apart; the 16-pixel font unless one is given. Empty text draws nothing.
struct rend_obj;
struct vg_font_rec;
struct camp_text_style {
    int chars, step, line_step, scale;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    vg_font_rec* font = nullptr;
};
void camp_text_run(rend_obj* o, const char* text, int x, int y, const camp_text_style& style);
// A draw callback's first step: the object's picture cleared. False when
// there is no object.
bool camp_text_clear(rend_obj* o);
