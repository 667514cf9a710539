// The table state of one hand (`ru3_sys`, 5600 bytes, copied whole into the
// rollback copy, packets and scratch copies) with its seat records, wall,
// discard log and seat lists, and the process-wide current-table pointer with
// its 32-deep push/pop stack. Every rules routine works on `ru3_sys_cur`.
#pragma once

#include "mahjong/hai.h"
#include "platform/records.h"

#include <cstdint>

// A wall entry.
enum yama_state : uint8_t { YAMA_HIDDEN = 1, YAMA_TAKEN = 2 };
constexpr uint8_t YAMA_OWNER_WALL = 15;

struct yama_ent {
    uint8_t hai;
    uint8_t state;  // yama_state
    uint8_t owner;  // record index that took it, 15 = still in the wall
    uint8_t spare;
};
TAV_RECORD(yama_ent, 4);

// A discard-log entry. Kind: 1 discard, 7 riichi declaration, 3/4/5 taken by
// chi/pon/open kan, 9/10/11 the declaration taken; +128 removed from play.
enum sute_kind : uint8_t {
    SUTE_NORMAL = 1, SUTE_CHI = 3, SUTE_PON = 4, SUTE_MINKAN = 5, SUTE_RITI = 7,
    SUTE_RITI_CHI = 9, SUTE_RITI_PON = 10, SUTE_RITI_MINKAN = 11, SUTE_REMOVED = 128,
};
struct sute_ent {
    uint8_t hai;
    uint8_t kind;
    uint8_t from;   // discarding record index
    uint8_t taker;  // taking record index (0 until taken)
};
TAV_RECORD(sute_ent, 4);

// naki_type
enum naki_type : uint8_t { NAKI_ANKAN = 1, NAKI_CHI = 2, NAKI_PON = 3, NAKI_MINKAN = 4, NAKI_KAKAN = 5 };

struct naki_rec {
    uint8_t type;
    uint8_t from;   // record index the tile came from (own index for closed/added kan)
    uint8_t count;  // 3 or 4
    uint8_t hai;    // the called tile (the kan tile for a kan)
    uint8_t tiles[4];
};
TAV_RECORD(naki_rec, 8);

// The seat lists naki_list and ron_list. Mask bits below.
enum naki_mask : int32_t { MASK_RON = 1, MASK_CHI = 2, MASK_PON = 4, MASK_MINKAN = 8, MASK_TYANKAN = 16 };
struct seat_list {
    int32_t cursor;
    int32_t count;
    int32_t rec[8];
    int32_t pos[8];
    int32_t mask[8];
};
TAV_RECORD(seat_list, 104);

struct yaku_ent {
    int32_t id;
    int32_t fan;
};

// Block types of an arrangement: naki_type 1..5, and these.
enum block_type : uint8_t { BLOCK_ANKOU = 7, BLOCK_SHUNTSU = 8, BLOCK_PAIR = 9 };

// One arrangement of a winning hand.
struct agari_rec {
    int32_t points;
    int32_t yakuman;
    int32_t fu;
    int32_t limit_level;
    int32_t block_cnt;
    int32_t han;
    int32_t han_code;
    uint8_t block_type[14];
    uint8_t block_hai[14][4];
    uint8_t dora_cancel;
    int32_t dora;
    int32_t ura;
    uint8_t yaku_cnt;
    yaku_ent yaku[32];
    uint8_t kanchan;
    uint8_t penchan;
    uint8_t tanki;
    uint8_t shanpon;
    uint8_t ryanmen;
};
TAV_RECORD(agari_rec, 376);
TAV_OFFSET(agari_rec, block_type, 28);
TAV_OFFSET(agari_rec, block_hai, 42);
TAV_OFFSET(agari_rec, dora_cancel, 98);
TAV_OFFSET(agari_rec, dora, 100);
TAV_OFFSET(agari_rec, yaku_cnt, 108);
TAV_OFFSET(agari_rec, yaku, 112);
TAV_OFFSET(agari_rec, kanchan, 368);
TAV_OFFSET(agari_rec, ryanmen, 372);

// fuin seal indices
enum fuin_index : int {
    FUIN_CHI = 0, FUIN_PON = 1, FUIN_ANKAN = 2, FUIN_KAN = 3, FUIN_RON = 4, FUIN_TUMO = 5,
    FUIN_DORA = 6, FUIN_YAKUMAN = 8, FUIN_AGARI = 9, FUIN_NAKI = 10, FUIN_RITI = 11,
};

