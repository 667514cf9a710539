// The weapons page (camp page 13): an owned character, one of its four
// equipment slots, and the inventory items it may wear there, filtered by
// type and sorted by one of three keys; one decide puts an item on or takes
// it off. While an item is hovered every owned character's face shows
// whether it could wear the item in the same slot and how it compares.
#pragma once

#include <cstdint>

struct hit_mas;

constexpr int BUKI_CMD_FIRST = 25;  // commands 25..28 select slots 0..3
constexpr int BUKI_CMDS = 4;
constexpr int BUKI_ROWS = 24;       // rows shown at once
constexpr int BUKI_CMP_MAX = 64;

void camp_buki_chr_set(int chr_id);
void camp_buki_list_set(int cmd);
void camp_buki_cmd_set(int cmd);
void camp_buki_btn_set();
void camp_buki_bar_set();
void camp_buki_row_hover(int row);
// The compare marks for a sorted-list entry (-1: hidden).
void camp_buki_cmp_set(int entry);
// A decide on shown row k: puts the item on the selected character in the
// current slot, or takes it off when it is the one worn there. 1 changed;
// 0 refused (no item, a put-on that failed, or a slot past the four).
int camp_buki_row_decide(int row);
// A decide on a slot icon, sort button or type filter button: 1 taken, 0
// refused with sound 2.
int camp_buki_cmd_decide(int cmd);
void camp_buki_sort_decide(int key);
int camp_buki_filter_decide(int type);

// The scroll bar's step: the current command's first row becomes `first`
// (lowered to keep 24 rows shown), the list is rebuilt and the hover
// cleared.
void camp_buki_scroll_to(int first);

// Page state, for the tests and the shots.
int camp_buki_cmd();
int camp_buki_slot();
int camp_buki_key();
int camp_buki_filter();   // the current command's filter
int camp_buki_first();    // the current command's first shown row
int camp_buki_shown();
uint32_t camp_buki_row_item(int row);  // the shown row's list id, 0 none
// The compare mark of the i-th owned character (0 none, 1 better or empty,
// 2 worse, 3 the same, 4 its wearer, -1 cannot wear it) and its id.
int camp_buki_cmp_mark(int i);
int camp_buki_cmp_chr(int i);
// The type filter buttons of the current slot, in order; answers the count.
int camp_buki_filters(const int** types);
hit_mas* camp_buki_rows();
hit_mas* camp_buki_cmds();
hit_mas* camp_buki_sorts();
hit_mas* camp_buki_types();
// Forgets the remembered filters, rows and sort key (the camp opens).
void camp_buki_reset();
