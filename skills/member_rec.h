// Match members, their skill entries and their status effects: the records
// that live inside a team record (eight members per team, the eighth the
// team-wide effect holder) and travel whole between the referee and the
// table actors. Plain values only; where the game keeps a reference to
// another member it holds that member's key.
//
// Placements of fields that no layout pins down are listed, with their
// reasons, in match/record_gaps.h.
#pragma once

#include <cstdint>

#include "platform/records.h"

// Names a member: a btl_member begins with exactly these two words, so a
// member (or the team-wide holder) can be passed wherever a key is asked for.
struct member_key {
    int32_t member_id;
    int32_t team_id;
};
TAV_RECORD(member_key, 8);

// Names a skill entry: a waza_rec begins with exactly these four words.
struct waza_key {
    int32_t in_use;
    int32_t member_id;
    int32_t team_id;
    int32_t uniq_id;
};
TAV_RECORD(waza_key, 16);

// One effect line of a skill at its level.
struct waza_sub {
    int32_t code;   // effect type (same numbering as the status effects)
    int32_t turn;   // turns of the status effect the line gives
    int32_t val;    // amount
    int32_t pct;    // base chance in percent of a harmful line, 0 meaning 100
    int32_t scope;  // which members the line acts on, 1..13
};
TAV_RECORD(waza_sub, 20);

constexpr int WAZA_SUB_MAX = 8;
constexpr int WAZA_LV_PARAM = 32;
constexpr int WAZA_NAME_LEN = 80;

// Cost types of a skill entry.
enum waza_cost : int32_t {
    WAZA_COST_FREE = 0,   // free skill with a wait between uses
    WAZA_COST_NP_ALL = 1, // NP skill using all NP (at least 100)
    WAZA_COST_NP_400 = 2, // NP skill with a fixed cost of 400
};

