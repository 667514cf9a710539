// A party row: the lead's companions with their places, abilities and
// formations, and the totals summed from their records. The save record holds
// a fixed row and four party rows; every character record holds four rows of
// its own (the wars party rows). Words are named by their index in the
// comments where the party code counts them as p[k].
#pragma once

#include <cstdint>

#include "platform/records.h"

constexpr int PARTY_MEMBER_PLACES = 4;  // three members and the hero's place
constexpr int PARTY_FORMATIONS = 10;

struct party_rec {
    uint32_t mark;  // set-up mark (4 once set up)
    uint32_t count;  // member count word
    uint32_t member[3];  // member ids, 0 empty
    uint32_t hero;  // the fourth member place: the hero
    uint32_t ex[4];  // EX ability by member place
    uint32_t form[5];  // formation of n members at [n]
    uint32_t hero_id;
    uint16_t sel;  // selector of the save's party value
    uint16_t sel_val;  // the save's value for the selector
    int8_t job_slot[84];  // job slot of chr_id at 68 + chr_id (party_job_slot reaches every id)
    uint32_t form_idx;
    uint32_t form_abi[10][16];  // abilities of formation f: [f][0..5]
    uint32_t sums[32];  // summed values (words 199..230)
    uint32_t sums_clr[15];  // cleared with the sums (words 231..245)
    uint8_t rsv_984[68];
    uint32_t extra_cnt;  // word 263
    uint32_t extra[32];  // extra list (words 264..)
};
TAV_RECORD(party_rec, 1184);
TAV_OFFSET(party_rec, mark, 0);
TAV_OFFSET(party_rec, count, 4);
TAV_OFFSET(party_rec, member, 8);
TAV_OFFSET(party_rec, hero, 20);
TAV_OFFSET(party_rec, ex, 24);
TAV_OFFSET(party_rec, form, 40);
TAV_OFFSET(party_rec, hero_id, 60);
TAV_OFFSET(party_rec, sel, 64);
TAV_OFFSET(party_rec, sel_val, 66);
TAV_OFFSET(party_rec, job_slot, 68);
TAV_OFFSET(party_rec, form_idx, 152);
TAV_OFFSET(party_rec, form_abi, 156);
TAV_OFFSET(party_rec, sums, 796);
TAV_OFFSET(party_rec, sums_clr, 924);
TAV_OFFSET(party_rec, extra_cnt, 1052);
TAV_OFFSET(party_rec, extra, 1056);

// The job slot byte of a character (byte 68 + chr_id of the row). The bytes
// of ids from 84 on lie over the later words of the row, as the row has
// always been laid out; every id 0..255 stays inside the row.
inline int8_t party_job_slot(const party_rec& p, int chr_id)
{
    if (chr_id < 0 || chr_id > 255)
        return 0;
    return static_cast<int8_t>(reinterpret_cast<const uint8_t*>(&p)[68 + chr_id]);
}

// --- the row as the camp reads it: the job view's number is the i32 at byte
// 132 (inside the variant bytes, which the camp writes only for ids 1..40
// and 180..220), the ship index at 152, ship s's weapons at 156 + 64 s, the
// totals at 796 and their second block at 924, the collected weapons at
// 1052/1056. The set-up mark and member count are both 4 once set up; the
// repair tests the word at byte 4.
static_assert(offsetof(party_rec, job_slot) + 64 == 132, "job view number");
static_assert(offsetof(party_rec, form_idx) == 152, "ship index");
static_assert(offsetof(party_rec, form_abi) + 64 * 1 == 220, "ship 1's weapons");
static_assert(offsetof(party_rec, job_slot) + 180 == 248 && offsetof(party_rec, job_slot) + 220 == 288,
              "variants 180..220 share bytes with ships 1 and 2");
static_assert(offsetof(party_rec, sums) == 796 && offsetof(party_rec, sums_clr) == 924, "totals");
static_assert(offsetof(party_rec, extra_cnt) == 1052 && offsetof(party_rec, extra) == 1056, "weapon ids");
static_assert(sizeof(party_rec) == 1184, "row size");
