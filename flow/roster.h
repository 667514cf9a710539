// Rosters and opponents: the cast lists of the installed content sets, the
// owned companions, the entered opponents with their NEW marks, adding and
// releasing companions, and the per-opponent counters. Each routine has a
// base form on the base fields and a v2 form on the v2 area; the plain name
// dispatches by the record's v2 word. Ids outside an area's arrays are
// ignored with a log line.
#pragma once

// Static id lists, each ended by -1.
extern const int cast_a_list[];
extern const int cast_b_list[];
extern const int cast_ab_list[];
extern const int roster_a_list[];
extern const int roster_a2_list[];
extern const int roster_b_list[];
extern const int roster_ab_list[];
extern const int roster_none_list[];
extern const int roster_v2_list[];

int chr_pair_id(int id);
int chr_pair_id2(int id);
int chr_base_id(int id);
int chr_sp_chk(int id);
int chr_same_chk(int a, int b);
int chr_differ_chk(int a, int b);
int add_ab_chk();
int chr_avail_chk(int id);
int chr_roster_chk(int id);
int shop_level_get();
int netabare_chk();
// The display name of a character; the hero's is the save's hero name.
const char* chr_name_get(int id);

int chr_list_get(int* out);
int chr_list_get2(int* out);
int chr_list_get_all(int* out);
int chr_list_get_a(int* out);
int chr_list_get_b(int* out);
int sp_list_get_a(int* out);
int sp_list_get_b(int* out);
int sp_list_part_a(int* out, int second);
int sp_list_part_b(int* out, int second);
int sp3_list_get(int* out);
int teki_list_get(int* out);
int teki_list_get_v2(int* out);
int nakama_list_get(int* out);
int nakama_join_list_get(int* out);
int nakama_list_get2(int* out);
int nakama_list_get2_base(int* out);
int nakama_list_get2_v2(int* out);
int nakama_join_list_get_v2(int* out);
int nakama_list_with_hero(int* out);
int nakama_list_with_hero2(int* out);
int nakama_list_with_hero2_v2(int* out);
// The four-player candidates of the v2 area: the hero, the owned cast (one
// form of each pair), the partners of the special-match opponents beaten at
// difficulty 0, then 39 when it is unlocked and set A is installed.
int nakama_list_with_hero_v2(int* out);

void teki_new_entry(int c, int id);
void teki_new_entry2(int c, int id);
void teki_new_entry_v2(int c, int id);
void teki_new_entry2_v2(int c, int id);
void teki_entry_set(int c, int id);
void teki_entry2_set(int c, int id);
int teki_new_chk(int c, int id);
void teki_new_clear(int c, int id);
int teki_known_chk(int id);

void nakama_add_base(int id);
void nakama_release_base(int id);
void nakama_add(int id);
void nakama_release(int id);
void sp_nakama_set_all();

int teki_win_count(int c, int id, int d);
int teki_win_count_v2(int c, int id, int d);
void teki_play_add(int c, int k);
int chr_rate_get();
// The share of scene-event pairs seen, in tenths of a percent (0 when no
// pair takes part).
int evt_rate_get(const void* save);

// The rank tier 1..3 that the rank screen starts at.
int rank_tier_get();
// The first (which 0 or below) or second (which 1) event of the character's
// numbered row of the pair table; -1 when no row matches or for which >= 2.
int ending_evt_get(int chr_id, int number, int which);
// The number of the character's first row of the pair table; -1 for none.
int ending_no_get(int chr_id);
// The talk event before a match of lead against an opponent: the first
// talk, or the second once the opponent has been beaten (or as the talk
// setting says); 0 for none.
int teki_evt_get(int lead, int opponent);
