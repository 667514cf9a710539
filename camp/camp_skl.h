// The skill slots page (camp page 14): the owned characters in a face grid
// and the chosen character's learned skills as rows; deciding a row equips
// or removes the skill, command 19 empties the equipped list. The page also
// carries raising skill levels against the character's embers (the
// confirmation and clearing ids 1 and 2, commands 16 and 17), which its own
// command list does not offer.
#pragma once

constexpr int CAMP_SKL_ROW_ID = 49;    // hit id of list row 0
constexpr int CAMP_SKL_LIST_MAX = 40;  // learned skills listed at most

// Makes chr_id the chosen character and rebuilds the list: keep 0 from the
// record (pending increases lost), keep 1 only the shown rows.
void camp_skl_list_set(int chr_id, int keep);
void camp_skl_row_set();
// The list's scroll bar: count - 22 positions from 23 rows on, else none.
void camp_skl_bar_set();
// The help line for a list hit id (-1 hides it).
void camp_skl_help_set(int id);
// The price of the shown rows' pending levels into the cost dialog fields;
// true when the confirmation may go on (sound 2 when refused).
bool camp_skl_cost_chk();
// Writes the shown rows' raised levels and takes the embers.
void camp_skl_level_apply();
// Clears every pending increase.
void camp_skl_pending_clear();
// Toggles the skill of a list hit id: 1 changed, 0 refused.
int camp_skl_toggle(int id);

// The model as built: row count, first shown row and shown rows.
int camp_skl_count();
int camp_skl_first();
int camp_skl_shown();
int camp_skl_step();
