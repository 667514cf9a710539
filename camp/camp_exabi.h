// The EX-ability picker: a modal list the party page opens to give one
// member slot of the current party its EX ability. It lists the owned
// abilities by class under four filter tabs, nine rows at a time.
#pragma once

constexpr int EXABI_LIST_MAX = 1024;
constexpr int EXABI_ROWS = 9;

// 0 character-bound (21..60, 130..159), 1 ids 71..104, 2 ids 105..121,
// 3 any other id.
int exabi_class(int id);
// The list for a filter (3 all, else one class) and the slot edited:
// entry 0 is id 1 (no ability). Bound abilities are listed only where the
// slot can keep them: the member's own one, or every owned one for a slot
// without a member. Answers the length.
int exabi_list_build(int filter, int slot);
extern int exabi_list[EXABI_LIST_MAX];
extern int exabi_len;
extern int exabi_filter;           // kept between openings (3 at start)
extern int exabi_pos[4];           // the first row shown, per filter
// The first row shown for a remembered position and a list length.
int exabi_pos_fix(int pos, int len);

void exabi_open();
// 0 while open, 1 after a choice was written, -1 on cancel.
int exabi_main();
void exabi_close();
// Writes entry id (1: empties the slot) into the edited slot of the current
// party and drops what the slot cannot keep.
void exabi_choose(int id);
// Switches the filter (the list and rows are rebuilt).
void exabi_filter_set(int filter);
// The filter of the tab one step left (dir < 0) or right of the filter's
// tab (order: all, 1, 2, 0); -1 past either end.
int exabi_tab_step(int filter, int dir);
// Key mode: puts the focus back on the remembered row (the list index
// last under the cursor; the last shown row when it scrolled away).
// Answers the focused list index, -1 when nothing was remembered.
int exabi_focus_restore();
