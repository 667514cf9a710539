// The items page (camp page 8): the owned characters in a face grid and the
// save's item table as a grid of cells; deciding a cell hands the item to
// the chosen character or takes it back (at most three per character).
#pragma once

struct hit_mas;
struct spr_entry;

constexpr int CAMP_ITEM_ROWS = 231;     // rows of the save's item table
constexpr int CAMP_ITEM_PER_CHR = 3;    // items one character may hold

// Rows of the item table whose holder is chr_id and whose owned field is
// set.
int camp_item_held_count(int chr_id);
// Hands row n to the camp's chosen character, or takes it back when that
// character holds it. 1 changed; 0 refused (row outside the table, not
// owned, or a fourth item).
int camp_item_toggle(int n);
// Makes chr_id the chosen character, tints and marks the grid, rebuilds the
// item cells and opens the detail window.
void camp_item_chr_set(int chr_id);
// Refreshes the state of every cell.
void camp_item_row_set();

// The cells as built: their item rows (the owned rows, in table order) and
// their states (0 not owned, 1 owned, 2 held by the chosen character).
int camp_item_cell_count();
// The cells' hotspot group "SCI" (hit id = item row); null while closed.
hit_mas* camp_item_cells();
int camp_item_cell_row(int i);
int camp_item_cell_state(int i);
// The item name cell i shows ("" for none) and the holder's face drawn in
// it (null before the page is built).
const char* camp_item_cell_name(int i);
spr_entry* camp_item_cell_face(int i);