// A member's skill entry, 612 bytes.
struct waza_rec {
    int32_t in_use;      // 1 when the entry holds a skill
    int32_t member_id;   // owner member id
    int32_t team_id;     // owner team id
    int32_t uniq_id;     // unique id of the entry within the match
    int32_t index;       // the entry's own index
    char name[WAZA_NAME_LEN];  // Shift-JIS, copied from the master row
    int16_t waza_id;     // row of the skill master table
    int16_t lv;          // level: selects the master row's level block
    int16_t kind;        // type group of kouka_type; selects the engine branch
    int16_t kouka_type;  // effect type byte of the master row (engine numbering)
    int32_t rsv_108;
    int32_t use_flag;    // set when the skill was used and holds no charge
    uint32_t sealed;     // nonzero: the skill is sealed
    int32_t rsv_120;
    int32_t disp_a;
    int32_t disp_b;
    int32_t chr_val;     // per-character value of this skill
    int32_t rsv_136[3];
    int32_t lv_val;      // value of the level block
    int32_t use_cnt;     // uses in the match
    uint8_t no_spend;    // 1: a use does not spend the charge
    uint8_t power;       // strength factor, read clamped to 1..10
    uint8_t rsv_158[2];
    int32_t lv_param[WAZA_LV_PARAM];  // level block; word 5 is the chosen-count parameter
    int32_t rsv_288;
    int32_t disp[4];     // display words of the usability test
    int32_t rsv_308[5];
    int32_t own_line;    // nonzero: the speech line takes line type 33
    int32_t mst_w0;      // a word of the master row
    int32_t wait_init;   // turns a free skill waits after each use
    int32_t chr_val2;    // same value as chr_val
    int32_t rsv_344;
    int32_t wait;        // remaining wait of a free skill
    int32_t cost_type;   // waza_cost
    uint16_t np_lv;      // np / 100
    uint16_t np_lv_used; // np_lv at the last use
    int32_t np_lv_max;
    int32_t np;          // NP charged, in hundredths of a level
    int32_t np_used;     // np at the last use
    int32_t np_shown;    // np as the charge popups last showed it
    int32_t sub_num;     // used lines of sub (0..8)
    waza_sub sub[WAZA_SUB_MAX];
    int32_t mst_b1;
    int32_t mst_b2;
    int32_t timing;      // timing class 1..19
    int32_t dis_turn;    // turns the skill stays disabled (100 and over stay)
    int32_t dis_turn_b;
    int32_t mst_w[2];    // sound number, speech line number
    int32_t use_pct[3];  // computer use chance: normal, own riichi, other riichi
    int32_t prio_src;    // the list priority is 10 minus this
    int32_t zero_584;
    int32_t rsv_588[3];
    int32_t slot_kouka;  // effect type of the owner's fifth equipment slot, or 0
    member_key cpu_tgt;  // computer's chosen target member; team id 0 = none
};
TAV_RECORD(waza_rec, 612);
TAV_OFFSET(waza_rec, index, 16);
TAV_OFFSET(waza_rec, name, 20);
TAV_OFFSET(waza_rec, waza_id, 100);
TAV_OFFSET(waza_rec, kind, 104);
TAV_OFFSET(waza_rec, kouka_type, 106);
TAV_OFFSET(waza_rec, use_flag, 112);
TAV_OFFSET(waza_rec, chr_val, 132);
TAV_OFFSET(waza_rec, lv_val, 148);  // word 37
TAV_OFFSET(waza_rec, use_cnt, 152);
TAV_OFFSET(waza_rec, no_spend, 156);
TAV_OFFSET(waza_rec, lv_param, 160);  // words 40..71
TAV_OFFSET(waza_rec, mst_w0, 332);    // word 83
TAV_OFFSET(waza_rec, wait_init, 336); // word 84
TAV_OFFSET(waza_rec, wait, 348);
TAV_OFFSET(waza_rec, cost_type, 352);
TAV_OFFSET(waza_rec, np_lv, 356);
TAV_OFFSET(waza_rec, np_lv_used, 358);
TAV_OFFSET(waza_rec, np_lv_max, 360);
TAV_OFFSET(waza_rec, np, 364);
TAV_OFFSET(waza_rec, np_used, 368);
TAV_OFFSET(waza_rec, sub_num, 376);
TAV_OFFSET(waza_rec, sub, 380);
TAV_OFFSET(waza_rec, mst_b1, 540);    // word 135
TAV_OFFSET(waza_rec, mst_b2, 544);    // word 136
TAV_OFFSET(waza_rec, timing, 548);
TAV_OFFSET(waza_rec, mst_w, 560);     // words 140, 141
TAV_OFFSET(waza_rec, use_pct, 568);   // words 142..144
TAV_OFFSET(waza_rec, prio_src, 580);  // word 145

// Turn classes of a status effect.
constexpr int KOUKA_TURN_HAND = 100;   // 100..199: for the rest of the hand
constexpr int KOUKA_TURN_MATCH = 200;  // 200..255: for the whole match

// One status effect, 20 bytes.
struct kouka_rec {
    int32_t src_member;  // member id of the member that caused it
    int32_t src_team;    // its team id
    uint16_t waza_id;    // skill that caused it (0 for match-start effects)
    int16_t val;         // amount
    uint8_t turn;        // 1..99 timed, 100..199 the hand, 200..255 the match
    uint8_t type;        // effect type 1..245
    uint8_t rank;        // sub index, made 0
    uint8_t on;          // 1 when live
    uint8_t del;         // 1 when removed and waiting for compaction
    uint8_t spare[2];    // never written by the store
    uint8_t grade;       // class in the upper four bits (signed), lower bits 0
};
TAV_RECORD(kouka_rec, 20);
TAV_OFFSET(kouka_rec, waza_id, 8);
TAV_OFFSET(kouka_rec, val, 10);
TAV_OFFSET(kouka_rec, turn, 12);
TAV_OFFSET(kouka_rec, type, 13);
TAV_OFFSET(kouka_rec, on, 15);
TAV_OFFSET(kouka_rec, del, 16);
TAV_OFFSET(kouka_rec, grade, 19);

// The grade is a signed 4-bit number in the upper half of its byte.
inline int kouka_grade_get(const kouka_rec& k) { return static_cast<int8_t>(k.grade) >> 4; }
inline void kouka_grade_set(kouka_rec& k, int grade)
{
    k.grade = static_cast<uint8_t>((grade & 0x0F) << 4);
}
// Live: on and not removed. Every query looks only at live entries.
inline bool kouka_live(const kouka_rec& k) { return k.on == 1 && k.del == 0; }

