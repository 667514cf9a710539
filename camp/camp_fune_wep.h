// The ship page's weapons: the candidate weapons of each ship and weapon
// slot (item rows of the master file), their panels with price and buy
// button, and buying one with embers through the camp's cost dialog.
#pragma once

#include <cstdint>

#include "app/spr.h"

struct hit_mas;
struct tex_slot;

constexpr int FUNE_WEP_CANDS = 10;   // candidates of one ship and slot
constexpr int FUNE_WEP_ROWS = 24;    // 4 ships x 6 slots
constexpr int FUNE_WEP_FLAGS = 64;   // item rows the bought flags cover
constexpr int FUNE_PRICE_DIGITS = 6;

// The price block of a ship or a weapon, cut from the price sheet
// "CID_FUNE_ITA_KAZ": the 114 x 24 label at (x, y), the price in 14 x 18
// digits right-aligned before x + 76 and the 32 x 18 currency mark at
// x + 76 (both 2 pixels lower), and the 112 x 31 buy button 22 pixels below
// the label. The label and button take the plate colour, the digits and
// the mark the figures colour.
struct fune_price_t {
    spr_entry* label;
    spr_entry* digit[FUNE_PRICE_DIGITS];
    spr_entry* mark;
    spr_entry* button;
};
void fune_price_show(fune_price_t& p, tex_slot* sheet, int x, int y, int price, spr_rgba plate, spr_rgba figures,
                     int priority);
void fune_price_hide(fune_price_t& p);
void fune_price_free(fune_price_t& p);

// The candidate table: per row (ship x 6 + slot) up to ten item rows ended
// by -1. The game's own table is empty in every row; tests put a table of
// their own in its place (null: the game's).
using fune_wep_tbl = int[FUNE_WEP_ROWS][FUNE_WEP_CANDS + 1];
void fune_wep_tbl_set(const fune_wep_tbl* tbl);
// The candidates of a ship and slot into out (at least FUNE_WEP_CANDS);
// rows outside the bought flags are skipped. Answers the count.
int fune_wep_cands(int ship, int slot, int* out);

// Whether an item row is bought (save byte 61464 + row is 2).
bool fune_wep_bought(int row);
// The price of an item row (para2_item [83]); 1 for a negative row.
int fune_wep_price(int row);
// Remembers the row and fills the cost triple; true when the embers cover
// the price. A row outside the flags is refused.
bool camp_fune_wep_buy_chk(int row);
// Lowers the embers by the remembered row's price and marks it bought.
void camp_fune_wep_buy();

// The candidate panels of the current ship and slot: built by the ship
// page's slot step, freed on its exit.
void fune_wep_build(int ship, int slot);
void fune_wep_free();
// The buy buttons (hit id = candidate index; value[0] the item row); null
// when no candidate can be bought.
hit_mas* fune_wep_buttons();
int fune_wep_count();
int fune_wep_row(int k);
// One frame of the purchase: the buy buttons' decide and hover, then the
// steps 1..3 around the cost dialog. Answers true when it took the frame.
bool fune_wep_main();
int fune_wep_step();
