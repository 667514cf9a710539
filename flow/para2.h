// The master parameter file "DID_VLT_PARA2_DAT": the character, skill and
// item master tables. Read whole once at start-up and kept in memory; rows
// are fixed-size and reached by id through the accessors below, which check
// the id against the table (an id past the table reads as an all-zero row).
//
// Owns the loaded file image (one tracked block, tagged by its label).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/records.h"

constexpr const char* PARA2_LABEL = "DID_VLT_PARA2_DAT";

struct para2_head {
    uint32_t rsv[2];
    uint32_t chr_cnt;
    uint32_t chr_ofs;
    uint32_t waza_cnt;
    uint32_t waza_ofs;
    uint32_t item_cnt;
    uint32_t item_ofs;
};
TAV_RECORD(para2_head, 32);
TAV_OFFSET(para2_head, chr_cnt, 0x08);
TAV_OFFSET(para2_head, chr_ofs, 0x0C);
TAV_OFFSET(para2_head, waza_cnt, 0x10);
TAV_OFFSET(para2_head, waza_ofs, 0x14);
TAV_OFFSET(para2_head, item_cnt, 0x18);
TAV_OFFSET(para2_head, item_ofs, 0x1C);

// Character master row, 1,224 bytes (306 dwords).
struct para2_chr {
    int32_t rsv_0[212];
    int32_t reward_base[8];  // reward base against this opponent at difficulty d
    int32_t cpu_val3[8];     // team value 3 at d; also the points shown per rank
    int32_t rsv_228[8];
    int32_t cpu_val2[8];     // team value 2 at d
    int32_t cpu_val1[8];     // team value 1 at d: the computer level; strength shown per rank
    int32_t rsv_252[8];
    int32_t teki_item;       // reward item of the opponent
    int32_t ex_ability;      // own EX ability, also the bond item
    int32_t rsv_262[6];
    int32_t stat_weight[7];  // weights of the mahjong stats in the strengthening total
    int32_t job_base[5];
    int32_t rsv_280[2];
    int32_t job_grow[5];
    int32_t rsv_287[2];
    int32_t base_a[3];       // three base stats (low 16 bits)
    int32_t charge_base;
    int32_t base_b[4];       // four base stats (low 16 bits)
    int32_t rec_w[2];        // copied into the character record; [1] the stop rate factor
    int32_t add_stat3;
    int32_t add_stat7[2];
    int32_t add_stat11;
    int32_t rsv_303[3];
};
TAV_RECORD(para2_chr, 1224);
TAV_OFFSET(para2_chr, reward_base, 212 * 4);
TAV_OFFSET(para2_chr, cpu_val3, 220 * 4);
TAV_OFFSET(para2_chr, cpu_val2, 236 * 4);
TAV_OFFSET(para2_chr, cpu_val1, 244 * 4);
TAV_OFFSET(para2_chr, teki_item, 1040);
TAV_OFFSET(para2_chr, ex_ability, 1044);
TAV_OFFSET(para2_chr, stat_weight, 268 * 4);
TAV_OFFSET(para2_chr, job_base, 275 * 4);
TAV_OFFSET(para2_chr, job_grow, 282 * 4);
TAV_OFFSET(para2_chr, base_a, 289 * 4);
TAV_OFFSET(para2_chr, charge_base, 292 * 4);
TAV_OFFSET(para2_chr, base_b, 293 * 4);
TAV_OFFSET(para2_chr, rec_w, 297 * 4);
TAV_OFFSET(para2_chr, add_stat3, 299 * 4);
TAV_OFFSET(para2_chr, add_stat7, 300 * 4);
TAV_OFFSET(para2_chr, add_stat11, 302 * 4);

// One effect line of a skill level: code, value A, value B, two further
// words and one word that the skill entry does not take.
struct para2_line {
    int32_t code;
    int32_t val_a;
    int32_t val_b;
    int32_t w3;
    int32_t w4;
    int32_t w5;
};
TAV_RECORD(para2_line, 24);

constexpr int PARA2_LEVELS = 16;
constexpr int PARA2_LINES = 8;
constexpr int PARA2_DESC_LEN = 420;
constexpr int PARA2_NAME_LEN = 512;

// One level block of a skill row, 768 bytes, starting at byte 512 + 768 L.
struct para2_waza_lv {
    char desc[PARA2_DESC_LEN];  // may hold "＃ＮＰ増加＃" standing for a number
    int32_t lv_val;             // level value
    int32_t interval;           // use interval; its low byte is the starting wait
    int32_t rsv[5];
    para2_line line[PARA2_LINES];  // line 0's value A is the base use rate
    int32_t param[32];          // parameter block
};
TAV_RECORD(para2_waza_lv, 768);
TAV_OFFSET(para2_waza_lv, lv_val, 932 - 512);
TAV_OFFSET(para2_waza_lv, interval, 936 - 512);
TAV_OFFSET(para2_waza_lv, line, 960 - 512);
TAV_OFFSET(para2_waza_lv, param, 1152 - 512);

