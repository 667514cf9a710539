// The progression record of a character (chr_rec, one per chr_id inside the
// save record) and its twin in the second data area (chr_rec_v2): grades,
// levels, jobs, learned and equipped skills, parameters, equipment, bonds,
// the values derived from them, and the per-opponent counters.
//
// A "C dword n" of the progression code is the field at byte 4 n; the names
// below say where each lies. Parameters 17..36 are the hero job levels of the
// record: 17..26 at hero_job_lv[p - 15] (byte 53364 + 4 p) with base data,
// hero_job_lv_v2[p - 15] (byte 55384 + 4 p) with v2 data, and 27..36 at
// hero_job_lv_v2[p + 34] (byte 55580 + 4 p), so the v2 copy of the 32 words
// at byte 53424 carries them over.
#pragma once

#include <cstdint>

#include "flow/party_rec.h"
#include "platform/records.h"

constexpr int CHR_REC_COUNT = 256;
constexpr int CHR_WAZA_MAX = 1024;   // skill list entries and per-skill bytes
constexpr int CHR_EQUIP_PLACES = 40; // the equipped-skill area from dword 26
constexpr int CHR_TEKI_BASE = 128;   // opponents of the base counters
constexpr int CHR_TEKI_V2 = 256;     // opponents of the v2 counters
constexpr int CHR_DIFFS = 8;

