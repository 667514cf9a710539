// The table's head-up display: riichi-stick and counter-stick counters, the
// round-wind plate, the remaining-tile counter, the five dora-indicator
// stacks, the turn column (four seats) or the far seat's standing picture
// (two seats), the automatic-draw toggle, the round-name plates and the
// four-seat score panels. Owns the HUD sprites and flags.
#pragma once

#include <cstdint>

#include "table/table_lay.h"

struct mjgamechr;
struct spr_entry;
struct tex_slot;

constexpr int HUD_DORA_STACKS = 5;
constexpr int HUD_PANEL_SPRITES = 25;
constexpr int HUD_MATI_SPRITES = 64;

struct hud_state {
    int32_t built;
    const lay_rec* lay;  // hud_lay of the layout, 15 records
    spr_entry* dora[HUD_DORA_STACKS][3];
    spr_entry* counter[8];  // riichi: stick, times, units, tens; counter sticks: the same
    spr_entry* wind;
    spr_entry* nokori[4];   // frame, caption, units, tens
    spr_entry* panel[4][HUD_PANEL_SPRITES];
    spr_entry* mati_frame[2];
    spr_entry* mati[HUD_MATI_SPRITES];
    int32_t mati_count[2];
    tex_slot* plate_frame_tex;
    tex_slot* plate_cell_tex;
    spr_entry* plate_frame;
    spr_entry* plate_cell;
    int32_t order[4];       // actor indices of the score panels, top to bottom
    uint8_t dora_on;        // set by the deal presentation
    uint8_t nokori_on;
};
extern hud_state g_hud;

// The hud_lay records of a layout (15), or null.
const lay_rec* hud_lay_get(int layout);

void para_draw_init();
void para_draw_end();
// Refreshes the HUD from the client table state; nothing unless the table
// screen is built.
void para_draw_set();
void dora_draw();
void dora_stack_draw(int k);
void dora_hide();
void auto_tumo_draw(mjgamechr* a);
// The round-name plates: a frame (CID_MA_RWAKU) with a cell of the name
// sheet (CID_MA_RNAME, cell n at (320 (n / 14), 72 (n % 14))) laid
// RNAME_CELL_IN dots in from its corner. The table's own plate stands at
// (RNAME_X, RNAME_Y); a seat's where rname_seat_place says.
constexpr int RNAME_X = 457, RNAME_Y = 309;
constexpr int RNAME_FRAME_W = 366, RNAME_FRAME_H = 102;
constexpr int RNAME_CELL_IN = 16, RNAME_CELL_W = 320, RNAME_CELL_H = 72;
// The plate of screen position `pos` at a layout (1 two seats, 2 four).
void rname_seat_place(int layout, int pos, int& x, int& y);
// Asks ahead (tex_ahead) for the plate's pictures not loaded: a plate
// shown a little later then loads nothing in its own frame.
void rname_ahead();
// Loads the plate's pictures not loaded yet (the plate is shown now).
void rname_load();
void rname_draw_on(int n);
void rname_draw_off();
// A whole picture in place of the plate's frame, at (0, 0) and sized to the
// picture, in the plate's frame slot (rname_draw_off takes it down). The
// caller takes the plate down first. A missing picture leaves the sprite
// without a texture.
void rname_pic_on(const char* label);
void v4_ten_sort();
// Dense rank (0 the highest points) of entry k of the score order; 3 when no
// entry matches.
int v4_ten_rank(int k);
void v4_ten_draw();
void mati_draw_init();
void mati_draw_end();
// Digit cells of a counter with one tens digit: a count past 99 shows 99.
void hud_two_digits(int value, int& tens, int& units);
// Clears the HUD statics without releasing (match set-up and exit).
void hud_reset();
