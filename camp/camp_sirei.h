// The seal slots page (camp page 6) and its seal choice panel. Every
// character carries five seal slots; a seal is bought per character and per
// slot with embers, QP or both, and a bought seal can be put back into its
// slot for free. The slots open at bond level 10.
#pragma once

#include <cstdint>

struct chr_rec;
struct hit_mas;

constexpr int SIREI_BOND_OPEN = 10;   // bond level that opens the slots
constexpr int SIREI_RESISTS = 12;
constexpr int SIRUSI_ROWS = 9;        // rows the panel shows at once
constexpr int SIRUSI_LIST_MAX = 1024;

// --- the page

// Makes chr_id the shown character (-1: the selected one), recomputes its
// record, rebuilds the slot rows (keep 0 also clears the camp's row model)
// and applies the bond lock.
void camp_sirei_list_set(int chr_id, int keep);
// The slot names and the before/after copies of the shown character (below
// 1: the shown one), then the status panel.
void camp_sirei_row_set(int chr_id);
void camp_sirei_row_refresh();
void camp_sirei_status_set();
void camp_sirei_status_refresh();
void camp_sirei_status_hide();

// The resistances the status panel shows, in its order: 100 minus the
// landing chance of each harmful effect on a match member made from the
// record, 0 when the chance is above 100.
extern const int sirei_resist_type[SIREI_RESISTS];
void camp_sirei_resist(const chr_rec& rec, int out[SIREI_RESISTS]);

// Page state, for the tests and the shots.
int camp_sirei_step();
int camp_sirei_shown();
bool camp_sirei_locked();      // the lock picture is up
hit_mas* camp_sirei_slots();   // the slot buttons (hit id = slot)
// The name a slot button shows.
const char* camp_sirei_slot_text(int slot);
// The four values and the resistances shown (from the after copy).
int camp_sirei_value(int k);
int camp_sirei_resist_shown(int k);

// --- the seal choice panel

// Slot and character the page hands to the panel before it opens it.
void sirusi_target_set(int slot, int chr_id);
void sirusi_open();
// One frame: 0 while open, -1 when it is to be closed.
int sirusi_main();
void sirusi_close();
void sirusi_cand_make();
void sirusi_list_set();
void sirusi_tab_set();
void sirusi_bar_set();
int sirusi_bought_chk(int seal);
void sirusi_equip(int seal);
int sirusi_afford_chk(int seal);
// The scroll bar's step: the first shown row becomes `first` (kept inside
// the list's positions) and is remembered for the current filter.
void sirusi_scroll_to(int first);
void sirusi_tanebi_show();
void sirusi_qp_show();
void sirusi_money_hide();

// Panel state, for the tests and the shots.
bool sirusi_is_open();
int sirusi_step();
int sirusi_filter();
void sirusi_filter_set(int filter);  // 0..4; other values are refused
int sirusi_count();
int sirusi_cand(int i);
int sirusi_first();
// A shown row's status: 0 priced, 1 "装備中", 2 "変更可能"; -1 none.
int sirusi_row_status(int r);
// The status text of a shown row, as drawn.
const char* sirusi_row_text(int r);
// The money box lines {have, need, left} of the embers (box 0) or QP (1).
int sirusi_money(int box, int line);
hit_mas* sirusi_rows();  // hit id = shown row, value[0] = seal
hit_mas* sirusi_tabs();  // hit id = tab value
// Resets the state kept between openings (filter 4, remembered rows 0).
void sirusi_reset();
