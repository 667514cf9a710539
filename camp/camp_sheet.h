// The layout the skill slots page (14) and the strengthening page (7)
// share: the owned characters in a three-column face grid on the left, an
// icon bar of commands over a list window, the black list background with
// rows of 592 x 20 under it, the level pips of a row, and the help window.
// The row model is camp_work->rows, one slot per list row.
#pragma once

#include <cstdint>

struct hit_mas;
struct spr_entry;
struct tex_slot;
struct rend_obj;

constexpr int CAMP_SHEET_ROWS = 23;     // rows shown at once
constexpr int CAMP_SHEET_CMDS = 4;
constexpr int CAMP_SHEET_PIPS = 10;
constexpr int CAMP_SHEET_ROW_X = 504;
constexpr int CAMP_SHEET_ROW_Y = 90;
constexpr int CAMP_SHEET_ROW_W = 592;
constexpr int CAMP_SHEET_ROW_H = 20;

struct camp_sheet_t {
    int cmd_count;
    int cmd[CAMP_SHEET_CMDS];
    hit_mas* cmds;         // the icon bar "SMS"
    tex_slot* frame_tex[3];
    spr_entry* frame[3];
    spr_entry* list_bg;
    tex_slot* icon_tex;    // CID_TEX_ICON_MARK
    tex_slot* maru_tex;    // CID_TEX_ICON_MARU
    tex_slot* setu_tex;    // CID_TEX_ICON_MARK_SETU
    tex_slot* com_tex;     // CID_CHRSEL_STAT_COM
    tex_slot* pip_tex;     // CID_CHRSEL_STAT_COM_PARA
    tex_slot* waku_tex;    // CID_CHRSEL_STAT_COM_WAKU
    tex_slot* kaz_tex;     // CID_CHRSEL_STAT_KAZ
    spr_entry* cmd_maru[CAMP_SHEET_CMDS];
    spr_entry* cmd_icon[CAMP_SHEET_CMDS];
    spr_entry* cmd_hilite[2];
    spr_entry* row_cursor;
    spr_entry* pip[CAMP_SHEET_ROWS][CAMP_SHEET_PIPS];
    spr_entry* pip_frame[CAMP_SHEET_ROWS];
    rend_obj* text;        // the list's text object (1024 x 512)
    spr_entry* text_spr;
    int hover_chr, hover_cmd, hover_row;
};
extern camp_sheet_t camp_sheet;

// The owned characters into camp_work's list (the second set's list while
// the v2 area is in use); answers the count.
int camp_sheet_owned_fill();
// Loads the sheets, builds the frames, the list background, the icon bar
// with the given commands and the face grid of camp_work's list.
void camp_sheet_build(const int* cmds, int n);
// Gives back everything camp_sheet_build and the row steps took.
void camp_sheet_free();
// The row group "SCX" (into camp_work->row_group): one 592 x 20 row per
// hit id, from the list's top.
void camp_sheet_rows_build(const int* hit_ids, int n, const char* grid = "SCX");
// The command and row under the pointer, -1 none.
int camp_sheet_cmd_hover();
int camp_sheet_row_hover();
// The pips of shown row k: filled for the current level, pending after them,
// then empty up to the cap (at most ten), inside a frame 16 x cap + 14 wide.
// A cap below 1 hides the row's pips.
void camp_sheet_pips(int k, int x, int y, int cur, int pend, int cap);
void camp_sheet_pips_hide_from(int k);
// The command hover step: highlight and sound 1 on a change.
void camp_sheet_cmd_hover_step(int cmd);
// The row hover step of the hovered row: cursor and sound 1 on a change;
// answers true on a change.
bool camp_sheet_row_hover_step();

// The steps both pages run around the cost dialog (kind 0) once a raise is
// confirmed: step 1 opens it, step 2 polls it and applies the raise on
// "yes", step 3 recomputes the chosen character's capacities and the
// lead's party and redraws the rows. Answers true while a step took the
// frame; step is 0 again after step 3.
bool camp_sheet_cost_step(int& step, int chr_id, void (*apply)(), void (*redraw)());
// The face grid's part of a frame on both pages: a decide on a face answers
// the character (the page switches to it); a hover change opens the
// character's view. Answers 0 when the grid did not take the frame.
int camp_sheet_grid_step();