struct chr_rec {
    uint8_t rsv_0[68];
    int32_t chr_id;
    uint8_t rsv_72[4];
    int32_t job_work_id;  // job of a work record
    int32_t pt;  // the character's own points
    int32_t comp_a;  // companion words 84, 88, 96
    int32_t comp_b;
    uint8_t rsv_92[4];
    int32_t comp_c;  // also: equipment counts in the inventory list
    int32_t equip_cnt;  // equipped skills
    int32_t equip_waza[40];  // equipped ids (dwords 26..65)
    int32_t default_given;
    uint32_t equip[4];  // equipment slots 0..3 (item_id)
    uint8_t rsv_284[16];
    int32_t grade[2];  // grade pair; [1] is also the work record's job level
    int32_t limit_word;
    int32_t exists;
    int32_t list_cnt[5];
    int32_t own_cnt;
    int32_t list1[16];  // kind-2 skills, the own skill first
    int32_t list2[4];  // NP skills (kinds 3, 4)
    int32_t list3[6];  // kind-5 skills
    int32_t list4[4];
    int32_t list5[4];
    int32_t calc_clr[4];
    uint8_t waza_state[1024];  // per skill id
    int8_t waza_lv[1024];
    int8_t waza_rate[1024];
    int8_t waza_wait[1024];
    int32_t waza_cnt;  // the match skill list
    int32_t waza_id[1024];
    int32_t waza_learned[1024];
    int32_t waza_level[1024];
    int32_t waza_ctr[1024];
    int32_t rank[8];  // rank words selecting the rates
    uint8_t rsv_21008[224];
    int32_t job_stat[15];  // words 12..14 are 21280 (charge words), 21284 gauge, 21288 charge
    uint8_t rsv_21292[4];
    int32_t job_bonus[15];  // job mastery bonuses
    uint8_t rsv_21356[68];
    int32_t base[16];  // base values 0..14 (13 NP, 14 NP per draw), then one more word
    int32_t chr_value[64];
    int32_t rate[8];
    uint8_t rsv_21776[224];
    int32_t aff_rate[16];
    int32_t rated[16];
    int32_t rated2[16];
    int32_t party_total[16];
    int32_t lead_aff_rate;
    uint8_t rsv_22260[88];
    int32_t disp_cut;
    uint8_t rsv_22352[1956];
    int32_t win_total;
    int32_t win_diff[8];
    int32_t fought[128][8];
    int32_t wins[128][8];
    int32_t losses[128][8];
    int32_t matches[128][8];
    int32_t teki_state[128];
    int32_t teki_played[128];
    int32_t teki_roster[128];
    uint8_t rsv_42264[1184];
    int32_t wars_party_idx;
    party_rec wars_party[4];
    uint8_t rsv_48188[4736];
    int32_t clear_cnt[4];  // first unlock group: wars clear counts by difficulty
    int32_t clear_aux[4];  // merged with the clear counts; [3] the count before the latest clear
    int32_t grade_b;  // grade flag B
    int32_t unlock2[4];  // second unlock group; [2] is grade flag A
    uint8_t rsv_52976[16];
    int32_t level;
    int32_t bond_lv;
    int32_t bond_pt;
    int32_t row2_flag;
    int32_t mj_up_lv[7];  // strengthening levels, -1 none
    uint8_t rsv_53036[132];
    int32_t para[6];  // parameters 1..6
    uint8_t rsv_53192[232];
    int32_t hero_job_lv[32];  // parameters 17..26 at [p - 15] (hero job levels 2..11)
    int32_t job_idx;
    int32_t job_slot;
    int32_t job_pt_total;
    int32_t job_pt_used;
    uint16_t job_blk[8][16];  // parameters 7..16 of job slot j
    int32_t base3[3];
    int32_t base4[4];
    int32_t stat_w[16];  // 0..2 the card counts B, Q, A
    int32_t para_w[2];
    int32_t bonus[64];
    int32_t ex_ability;
    uint8_t cap_bytes[16];  // 54185, 54186 capacity flags; 54190..54193 clear marks
    uint8_t rsv_54200[48];
    int32_t id_list_cnt;
    int32_t id_list[7];
    int32_t party_win;
    int32_t cap_gauge;  // gauge level, at most 9
    int32_t cap_lv;  // skill-level cap
    int32_t cpu_rec;  // 1 for computer members' records
    uint8_t aff[256];  // affinity with another chr_id
    uint8_t chr_flag[7];
    uint8_t rsv_54559[57];
    int32_t party_mark;
    uint8_t rsv_54620[32];
    uint8_t calc_ctr;
    uint8_t rsv_54653[187];
    int32_t win_extra[7];  // further win counters the detail window adds to the total
    uint8_t rsv_54868[320];
    uint8_t seal_bought[256];  // bit k: bought for slot k
    int32_t hero_job_lv_v2[71];  // with v2 data: parameters 17..26 at [p - 15], 27..36 at [p + 34]
    uint8_t rsv_55728[36];
    int32_t equip_kouka[5];  // equipment effect types (seals) of the five slots
    uint8_t rsv_55784[1196];
};
TAV_RECORD(chr_rec, 56980);
TAV_OFFSET(chr_rec, chr_id, 68);
TAV_OFFSET(chr_rec, job_work_id, 76);
TAV_OFFSET(chr_rec, pt, 80);
TAV_OFFSET(chr_rec, comp_a, 84);
TAV_OFFSET(chr_rec, comp_b, 88);
TAV_OFFSET(chr_rec, comp_c, 96);
TAV_OFFSET(chr_rec, equip_cnt, 100);
TAV_OFFSET(chr_rec, equip_waza, 104);
TAV_OFFSET(chr_rec, default_given, 264);
TAV_OFFSET(chr_rec, equip, 268);
TAV_OFFSET(chr_rec, grade, 300);
TAV_OFFSET(chr_rec, limit_word, 308);
TAV_OFFSET(chr_rec, exists, 312);
TAV_OFFSET(chr_rec, list_cnt, 316);
TAV_OFFSET(chr_rec, own_cnt, 336);
TAV_OFFSET(chr_rec, list1, 340);
TAV_OFFSET(chr_rec, list2, 404);
TAV_OFFSET(chr_rec, list3, 420);
TAV_OFFSET(chr_rec, list4, 444);
TAV_OFFSET(chr_rec, list5, 460);
TAV_OFFSET(chr_rec, calc_clr, 476);
TAV_OFFSET(chr_rec, waza_state, 492);
TAV_OFFSET(chr_rec, waza_lv, 1516);
TAV_OFFSET(chr_rec, waza_rate, 2540);
TAV_OFFSET(chr_rec, waza_wait, 3564);
TAV_OFFSET(chr_rec, waza_cnt, 4588);
TAV_OFFSET(chr_rec, waza_id, 4592);
TAV_OFFSET(chr_rec, waza_learned, 8688);
TAV_OFFSET(chr_rec, waza_level, 12784);
TAV_OFFSET(chr_rec, waza_ctr, 16880);
TAV_OFFSET(chr_rec, rank, 20976);
TAV_OFFSET(chr_rec, job_stat, 21232);
TAV_OFFSET(chr_rec, job_bonus, 21296);
TAV_OFFSET(chr_rec, base, 21424);
TAV_OFFSET(chr_rec, chr_value, 21488);
TAV_OFFSET(chr_rec, rate, 21744);
TAV_OFFSET(chr_rec, aff_rate, 22000);
TAV_OFFSET(chr_rec, rated, 22064);
TAV_OFFSET(chr_rec, rated2, 22128);
TAV_OFFSET(chr_rec, party_total, 22192);
TAV_OFFSET(chr_rec, lead_aff_rate, 22256);
TAV_OFFSET(chr_rec, disp_cut, 22348);
TAV_OFFSET(chr_rec, win_total, 24308);
TAV_OFFSET(chr_rec, win_diff, 24312);
TAV_OFFSET(chr_rec, fought, 24344);
TAV_OFFSET(chr_rec, wins, 28440);
TAV_OFFSET(chr_rec, losses, 32536);
TAV_OFFSET(chr_rec, matches, 36632);
TAV_OFFSET(chr_rec, teki_state, 40728);
TAV_OFFSET(chr_rec, teki_played, 41240);
TAV_OFFSET(chr_rec, teki_roster, 41752);
TAV_OFFSET(chr_rec, wars_party_idx, 43448);
TAV_OFFSET(chr_rec, wars_party, 43452);
TAV_OFFSET(chr_rec, clear_cnt, 52924);
TAV_OFFSET(chr_rec, clear_aux, 52940);
TAV_OFFSET(chr_rec, grade_b, 52956);
TAV_OFFSET(chr_rec, unlock2, 52960);
TAV_OFFSET(chr_rec, level, 52992);
TAV_OFFSET(chr_rec, bond_lv, 52996);
TAV_OFFSET(chr_rec, bond_pt, 53000);
TAV_OFFSET(chr_rec, row2_flag, 53004);
TAV_OFFSET(chr_rec, mj_up_lv, 53008);
TAV_OFFSET(chr_rec, para, 53168);
TAV_OFFSET(chr_rec, hero_job_lv, 53424);
TAV_OFFSET(chr_rec, job_idx, 53552);
TAV_OFFSET(chr_rec, job_slot, 53556);
TAV_OFFSET(chr_rec, job_pt_total, 53560);
TAV_OFFSET(chr_rec, job_pt_used, 53564);
TAV_OFFSET(chr_rec, job_blk, 53568);
TAV_OFFSET(chr_rec, base3, 53824);
TAV_OFFSET(chr_rec, base4, 53836);
TAV_OFFSET(chr_rec, stat_w, 53852);
TAV_OFFSET(chr_rec, para_w, 53916);
TAV_OFFSET(chr_rec, bonus, 53924);
TAV_OFFSET(chr_rec, ex_ability, 54180);
TAV_OFFSET(chr_rec, cap_bytes, 54184);
TAV_OFFSET(chr_rec, id_list_cnt, 54248);
TAV_OFFSET(chr_rec, id_list, 54252);
TAV_OFFSET(chr_rec, party_win, 54280);
TAV_OFFSET(chr_rec, cap_gauge, 54284);
TAV_OFFSET(chr_rec, cap_lv, 54288);
TAV_OFFSET(chr_rec, cpu_rec, 54292);
TAV_OFFSET(chr_rec, aff, 54296);
TAV_OFFSET(chr_rec, chr_flag, 54552);
TAV_OFFSET(chr_rec, party_mark, 54616);
TAV_OFFSET(chr_rec, calc_ctr, 54652);
TAV_OFFSET(chr_rec, win_extra, 54840);
TAV_OFFSET(chr_rec, seal_bought, 55188);
TAV_OFFSET(chr_rec, hero_job_lv_v2, 55444);
TAV_OFFSET(chr_rec, equip_kouka, 55764);
static_assert(offsetof(chr_rec, hero_job_lv) + 4 * (17 - 15) == 53364 + 4 * 17, "parameter 17, base");
static_assert(offsetof(chr_rec, hero_job_lv_v2) + 4 * (17 - 15) == 55384 + 4 * 17, "parameter 17, v2");
static_assert(offsetof(chr_rec, hero_job_lv_v2) + 4 * (27 + 34) == 55580 + 4 * 27, "parameter 27");
static_assert(offsetof(chr_rec, hero_job_lv_v2) + 4 * (36 + 34) == 55580 + 4 * 36, "parameter 36");
static_assert(offsetof(chr_rec, job_stat) + 4 * 14 == 21288, "the charge word is job stat 14");
static_assert(offsetof(chr_rec, base) + 4 * 13 == 21476, "NP: C dword 5369");
static_assert(offsetof(chr_rec, para) + 4 * 5 == 53188, "NP level: C dword 13297");
static_assert(offsetof(chr_rec, unlock2) + 4 * 2 == 52968, "grade flag A");

struct chr_rec_v2 {
    uint8_t rsv_0[4];
    uint16_t fought[256][8];
    uint16_t wins[256][8];
    uint16_t losses[256][8];
    uint16_t matches[256][8];
    uint8_t teki_state[256];
    uint8_t teki_played[256];
    uint8_t teki_roster[256];
    int32_t job_copy[32];  // copy of the record's hero_job_lv
    uint8_t rsv_17284[1920];
};
TAV_RECORD(chr_rec_v2, 19204);
TAV_OFFSET(chr_rec_v2, fought, 4);
TAV_OFFSET(chr_rec_v2, wins, 4100);
TAV_OFFSET(chr_rec_v2, losses, 8196);
TAV_OFFSET(chr_rec_v2, matches, 12292);
TAV_OFFSET(chr_rec_v2, teki_state, 16388);
TAV_OFFSET(chr_rec_v2, teki_played, 16644);
TAV_OFFSET(chr_rec_v2, teki_roster, 16900);
TAV_OFFSET(chr_rec_v2, job_copy, 17156);
