// Progress queries of the menus: unlock states of the save record in use
// for the installed content sets. Every query answers 0 without a record.
#pragma once

// 1 when difficulty EXPERT is open in every installed content set (with
// only one set installed, that set's word itself); 0 with no set.
int expert_chk();
// The state word of special match 14 of content set A or B.
int sp14_get_a();
int sp14_get_b();
// The special-match unlock byte of the installed content.
int sp_unlock_get();
// The clear rate in per mille: the share of the stages (the opponents of
// content set A's cast list) beaten at some rank. 0 for a null record or an
// empty list.
struct gameflag;
int clear_rate_get(const gameflag* save);
