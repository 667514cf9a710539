// Applying a party row and the bonuses a record gains from its equipment,
// its own EX ability and the shared abilities of its party; the party test
// of the selection screens; the two totals of the camp's cost screens.
// (The affinity-weighted party totals, hensei_calc and hensei_calc_all, are
// in flow/chr_prog.h.)
#pragma once

#include <cstdint>

#include "flow/chr_rec.h"

// Applies party row p: copies it into the save's fixed party row, gives the
// four member records their EX ability and job slot, refreshes the row's
// selector value from the save, recomputes the records (the fourth with the
// fixed row in force) and the row's totals. r, when given, stands in for the
// save's record of its own chr_id.
void hensei_set(party_rec* p, chr_rec* r = nullptr);
// The row's totals from the four member records (nulls skipped): the summed
// base values and the extra list of the current formation.
void hensei_row_calc(party_rec* p, chr_rec* const recs[4]);
// The bonuses of the record's own EX ability (mode 0) and the shared
// abilities of the other members of party row p.
void party_bonus_add(chr_rec* rec, int ex_ability, const party_rec* p);
// One ability's bonus; mode 0 for the record's own ability (every row),
// any other mode only the shared rows.
void ability_bonus_add(chr_rec* rec, int ability, int mode);
// One equipment effect's bonus.
void equip_bonus_add(chr_rec* rec, int type);
// 1 when character or unit b may join (or face) the current party of lead a.
int party_add_chk(int a, int b);
// The total cost of the levels the record's skills have reached.
int waza_cost_total(const chr_rec* rec);
// Price of reaching level L (0..10) for each skill cost class 0..6.
constexpr int WAZA_COST_CLASSES = 7;
extern const int waza_cost_tbl[WAZA_COST_CLASSES][11];
// The total price of the record's seven mahjong-stat strengthening levels.
int mj_up_total(const chr_rec* rec);