struct seat_rec {
    uint8_t reserved0[4];
    int32_t slot_id;
    char name[64];
    uint8_t seat_id;
    uint8_t oya;   // 0 dealer, 1 any other seat
    uint8_t seki;  // seat position
    uint8_t ba;    // seat wind
    uint8_t hai[16];
    uint8_t hai_sub[14];  // a tile-substituting skill's copy of the hand
    uint8_t hai_after[14];  // a skill's after-copy of the hand
    uint8_t kurayami[16];   // darkness: 1 hides the hand slot from the other seats
    uint8_t reserved136[4];
    uint8_t hai_old[16];
    uint8_t sute_ok[16];
    uint8_t reserved172[16];
    uint8_t slot_mark[16];  // per-slot marks set by skills
    int32_t mark_cnt;
    uint8_t mark_hai[16];
    int32_t skill_flag;
    int32_t skill_value;
    int32_t ban_cnt;
    int32_t ban_arg;
    uint8_t ban_hai[16];
    int32_t naki_cnt;
    naki_rec naki[4];
    int32_t kouho_cnt;
    naki_rec kouho[8];
    naki_rec naki_take;
    int32_t ten_start;
    int32_t ten;
    int32_t ten_old;
    int32_t ten_agari;
    int32_t ten_bonus;
    int32_t ten_new;
    int32_t ten_ryu;
    uint8_t reserved396[4];
    int32_t riti_cnt;
    uint8_t riti;
    uint8_t riti_req;
    int8_t riti_turn;
    uint8_t turn_cnt;
    int32_t riti_sute;
    uint8_t sute_hai;
    uint8_t tenpai;
    uint8_t first_turn;
    uint8_t w_riti_ok;
    uint8_t tumo;
    uint8_t rinshan;
    uint8_t ron;
    uint8_t ippatsu;
    uint8_t tyankan;
    uint8_t nagashi;
    uint8_t ron_ban1;       // one-shot ron ban: no ron until this seat's next discard
    uint8_t reserved423;
    agari_rec agari_sel;
    int32_t wait_lo[16];
    int32_t wait_hi[16];
    int32_t wait_range[3];
    int32_t sute_cnt_all;
    int32_t ron_grd;
    int32_t naki_skip;
    int32_t tumo_ban;
    uint8_t fuin[12];
    uint8_t fuin2[12];
    uint16_t ten_bai;
    uint8_t yaku_flag;
    uint8_t reserved983[5];
};
TAV_RECORD(seat_rec, 988);
TAV_OFFSET(seat_rec, slot_id, 4);
TAV_OFFSET(seat_rec, name, 8);
TAV_OFFSET(seat_rec, seat_id, 72);
TAV_OFFSET(seat_rec, ba, 75);
TAV_OFFSET(seat_rec, hai, 76);
TAV_OFFSET(seat_rec, hai_sub, 92);
TAV_OFFSET(seat_rec, kurayami, 120);
TAV_OFFSET(seat_rec, hai_old, 140);
TAV_OFFSET(seat_rec, sute_ok, 156);
TAV_OFFSET(seat_rec, slot_mark, 188);
TAV_OFFSET(seat_rec, mark_cnt, 204);
TAV_OFFSET(seat_rec, mark_hai, 208);
TAV_OFFSET(seat_rec, skill_flag, 224);
TAV_OFFSET(seat_rec, ban_cnt, 232);
TAV_OFFSET(seat_rec, ban_arg, 236);
TAV_OFFSET(seat_rec, ban_hai, 240);
TAV_OFFSET(seat_rec, naki_cnt, 256);
TAV_OFFSET(seat_rec, naki, 260);
TAV_OFFSET(seat_rec, kouho_cnt, 292);
TAV_OFFSET(seat_rec, kouho, 296);
TAV_OFFSET(seat_rec, naki_take, 360);
TAV_OFFSET(seat_rec, ten_start, 368);
TAV_OFFSET(seat_rec, ten, 372);
TAV_OFFSET(seat_rec, ten_old, 376);
TAV_OFFSET(seat_rec, ten_agari, 380);
TAV_OFFSET(seat_rec, ten_bonus, 384);
TAV_OFFSET(seat_rec, ten_new, 388);
TAV_OFFSET(seat_rec, ten_ryu, 392);
TAV_OFFSET(seat_rec, riti_cnt, 400);
TAV_OFFSET(seat_rec, riti, 404);
TAV_OFFSET(seat_rec, riti_turn, 406);
TAV_OFFSET(seat_rec, turn_cnt, 407);
TAV_OFFSET(seat_rec, riti_sute, 408);
TAV_OFFSET(seat_rec, sute_hai, 412);
TAV_OFFSET(seat_rec, w_riti_ok, 415);
TAV_OFFSET(seat_rec, tumo, 416);
TAV_OFFSET(seat_rec, tyankan, 420);
TAV_OFFSET(seat_rec, nagashi, 421);
TAV_OFFSET(seat_rec, ron_ban1, 422);
TAV_OFFSET(seat_rec, agari_sel, 424);
TAV_OFFSET(seat_rec, wait_lo, 800);
TAV_OFFSET(seat_rec, wait_hi, 864);
TAV_OFFSET(seat_rec, wait_range, 928);
TAV_OFFSET(seat_rec, sute_cnt_all, 940);
TAV_OFFSET(seat_rec, ron_grd, 944);
TAV_OFFSET(seat_rec, naki_skip, 948);
TAV_OFFSET(seat_rec, tumo_ban, 952);
TAV_OFFSET(seat_rec, fuin, 956);
TAV_OFFSET(seat_rec, fuin2, 968);
TAV_OFFSET(seat_rec, ten_bai, 980);
TAV_OFFSET(seat_rec, yaku_flag, 982);

