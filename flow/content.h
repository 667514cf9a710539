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
// null for an id or row without one. Character 19 has a second row set,
// taken while the system file's older-form switch (waza_old) is 0.
const int* chr_waza_def_get(int chr_id, int row);
// The skills job j (0..46) teaches: up to 16 ids, -1 ended; null for a job
// that teaches none.
const int* job_waza_get(int job);
// The skills whose state byte starts at 2 when a character's record is
// made: up to 16 ids, -1 ended; null for none.
const int* chr_waza_state_get(int chr_id);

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
// The rows of the talk table, for the event labels and the demo story.
struct talk_row {
    int chr_id;
    int first;
    int second;
};
int talk_rows_get(const talk_row*& rows);
// The talk event a lead has of its own against an opponent (0 for none).
int talk_override_get(int lead, int chr_id);

// --- equipment, jobs, unit strengths and bonus-parameter texts

constexpr int BUKI_SLOTS = 4;
constexpr int BUKI_TYPES = 6;
// The equip table: per chr_id four slot lists of up to six item types, each
// ended by -1 or by its sixth entry.
extern const int buki_type_tbl[CHR_ID_COUNT][BUKI_SLOTS][BUKI_TYPES];

// The strength row of a special-match unit: grade, kind-3 level, and a value
// whose predecessor is the kind-2 level.
struct unit_para_row {
    int32_t grade;
    int32_t np_lv;
    int32_t lv_next;
};
constexpr int UNIT_PARA_RANKS = 8;
// Units 80..107 and 129..156 at row (unit - first id of the range) + 28 x
// rank of their range's table; units 160..173 at row unit - 160 of theirs.
extern const unit_para_row unit_para_tbl_a[28 * UNIT_PARA_RANKS];
extern const unit_para_row unit_para_tbl_b[28 * UNIT_PARA_RANKS];
extern const unit_para_row unit_para_tbl_c[14];
// The row of a unit at rank (0..7; units 160..173 ignore it); null for an id
// that is no unit or a rank outside the table.
const unit_para_row* unit_para_get(int unit_id, int rank);

// The bonus word and amount of an equipment effect type 5..26, 135, 136; a
// word below 0 (or any other type) adds nothing.
struct equip_kouka_row {
    int32_t word;
    int32_t amount;
};
equip_kouka_row equip_kouka_get(int type);

constexpr int JOB_COUNT = 47;
constexpr int JOB_GROW_KINDS = 8;
constexpr int JOB_GROW_STEPS = 10;
// A job's five stats (base value and growth kind each) and its five mastery
// bonus values; the prerequisite pair (-1 none).
struct job_row {
    int32_t base[5];
    int32_t grow_kind[5];
    int32_t master[5];
    int32_t need_a;
    int32_t need_b;
};
// The row of job j; null outside 0..46.
const job_row* job_row_get(int job);
// The growth steps of growth kind k (10 values); null outside the table.
const int* job_grow_get(int kind);

// The values behind the bonus-parameter texts at parameter level v (the
// level is held to 0..9): the card count of parameters 11..13, and the
// tenpai, star and NP amounts of parameters 14..16. 0 for other parameters.
int para_card_count(int p, int v);
void para_bonus_parts(int p, int v, int out[3]);

// An opponent strength row as the menus show it: grade, stars, points, the
// level of the kind-3 skills, and a value whose predecessor is the level of
// the kind-2 skills.
struct teki_para_row {
    int32_t grade;
    int32_t stars;
    int32_t points;
    int32_t np_lv;
    int32_t lv_next;
};
constexpr int TEKI_PARA_RANKS = 8;
constexpr int TEKI_WARS_ROWS = 16;
// The row of opponent id (0..255; ids below 128 and from 128 on have tables
// of their own) at rank 0..7; null outside.
const teki_para_row* teki_para_row_get(int id, int rank);
// Wars stage row r (2 x wars difficulty, plus 1 once the last stage is open);
// null outside 0..15.
const teki_para_row* teki_wars_row_get(int row);

// --- skill tables of the skill windows and the guide

constexpr int WAZA_UP_PAIRS = 8;
// A character's skill upgrades (pairs of a skill and its upgraded form, the
// first below 1 ending them) and its two bonus skills.
struct waza_up_row {
    int32_t chr_id;
    int32_t pair[WAZA_UP_PAIRS][2];
    int32_t bonus[2];
};
// The upgrade row of a character; null for none.
const waza_up_row* waza_up_get(int chr_id);
// The one extra skill a character shows (0 for none).
int chr_extra_waza_get(int chr_id);
// The row of a skill's kind icon for its master display category (the word
// at byte 12832); 0 for a category outside the table.
int waza_kind_icon_get(int disp_cat);
// The tables behind the three lookups above (demo content).
constexpr int WAZA_UP_ROWS = 3;
extern const waza_up_row waza_up_tbl[WAZA_UP_ROWS];
struct extra_waza_row {
    int32_t chr_id;
    int32_t waza_id;
};
constexpr int CHR_EXTRA_WAZA_ROWS = 2;
extern const extra_waza_row chr_extra_waza_tbl[CHR_EXTRA_WAZA_ROWS];
// Icon rows by display category 0..18.
constexpr int WAZA_KIND_ROWS = 19;
extern const int waza_kind_tbl[WAZA_KIND_ROWS];
// The guide's skill dictionary: skill ids in groups parted by negative
// values -1..-99; a value below -99 ends it.
extern const int waza_dict_tbl[];
