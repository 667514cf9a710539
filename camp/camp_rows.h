// The parameter rows the camp's pages share: where each row id sits and
// which slot of camp_work's row arrays it uses, the price table by cost
// class, the step of a pending value and the price of all pending values.
#pragma once

#include <cstdint>

#include "flow/hensei.h"

constexpr int PARA_ROW_IDS = 89;
constexpr int PARA_COST_FLAT = 2000;  // a row priced as cost class 3

struct para_row_pos {
    int slot;  // -1 none
    int x, y;
};
para_row_pos para_row_tbl(int row_id);

bool hero_id_chk(int chr_id);
// Adds a row to the open list at its table position (the caller fills the
// values by the returned slot; -1 when the id has no slot or the list is full).
int para_row_add(int row_id, int para, int cur, int max);
void para_rows_clear();
// 1 when the pending value moved; 0 when refused or the id is not listed.
int para_row_step(int row_id, int dir);
int para_cost_sum();
// The cost class of a row's parameter (2000: class 3; above 6 counts as 6).
int para_row_class(int para);
// The slot of a listed row id, -1 when not listed.
int para_row_slot(int row_id);
void waza_scroll_set();
