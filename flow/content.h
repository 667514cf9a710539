// The built-in content tables of the game flow, and the lookups that keep
// every id inside its table.
#pragma once

#include <cstdint>

constexpr int CHR_ID_COUNT = 256;
constexpr int SP_UNIT_ROWS = 28 + 28 + 14;  // units 80..107, 129..156, 160..173
constexpr int CHR_AFF_IDS = 39;             // the affinity table covers ids 0..38
constexpr int EVT_PAIR_ROWS = 73;           // 26 of set A, then 47 of set B
constexpr int EVT_PAIR_ROWS_A = 26;

// The ASCII code names of the characters (chr_code_tbl, declared with the
// voice module that matches speakers by them) are defined here; ids past
// its end have none.
const char* chr_code_get(int chr_id);
// Display name of each chr_id (CP932).
extern const char* const chr_name_tbl[CHR_ID_COUNT];
// The four members of each special-match unit (-1 an empty place).
extern const int sp_member_tbl[SP_UNIT_ROWS][4];
// Affinity of lead a with member b in percent; -1 for no entry.
extern const int chr_aff_tbl[CHR_AFF_IDS][CHR_AFF_IDS];

// A scene-event pair row: the lead, the character, its number, and the
// first and second event.
struct evt_pair_row {
    int32_t lead;
    int32_t chr_id;
    int32_t number;
    int32_t evt_a;
    int32_t evt_b;
};
static_assert(sizeof(evt_pair_row) == 20);
extern const evt_pair_row evt_pair_tbl[EVT_PAIR_ROWS + 1];

// The unit's row of sp_member_tbl, or null for an id that is no unit.
const int* sp_member_get(int unit_id);

// Row r (0..3) of a character's default skill sets: 16 skill ids, -1 ended;
// null for an id or row without one.
const int* chr_waza_def_get(int chr_id, int row);

// The own skill of a character (0 for none).
int chr_own_waza_get(int chr_id);
// Extra skill row which (0 or 1) of a character: 16 ids, -1 ended; null for
// none.
const int* chr_waza_extra_get(int chr_id, int which);
// Grade row k (0..4) of a character's skill lists: 16 ids, -1 ended; null
// for none.
const int* chr_waza_grade_get(int chr_id, int k);

// The wars row of a unit (80..107, 129..156, 160..173) at difficulty d: the
// four team values, level, job level, two stat values and grade; null for
// other ids.
const int* teki_para_get(int unit_id, int d);

// Talk events before a match by opponent chr_id: the first (table A) and
// the second (table B); 0 for none.
int talk_evt_get(int table, int chr_id);
// The talk event a lead has of its own against an opponent (0 for none).
int talk_override_get(int lead, int chr_id);
