// The match history page (camp page 4): for one companion, which opponents
// it has beaten, one panel per difficulty, with a completion picture on a
// panel where every counted opponent is beaten. Nothing is written.
#pragma once

constexpr int CAMP_HIS_PANELS_MAX = 4;
constexpr int CAMP_HIS_CELLS_MAX = 256;

// The display mode by save bytes 700 and 701: 3, 2 or 1.
int camp_his_mode();
// Panels (3 or 4) of the current mode.
int camp_his_panel_count();

// One opponent cell of panel k for character c.
struct camp_his_cell {
    int id;
    int dark;         // c itself, or a unit holding it: tinted, not counted
    int placeholder;  // id 255, or (mode 1) not in the opponent list
    int beaten;
};
// Fills the cells of panel (difficulty) k for character c; answers the
// count and whether the panel is complete (every counted cell beaten, with
// at least one counted).
int camp_his_panel_calc(int k, int c, camp_his_cell* out, bool* complete);

// The face sprite of opponent id on panel k while the page is open (null:
// not shown).
struct spr_entry;
spr_entry* camp_his_face_spr(int k, int id);

void camp_his_chr_set(int chr_id);
void camp_his_panel_set();
// The shown panels' completion pictures (true: shown).
bool camp_his_complete_shown(int k);