constexpr int MEMBER_WAZA_MAX = 36;
constexpr int MEMBER_WAZA_EX = 3;   // the third holds the stacked-deal copy
constexpr int MEMBER_KOUKA_MAX = 64;
constexpr int MEMBER_NAME_LEN = 32;
constexpr int MEMBER_BONUS_MAX = 64;
constexpr int MEMBER_EQUIP_MAX = 5;

// Indexes of chr_value and bonus that the match code reads by position.
constexpr int CHR_VALUE_URA_BONUS = 47;  // the member's ura-dora bonus word
// bonus entries that the charge code reads (the skill code's indexes are
// listed where that code lives)
constexpr int BONUS_CHARGE = 36;         // the member's charge bonus
constexpr int BONUS_GAUGE = 38;          // team gauge bonus
constexpr int BONUS_GAUGE_TURN = 39;     // team gauge per turn
constexpr int BONUS_CHARGE_MUL = 42;     // general charge multiplier
constexpr int BONUS_CHARGE_LOG = 43;     // per log card
constexpr int BONUS_CHARGE_MAN = 44;     // per character tile
constexpr int BONUS_CHARGE_SOU = 45;     // per bamboo tile
constexpr int BONUS_CHARGE_PIN = 46;     // per circle tile
constexpr int BONUS_CHARGE_HONOR = 47;   // per honour tile
constexpr int BONUS_CHARGE_NAKI = 48;    // per meld
constexpr int BONUS_CHARGE_TURN = 49;    // the member's charge per turn
constexpr int BONUS_WIN_FLAG = 50;       // wins-bonus flag
constexpr int BONUS_GAUGE_CHARGE = 40;    // team gauge charge per discard
constexpr int BONUS_GAUGE_DORA = 41;     // 10 more gauge per shown dora indicator
constexpr int BONUS_NP_SHARE = 51;       // the team shares NP gain

// What one played card of each kind (0..2) gives in the card window.
struct member_card_words {
    int32_t tenpai[3];    // tenpai bonus, percent
    int32_t star[3];      // team gauge
    int32_t np[3];        // NP for the member's skills
    int32_t pct[3];       // scales the three above (0 = as they stand)
    int32_t used_cut[3];  // lowers the used mark of the member's class-0 skills
    int32_t code;         // extra effect of every played card: 113, 114, 115 or 0
};
TAV_RECORD(member_card_words, 64);