// Skill master row, 13,252 bytes.
struct para2_waza {
    char name[PARA2_NAME_LEN];       // Shift-JIS, NUL-terminated
    para2_waza_lv lv[PARA2_LEVELS];  // level blocks 0..15
    int32_t rsv_12800;
    int32_t mst_w0;       // copied into the skill entry
    int32_t wait0;        // initial wait word
    int32_t rsv_12812;
    int32_t icon_row;     // icon row on the camp skill screen
    int32_t rsv_12820[2];
    int32_t icon_no;      // icon number: row n / 10, column n % 10
    int32_t disp_cat;     // display category 0..18
    uint8_t rsv_12836;
    uint8_t mst_b2;       // copied into the skill entry (word 136)
    uint8_t rsv_12838;
    uint8_t type;         // skill type 0..160
    uint8_t timing;       // timing code 0..20
    uint8_t mst_b1;       // copied into the skill entry (word 135)
    uint8_t job_teach;    // nonzero: a job can teach it
    uint8_t kind;         // 0..2 free, 3 and 4 NP skills, 5 and above passive
    uint8_t rsv_12844[324];
    int32_t cost_class;   // 0..6
    int32_t rsv_13172;
    int32_t mst_w[2];     // sound number and speech line number
    int32_t prio;         // computer priority
    int32_t use_pct[3];   // computer use chances: normal, own riichi, opponent riichi
    uint8_t rsv_13200[40];
    int32_t target;       // target type
    int32_t table_icon;   // icon cell on the table screen
    int32_t rsv_13248;
};
TAV_RECORD(para2_waza, 13252);
TAV_OFFSET(para2_waza, lv, 512);
TAV_OFFSET(para2_waza, mst_w0, 12804);
TAV_OFFSET(para2_waza, wait0, 12808);
TAV_OFFSET(para2_waza, icon_row, 12816);
TAV_OFFSET(para2_waza, icon_no, 12828);
TAV_OFFSET(para2_waza, disp_cat, 12832);
TAV_OFFSET(para2_waza, mst_b2, 12837);
TAV_OFFSET(para2_waza, type, 12839);
TAV_OFFSET(para2_waza, timing, 12840);
TAV_OFFSET(para2_waza, mst_b1, 12841);
TAV_OFFSET(para2_waza, job_teach, 12842);
TAV_OFFSET(para2_waza, kind, 12843);
TAV_OFFSET(para2_waza, cost_class, 13168);
TAV_OFFSET(para2_waza, mst_w, 13176);
TAV_OFFSET(para2_waza, prio, 13184);
TAV_OFFSET(para2_waza, use_pct, 13188);
TAV_OFFSET(para2_waza, target, 13240);
TAV_OFFSET(para2_waza, table_icon, 13244);
static_assert(offsetof(para2_waza, lv) + offsetof(para2_waza_lv, lv_val) == 932);
static_assert(offsetof(para2_waza, lv) + offsetof(para2_waza_lv, line) + 4 == 964,
              "line 0's value A, the base use rate");

// Item master row, 484 bytes (121 dwords). Row 0 is the empty item.
struct para2_item {
    char name[156];
    char desc[160];
    int32_t type;       // 0..19: the slot it fits and the price factor
    int32_t icon;       // column n % 8, row n / 8 + 5
    int32_t rank;       // 0..10
    int32_t kind;       // 0..15 equipment kinds, 16 and 17 materials
    int32_t price;      // 0: from the rank table
    int32_t sell;       // 0: a fifth of the price
    int32_t stat[18];   // bonus of stat kind k
    int32_t ex_sel;     // extra bonus kind selector 1..15
    int32_t ex_val;
    int32_t rsv_105[12];
    int32_t waza[4];    // granted skill ids, 0 none
};
TAV_RECORD(para2_item, 484);
TAV_OFFSET(para2_item, desc, 39 * 4);
TAV_OFFSET(para2_item, type, 79 * 4);
TAV_OFFSET(para2_item, stat, 85 * 4);
TAV_OFFSET(para2_item, ex_sel, 103 * 4);
TAV_OFFSET(para2_item, waza, 117 * 4);

// The loaded master file: the image and its three tables.
struct para2_tables {
    const uint8_t* base = nullptr;
    size_t size = 0;
    const para2_chr* chr = nullptr;
    uint32_t chr_cnt = 0;
    const para2_waza* waza = nullptr;
    uint32_t waza_cnt = 0;
    const para2_item* item = nullptr;
    uint32_t item_cnt = 0;
};

// Checks a master file image: the header fits, every table lies inside the
// file on a 4-byte boundary and holds its row 0. On success fills the table
// view (pointing into data) and returns true; otherwise returns false with
// the reason in err.
bool para2_parse(const uint8_t* data, size_t size, para2_tables& out, std::string& err,
                 const char* name = PARA2_LABEL);

// Takes a copy of a master file image into a tracked block and makes it the
// game's master tables (replacing a previous one). False, with the reason in
// err and the previous tables kept, when the image is refused.
bool para2_load_buffer(const void* data, size_t size, std::string& err);
// Reads "DID_VLT_PARA2_DAT" from the data archives and makes it the game's
// master tables. False with the reason when the label is missing or the
// image is refused (the previous tables are kept).
bool para2_load(std::string& err);
// The same, with the reason written to LOG.TXT.
bool para2_load();
// Frees the loaded tables.
void para2_unload();
// The loaded tables (all empty before a load).
const para2_tables& para2_get();
// A number that changes at every load and unload: a reader that kept what
// it found in the tables under the same number may use it again.
uint32_t para2_serial();

// Rows by id. An id outside the loaded table reads as an all-zero row (the
// same as the empty item row), never past the file.
const para2_chr& para2_chr_get(int chr_id);
const para2_waza& para2_waza_get(int waza_id);
const para2_item& para2_item_get(int item_row);
bool para2_waza_has(int waza_id);