// mj_layout
enum mj_layout : uint8_t { MJ_LAYOUT_NONE = 0, MJ_LAYOUT_VS = 1, MJ_LAYOUT_P4 = 2 };

// rule_mode: the special rule a skill imposes.
enum rule_mode_value : int32_t {
    RULE_NONE = 0, RULE_NO_RITI = 1, RULE_NO_TUMO = 2, RULE_NO_TUMIKOMI = 3, RULE_NO_HAIPAI_BREAK = 4,
    RULE_NO_SKILL = 5, RULE_NO_HOUGU = 6, RULE_NO_YAKUMAN = 7, RULE_YAKUMAN_ONLY = 8, RULE_NO_TENHOU = 9,
};
extern const char* const rule_mode_name[11];  // ten names, then null

constexpr int32_t SEAT_NONE = 100;  // naki_no / agari_no: no seat

struct waza_ev_slots {
    int32_t a[4];  // active, three ids
    int32_t b[4];
    int32_t c[4];
    int32_t d[2];  // active, team id
};
TAV_RECORD(waza_ev_slots, 56);

struct ru3_sys {
    uint8_t reserved0[4];
    seat_rec seat[4];
    uint8_t mode;
    int8_t seat_num;
    uint8_t seat_set;
    uint8_t seat_max;
    uint8_t reserved3960[2];
    uint8_t seki_map[4];
    uint8_t naki_flag;
    uint8_t turn;
    uint8_t bakaze;
    uint8_t oya_no;
    uint8_t reserved3970;
    uint8_t riti_bou;
    uint8_t honba;
    uint8_t reserved3973[7];
    int32_t tumo_max;
    int32_t tumo_cnt;
    int32_t dora_cnt;
    uint8_t reserved3992[5];
    uint8_t dora_hide;
    uint8_t ura_open[5];
    uint8_t reserved4003;
    uint8_t dora_hide_fix;
    uint8_t reserved4005[3];
    uint8_t kakan_wait;
    uint8_t kakan_hai;
    uint8_t reserved4010[2];
    int32_t yama_top;
    int32_t tumo_pos;
    int32_t dead_pos;
    int32_t rule_mode;
    int32_t rule_cnt;
    yama_ent yama[136];
    int32_t sute_cnt;
    sute_ent sute_log[136];  // entry i (1-based) is sute_log[i - 1]
    int32_t jogai_cnt;
    uint8_t jogai[160];
    seat_list naki_list;
    int32_t naki_no;
    int32_t agari_no;
    int32_t ryu_kekka;
    seat_list ron_list;
    uint8_t reserved5508[32];
    waza_ev_slots waza_ev;
    int32_t kyoku_cnt;
};
TAV_RECORD(ru3_sys, 5600);
TAV_OFFSET(ru3_sys, seat, 4);
TAV_OFFSET(ru3_sys, mode, 3956);
TAV_OFFSET(ru3_sys, seat_num, 3957);
TAV_OFFSET(ru3_sys, seat_max, 3959);
TAV_OFFSET(ru3_sys, seki_map, 3962);
TAV_OFFSET(ru3_sys, naki_flag, 3966);
TAV_OFFSET(ru3_sys, turn, 3967);
TAV_OFFSET(ru3_sys, bakaze, 3968);
TAV_OFFSET(ru3_sys, oya_no, 3969);
TAV_OFFSET(ru3_sys, riti_bou, 3971);
TAV_OFFSET(ru3_sys, honba, 3972);
TAV_OFFSET(ru3_sys, tumo_max, 3980);
TAV_OFFSET(ru3_sys, tumo_cnt, 3984);
TAV_OFFSET(ru3_sys, dora_cnt, 3988);
TAV_OFFSET(ru3_sys, dora_hide, 3997);
TAV_OFFSET(ru3_sys, ura_open, 3998);
TAV_OFFSET(ru3_sys, dora_hide_fix, 4004);
TAV_OFFSET(ru3_sys, kakan_wait, 4008);
TAV_OFFSET(ru3_sys, kakan_hai, 4009);
TAV_OFFSET(ru3_sys, yama_top, 4012);
TAV_OFFSET(ru3_sys, tumo_pos, 4016);
TAV_OFFSET(ru3_sys, dead_pos, 4020);
TAV_OFFSET(ru3_sys, rule_mode, 4024);
TAV_OFFSET(ru3_sys, rule_cnt, 4028);
TAV_OFFSET(ru3_sys, yama, 4032);
TAV_OFFSET(ru3_sys, sute_cnt, 4576);
TAV_OFFSET(ru3_sys, sute_log, 4580);
TAV_OFFSET(ru3_sys, jogai_cnt, 5124);
TAV_OFFSET(ru3_sys, jogai, 5128);
TAV_OFFSET(ru3_sys, naki_list, 5288);
TAV_OFFSET(ru3_sys, naki_no, 5392);
TAV_OFFSET(ru3_sys, agari_no, 5396);
TAV_OFFSET(ru3_sys, ryu_kekka, 5400);
TAV_OFFSET(ru3_sys, ron_list, 5404);
TAV_OFFSET(ru3_sys, waza_ev, 5540);
TAV_OFFSET(ru3_sys, kyoku_cnt, 5596);