// One match member, 29,560 bytes.
struct btl_member {
    int32_t member_id;   // unique within the match
    int32_t team_id;     // the owning team record's id word
    int32_t in_use;      // 1 when the slot holds a member
    char name[MEMBER_NAME_LEN];  // Shift-JIS, NUL-terminated
    int32_t holder_mark; // 1 on the team-wide holder (slot 7)
    int32_t chr_id;      // character id: master row and character record
    int32_t no_base_waza;  // 1 for computer members: no default skill
    uint8_t rsv_56[72];
    int32_t sp_val;      // kept within 0..sp_max
    int32_t c_gauge;     // kept at 0 or above
    int32_t sp_max;
    int32_t zero_140[2];
    int32_t sp_drain;    // per-turn SP loss while drain_turn runs is twice this
    int32_t stop_turn_b; // turns stopped by the owner's own skill
    int32_t stop_turn;   // turns stopped by stop effects
    int32_t drain_turn;  // turns of SP drain
    int32_t chr_flag[7]; // flags copied from the character record
    uint8_t rsv_192[148];
    int32_t chr_param[4][32];  // [2][5] is the starting SP; [0][7] the base charge
    uint8_t rsv_852[356];
    int32_t waza_count;  // used entries of waza (0..36)
    waza_rec waza[MEMBER_WAZA_MAX];
    waza_rec waza_ex[MEMBER_WAZA_EX];
    int32_t kouka_count;
    int32_t kouka_end_count;
    kouka_rec kouka[MEMBER_KOUKA_MAX];      // compacted after every removal
    kouka_rec kouka_end[MEMBER_KOUKA_MAX];  // entries that ran out at the last countdown
    uint8_t chr_byte[8];
    uint8_t work_tbl[1024];  // its second-to-last i32 is the sub-icon word
    int32_t chr_value[64];   // [9], [10] set disp_b; [22] SP regained per turn; [47] ura bonus
    int32_t out_of_action;   // nonzero: the member takes no part
    int32_t rsv_28940;
    int32_t grow_cnt;
    int32_t rsv_28948;
    int32_t eff_anchor[6];   // three screen points for effect animations
    int32_t turn_phase;      // 0..3
    member_card_words card;  // the card window's words
    uint8_t rsv_29044[128];
    int32_t card_num[6];     // card counts B, Q, A; then their values at hand start
    int32_t stat_w[13];      // stat words 3..15; 12..15 the per-suit charge bonuses
    int32_t bonus[MEMBER_BONUS_MAX];
    int32_t equip_kouka[MEMBER_EQUIP_MAX];  // the five card (seal) slots
    int32_t tumo_up_cnt;     // draws counted for skills with a code-196 line
    int32_t luck_bonus;
    int32_t rsv_29532;
    int32_t imm_hit_147;
    uint8_t rsv_29540[20];
};
TAV_RECORD(btl_member, 29560);
TAV_OFFSET(btl_member, in_use, 8);
TAV_OFFSET(btl_member, name, 12);
TAV_OFFSET(btl_member, chr_id, 48);
TAV_OFFSET(btl_member, sp_val, 128);
TAV_OFFSET(btl_member, c_gauge, 132);
TAV_OFFSET(btl_member, zero_140, 140);
TAV_OFFSET(btl_member, stop_turn_b, 152);
TAV_OFFSET(btl_member, stop_turn, 156);
TAV_OFFSET(btl_member, drain_turn, 160);
TAV_OFFSET(btl_member, chr_param, 340);
TAV_OFFSET(btl_member, waza_count, 1208);
TAV_OFFSET(btl_member, waza, 1212);
TAV_OFFSET(btl_member, waza_ex, 23244);
TAV_OFFSET(btl_member, kouka_count, 25080);
TAV_OFFSET(btl_member, kouka, 25088);
TAV_OFFSET(btl_member, chr_value, 28680);
TAV_OFFSET(btl_member, card_num, 29172);
TAV_OFFSET(btl_member, stat_w, 29196);
TAV_OFFSET(btl_member, bonus, 29248);
TAV_OFFSET(btl_member, equip_kouka, 29504);
static_assert(offsetof(btl_member, chr_param) + (2 * 32 + 5) * 4 == 616, "starting SP at 616");
static_assert(offsetof(btl_member, chr_param) + 7 * 4 == 368, "base charge at 368");
static_assert(offsetof(btl_member, chr_value) + CHR_VALUE_URA_BONUS * 4 == 28868, "ura bonus");
static_assert(offsetof(btl_member, stat_w) + 9 * 4 == 29232, "per-suit charge bonuses at 29232");
static_assert(offsetof(btl_member, bonus) + BONUS_CHARGE * 4 == 29392, "charge bonus word");
static_assert(offsetof(btl_member, bonus) + BONUS_GAUGE * 4 == 29400, "gauge bonus word");
static_assert(offsetof(btl_member, bonus) + BONUS_GAUGE_TURN * 4 == 29404, "gauge per turn");
static_assert(offsetof(btl_member, bonus) + BONUS_CHARGE_MUL * 4 == 29416, "charge multiplier");
static_assert(offsetof(btl_member, bonus) + BONUS_CHARGE_TURN * 4 == 29444, "charge per turn");
static_assert(offsetof(btl_member, bonus) + BONUS_WIN_FLAG * 4 == 29448, "wins-bonus flag");

// A member, or the team-wide holder, read as its key.
inline member_key member_key_of(const btl_member& m) { return {m.member_id, m.team_id}; }
inline waza_key waza_key_of(const waza_rec& w) { return {w.in_use, w.member_id, w.team_id, w.uniq_id}; }
