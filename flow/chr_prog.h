// Character progression: the parameter accessors of a progression record,
// its caps and capacities, learned skills, the equipped-skill list and the
// default sets, owned items, and the party totals that weigh each member by
// its affinity with the lead. Ids outside the records or tables are ignored
// with a log line.
#pragma once

#include "flow/chr_rec.h"

int chr_para_get(int chr_id, int p);
void chr_para_set(chr_rec* rec, int p, int value);
int chr_para_max(int chr_id, int p);
int chr_para_init_get(int chr_id, int p);
void chr_para_job_reset(chr_rec* rec);
int grade_cap_np(int chr_id);
int grade_cap(int chr_id);
void chr_cap_calc(chr_rec* rec);
void chr_cap_calc_id(int chr_id);
int chr_has_23(const chr_rec* rec);
void waza_learn(int chr_id, int waza_id);
void waza_lv_up(void* save, int chr_id, int waza_id);

// The number of skills a record may equip (5..8).
int waza_equip_limit();
int waza_equip_add(chr_rec* rec, int waza_id);
int waza_equip_chk(const chr_rec* rec, int waza_id);
int waza_equip_del(chr_rec* rec, int waza_id);
void waza_equip_clear(chr_rec* rec);
void waza_default_set();

int item_add(int row);
int item_count_get(uint32_t item_id);

// The affinity table's value of a pair, 0..100: [lead][member], or
// [member][lead] when that entry is -1; 0 for an id outside the table's
// 39 ids.
int chr_aff_get(int lead, int member);
void hensei_calc(int lead);
void hensei_calc_all();

// The cost class of a skill: ids 1..5 give 1..5, 6 and 17..26 give 6, any
// other id its master row's class.
int waza_cost_class(int waza_id);

// The text of bonus parameter p of a record, at the level its current job
// block holds, into out (64 bytes hold the longest): 11..13 the card count
// in four full-width digits and "枚"; 14..16 the non-zero parts of "テンパイ＋n％",
// "スター＋n" and "ＮＰ＋n" joined by "＆". Other parameters, or no record,
// give an empty text.
constexpr int CHR_PARA_TEXT_MAX = 64;
void chr_para_text(const chr_rec* rec, int p, char* out);