// The current table state and the stack of saved pointers.
constexpr int RU3_STACK_MAX = 32;
extern ru3_sys* ru3_sys_cur;
struct ru3_sys_stack_t {
    ru3_sys* saved[RU3_STACK_MAX];
    int depth;
};
extern ru3_sys_stack_t ru3_sys_stack;

// Allocates a zeroed table state under the tag "ru3_sys" and makes it
// current; empties the stack. Null when the allocation fails.
ru3_sys* ru3_sys_alloc();
// Pops one level when the stack is not empty, then frees the current state.
void ru3_sys_free();
// Makes the given table state current, saving the old pointer; false (and
// nothing changed) when the stack already holds 32 pointers.
bool ru3_sys_push(ru3_sys* sys);
// Back to the saved table state; nothing at depth 0.
void ru3_sys_pop();
// Resets the current table state for a layout (allocating one when none).
void ru3_sys_init(int mode);
// Seating at match start; then kyoku_init.
void seki_set(int pos_a, int pos_b);
// Per-hand reset.
void kyoku_init();

// Record access.
inline seat_rec* seat_at_pos(int pos) { return &ru3_sys_cur->seat[ru3_sys_cur->seki_map[pos & 3] & 3]; }
inline seat_rec* seat_at_rec(int rec) { return &ru3_sys_cur->seat[rec & 3]; }
inline int seat_index(const seat_rec* s) { return static_cast<int>(s - ru3_sys_cur->seat); }
// The last discard, or null with an empty log. A count beyond the log (a
// table state arrives whole from a seat's copy) reads its last entry.
inline sute_ent* sute_last()
{
    int n = ru3_sys_cur->sute_cnt;
    if (n <= 0)
        return nullptr;
    return &ru3_sys_cur->sute_log[n > 136 ? 135 : n - 1];
}

// Queries on the current table state.
int yama_left();
int dora_hide_get();
int dora_hide_fix_get();
bool is_vs_mode();
bool is_p4_mode();
seat_rec* turn_seat();
seat_rec* naki_seat();
seat_rec* agari_seat();
seat_rec* sute_seat();
hai_code sute_last_hai();
hai_code yama_next_hai();
