// Team records and the settings block of the next match.
//
// A match is played by two or four teams, one mjbtlteam each: name, points,
// who plays it, eight member slots (slot 7 the team-wide effect holder), the
// skill it has chosen, and the counters, luck words, gauges and guards that
// the rules and the skills read and write during the match. Whole records
// travel in packets and are snapshotted for rollback, so the byte layout is
// part of the wire format: every field below sits at a fixed offset.
//
// Owns the four static team records (teams A to D) and the settings block
// of the next match, and their default set-up.
//
// Fields that no layout pins down were placed in reserved gaps; they are
// listed with their reasons in match/record_gaps.h.
#pragma once

#include <cstdint>

#include "platform/records.h"
#include "skills/member_rec.h"
#include "skills/waza_xchg.h"

constexpr int TEAM_MAX = 4;
constexpr int TEAM_MEMBER_SLOTS = 8;
constexpr int TEAM_HOLDER_SLOT = 7;  // the team-wide effect holder
constexpr int TEAM_NAME_LEN = 32;
constexpr int TEAM_WAZA_IDS = 1024;  // per-skill-id tables
constexpr int TEAM_CNT_MAX = 128;
constexpr int TEAM_PKS_NONE = 30;    // the team is not asked anything
constexpr uint32_t TEAM_ID_BASE = 3840;  // team id = slot id + 3840 during a match

// The skill activation record: what the team's seat chose to use.
struct waza_act_rec {
    int32_t active;      // 1 while an activation is recorded
    int32_t arg;
    waza_rec waza;       // a copy of the chosen skill entry
    int32_t tgt_team;    // target team id
    int32_t tgt_member;  // target member id
    int32_t se_no;       // sound-effect number handed to the battle log
};
TAV_RECORD(waza_act_rec, 632);
TAV_OFFSET(waza_act_rec, waza, 8);
TAV_OFFSET(waza_act_rec, tgt_team, 620);
TAV_OFFSET(waza_act_rec, tgt_member, 624);

// Result codes of the battle-log record.
enum waza_log_result : uint32_t {
    WAZA_LOG_APPLIED = 1,
    WAZA_LOG_UNUSABLE = 2,
    WAZA_LOG_NULLIFIED = 3,
    WAZA_LOG_NO_EFFECT = 4,
    WAZA_LOG_GUARDED = 5,
};

// The team's battle-log record of its last skill.
struct waza_log_rec {
    uint32_t shown;   // 1 when the record holds a result to show
    uint32_t result;  // waza_log_result
    char text[1024];  // Shift-JIS; "CR" inside is a line break
    uint32_t se_no;   // sound effect to play with it, 0 none
    uint8_t rest[616];
};
TAV_RECORD(waza_log_rec, 1652);

// One entry of the per-draw charge log: who gave a charge card and which.
struct tnp_log_ent {
    int32_t chr_id;
    int32_t kind;  // card kind 0..2 (B, Q, A)
};
TAV_RECORD(tnp_log_ent, 8);

// The result block of the last activation, cleared whenever a skill is set.
struct waza_kekka_rec {
    int32_t nullify;   // the nullify mark
    int32_t count;     // records in the skill-result area
    uint8_t rec[8036]; // the skill-result records
};
TAV_RECORD(waza_kekka_rec, 8044);

// Indexes of the draw-request words (draw_req) left for the next draw.
enum team_draw_req : int {
    DRAW_REQ_VALUE_HONOR = 0,  // stored as count + 1
    DRAW_REQ_DORA = 1,
    DRAW_REQ_SHAPE = 2,
    DRAW_REQ_PAIR = 3,
    DRAW_REQ_TURN = 4,         // one-shot word of the turn
    DRAW_REQ_MAN = 5,
    DRAW_REQ_PIN = 6,
    DRAW_REQ_SOU = 7,
    DRAW_REQ_HONOR = 8,
    DRAW_REQ_WHITE = 9,
    DRAW_REQ_GREEN = 10,
    DRAW_REQ_RED = 11,
    DRAW_REQ_TRIPLET = 12,
    DRAW_REQ_SAME_KIND = 13,
    DRAW_REQ_COUNT = 14,
};

// Team counters (team_cnt) that are read by name. The counters are also the
// effect slots of the skills, counted down per turn while in 1..99.
enum team_cnt_index : int {
    TEAM_CNT_NO_WAZA2 = 17,     // second no-skills word
    TEAM_CNT_RIICHI_PICKY = 20, // the computer's riichi is pickier
    TEAM_CNT_CALL_ABILITY = 21, // may call once through its skill
    TEAM_CNT_STOP = 22,         // team stop word
    TEAM_CNT_STOP_COUNT = 23,   // stop counter (odd means stopped)
    TEAM_CNT_DAMAGE_X2 = 27,
    TEAM_CNT_PCT_A = 28,        // percentage words of the skill checks
    TEAM_CNT_PCT_B = 29,
    TEAM_CNT_HALF_NORMAL = 30,
    TEAM_CNT_HALF_YAKUMAN = 31,
    TEAM_CNT_GRD_NORMAL = 33,   // payment guard against non-yakuman wins
    TEAM_CNT_GRD_YAKUMAN = 34,  // payment guard against yakuman wins
    TEAM_CNT_GRD_LOW = 36,      // payment guard against wins below haneman
    TEAM_CNT_FIXED_PAY = 37,
    TEAM_CNT_DRAW_MODE13 = 39,  // forces draw mode 13
};

// Team counters that carry the bans and seals of the seat (seat_seal_set
// copies them into the seat's ban bytes every turn) and the guard words that
// the score transfer asks.
enum team_cnt_seal : int {
    TEAM_CNT_SEAL_CHI = 1,       // call seals: draws left
    TEAM_CNT_SEAL_PON = 2,
    TEAM_CNT_SEAL_KAN = 3,
    TEAM_CNT_SEAL_RON = 4,
    TEAM_CNT_SEAL_TUMO = 5,
    TEAM_CNT_BAN_TENHOU = 6,     // ban words: tenhou, dora, calls, yakuman, riichi, win
    TEAM_CNT_BAN_DORA = 7,
    TEAM_CNT_BAN_NAKI = 9,
    TEAM_CNT_BAN_YAKUMAN = 10,
    TEAM_CNT_BAN_RITI = 11,
    TEAM_CNT_BAN_AGARI = 12,
    TEAM_CNT_BAN_AGARI2 = 13,
    TEAM_CNT_BAN_CALLS_ALL = 25, // every call and ron, where no other ban is set
    TEAM_CNT_BAN_CALLS_ALL2 = 38,
};

// The activation bookkeeping words (act_state) that the referee sets.
enum act_state_index : int {
    WAZA_ACT_ST = 0,      // activation state: 5 or 6 waits for the discard
    WAZA_ACT_ST2 = 1,
    WAZA_DONE_FLAG = 2,
    WAZA_ACT_W = 3,
};

// The five draw-choice words (tumo_sel).
enum tumo_sel_index : int {
    TUMO_SEL_NATURAL = 0,  // keep the natural draw
    TUMO_SEL_COUNT = 1,    // chosen draws
    TUMO_SEL_PENDING = 2,  // a choice is pending
    TUMO_SEL_KINDS = 3,    // kinds offered (the draw mode of the choice)
    TUMO_SEL_MAY = 4,      // the team may choose
};
// The draw mode of a choice offered by the team's pending draw effects.
constexpr int32_t DRAW_SEL_EFFECTS = 35;

// The discard-skill mode: how the discard being made goes with the team's
// recorded skill (the referee reads it with the discard).
enum sute_skill_mode_value : int32_t {
    SUTE_SKILL_NONE = 0,
    SUTE_SKILL_RIICHI = 1,       // riichi declared while a skill is recorded
    SUTE_SKILL_DISCARD = 2,      // discard chosen for a discard-type skill
    SUTE_SKILL_TENPAI_YAKU = 3,  // discard chosen for a tenpai-with-yaku skill
    SUTE_SKILL_GROUP = 5,        // discard chosen for a skill of the -610 or -650 group
};

// Capacity of the stacking list for the next deal.
constexpr int TEAM_STACK_KINDS = 314;

// The team record, 264,396 bytes.
struct mjbtlteam {
    // identity and make-up
    int32_t in_use;         // 1 for a team of the match
    int32_t member_count;   // member slots filled
    int32_t seat_no;
    int32_t active_count;   // members in play
    int32_t opponent_id;    // the opponent character of a computer team
    int32_t name_chr_id;    // character on the name plate
    int32_t rand_flag;      // drawn at random for teams B to D of a four-player match
    int32_t cpu_flag;       // 0 the human player's team, 1 a computer team
    int32_t cpu_tier;       // 1 or 2 for weak opponents, else 0
    int32_t team_no;        // index in the game record; also the left-side flag
    int32_t formation;
    int32_t pks;            // referee state the team is asked about, or 30
    int32_t rsv_48;
    int32_t cpu_level;      // drives the computer's intervals and waits
    int32_t rsv_56;
    int32_t cpu_type;       // 1..4: how readily the computer calls
    int32_t reset_cnt;      // team resets so far
    uint32_t slot_id;       // referee client slot the team registered through
    char name[TEAM_NAME_LEN];  // Shift-JIS, NUL-terminated
    int32_t points;         // score at the start of the match
    int32_t rsv_108[2];
    uint32_t team_id;       // slot id + 3840 during a match
    int32_t team_val[4];
    uint8_t rsv_136[120];
    btl_member member[TEAM_MEMBER_SLOTS];

    // skill activation
    waza_act_rec act;        // written by the seat's skill choice
    int32_t act_saved_flag;  // 1 when act was saved for a counter skill
    waza_act_rec act_saved;
    waza_log_rec log;
    int32_t sum_val[32];     // the members' summed values
    uint8_t rsv_239784[72];

    // luck
    int32_t luck_base[6];    // worked out from the members before every hand
    int32_t jk_cur[6];       // working copies of the luck inputs
    int32_t rsv_239904[2];
    int32_t riichi_bonus[2]; // riichi draw bonuses
    int32_t rsv_239920[2];
    int32_t luck[6];         // deal, shape, riichi, tenpai, ura bonus, spare
    int32_t luck_pct[6];     // 100 after a team reset
    int32_t tend[3];         // pair, triplet and run tendencies
    int32_t hand_zero[3];    // cleared every hand
    int32_t eff_pct[3];      // destruction chance, stacking, riichi (100 = normal)
    int32_t share[3];        // other, triplet and run shares of the shape-fitting draw
    int32_t rsv_240024[22];
    int32_t draw_mode;       // forced draw mode: 0, 100, 102 or 200
    int32_t deal_pattern;    // pattern code of the stacked deal: 0 or 20..45
    int32_t rsv_240120[11];
    int32_t deal_progress;   // also jk_mul, the shape luck's progress factor
    int32_t rsv_240168[2];
    int32_t no_waza;         // no-skills word, cleared every turn

    // skill bookkeeping
    int32_t waza_use[TEAM_WAZA_IDS];      // use count by skill id
    int32_t waza_cpu_int[TEAM_WAZA_IDS];  // computer use interval by skill id
    int32_t waza_seal[TEAM_WAZA_IDS];     // 1..999 seals the skill
    int32_t rsv_252468[11];
    int32_t tnp_log_cnt;
    tnp_log_ent tnp_log[5];
    int32_t rsv_252556[3];
    int32_t tnp_log_prev_cnt;
    tnp_log_ent tnp_log_prev[5];
    int32_t rsv_252612[6];
    int32_t gauge;           // team gauge 0..99
    int32_t gauge_clear;     // empty the gauge at the next hand
    int32_t team_cnt[TEAM_CNT_MAX];

    // skill words placed in this gap (see record_gaps.h)
    int32_t act_state[4];    // waza_act_st, waza_act_st2, waza_done_flag, waza_act_w
    int32_t stack_power;     // stacking strength
    int32_t counter_mark;
    int32_t answer_block;    // blocked-answer mark
    int32_t nullify_draw;    // nullified-draw word
    int32_t trig_flag;       // counter-trigger record: flag, tile, 18 skill values
    int32_t trig_tile;
    int32_t trig_val[18];
    int32_t trig_sute;       // discard-trigger flag
    int32_t skip_word;
    int32_t allstop_word;
    int32_t rsv_253280[4];   // the call-ability and guard words are team counters
    int32_t grd_cnt_add;
    int32_t named_kind;      // skill parameters: the tile kind a skill names
    uint8_t rsv_253304[76];  // exchange and collection words live in xchg
    int32_t drawn_chosen;    // the discard was the drawn tile
    int32_t confusion;       // shuffles the discard choice
    int32_t rsv_253388[11];  // call seals and bans are team counters 1..12
    int32_t wrong_discard;
    int32_t tsumogiri_cnt;   // forced tsumogiri count
    int32_t every2_cnt;      // every-second-draw count
    int32_t opp_choose;      // the opponent chooses the next discard
    int32_t next_tsumogiri;
    int32_t redeal_cnt;
    int32_t dora_hide_mark;
    int32_t destroy_grd;     // destruction-guard counter
    int32_t dora_open_cnt;   // dora revealed by skills
    int32_t bonus_tenpai;
    int32_t bonus_ippatsu;
    int32_t bonus_tsumo;
    int32_t jk_sum[6];
    int32_t jk_add[6];
    int32_t jk_rate[6];
    int32_t jk_bonus[6];
    int32_t jk_base[5];
    int32_t jk_cap[5];
    int32_t jk_src2[6];      // base, bonus and cap of the two further luck words
    int32_t rsv_253640;      // jk_mul is deal_progress
    int32_t jk_extra_on;
    int32_t jk_extra;
    int32_t win_word;
    int32_t card_word;
    int32_t suit_card[4];
    int32_t extra_cnt;       // the extra list taken from the party
    int32_t extra[32];
    int32_t every2_own;      // the team whose skill set the every-second-draw counts
    uint8_t rsv_253812[368];

    // draws and bans
    int32_t draw_req[DRAW_REQ_COUNT];  // tumo_once: one-shot draw requests (team_draw_req)
    int32_t last_tumo;       // last drawn tile of the team
    int32_t rsv_254240[2];
    int32_t stack_cnt;       // stack count of an initial-hand skill: 0 or 6..14
    int32_t rsv_254252[8];
    uint32_t deal_waza_uid;  // unique id of the chosen deal skill
    int32_t rsv_254288[6];
    uint8_t rsv_254312[32];  // darkness and destroyed marks live in the seat record
    int32_t open_cnt;        // revealed tiles of the team's seat
    uint8_t open_hai[16];
    uint8_t rsv_254364[452];
    int32_t rsv_254816[8];
    int32_t tumo_sel[5];     // draw-choice state (tumo_sel_index)
    int32_t rsv_254868[4];
    waza_xchg_rec xchg;      // the exchange record (skills/waza_xchg.h)
    uint8_t rsv_255412[496];
    int32_t cpu_rest;        // the computer's general wait
    int32_t no_win_req;      // no win at the next draw
    int32_t ron_seal;
    int32_t seat_swap;       // team A sits at seat 1 of a two-seat match
    int32_t rsv_255924;
    int32_t rsv_255928;      // set to 1 by a team reset
    int32_t sute_kind_flag;  // forced discard of a kind: flag and kind
    int32_t sute_kind;
    int32_t sute_last_suit;  // forced discard of the suit of the last discard: flag
    int32_t sute_suit_flag;  // forced discard of a suit: flag and suit (hai_suit numbering)
    int32_t sute_suit;
    int32_t sute_cut_val;    // with those three: flat cut of every member's first value
    int32_t sute_cut_pct;    // and the percentage cut of the second values
    int32_t sute_skill_mode; // discard-skill mode (sute_skill_mode_value)
    int32_t forced_discard;
    int32_t rsv_255968[3];
    int32_t no_calls;        // the team's seats may not call
    int32_t rsv_255984[4];
    int32_t eff_pct_hand;    // hand-change percentage (100 = normal)
    int32_t rsv_256004[2];
    int32_t win_cnt;         // wins in the match
    uint8_t stack_cnt_list;  // stacking list for the next deal: count, limit, kinds
    uint8_t stack_limit;
    uint8_t stack_kind[TEAM_STACK_KINDS];
    waza_kekka_rec kekka;
    int32_t hit_code;        // written by the score transfer
    int32_t grd_cnt_on;      // counted payment guard: set flag, uses, limit
    int32_t grd_cnt;
    int32_t grd_cnt_max;
    int32_t win_mark;        // the first draw after riichi was made a winning tile
};
TAV_RECORD(mjbtlteam, 264396);
TAV_OFFSET(mjbtlteam, member_count, 4);
TAV_OFFSET(mjbtlteam, active_count, 12);
TAV_OFFSET(mjbtlteam, cpu_flag, 28);
TAV_OFFSET(mjbtlteam, team_no, 36);
TAV_OFFSET(mjbtlteam, pks, 44);
TAV_OFFSET(mjbtlteam, cpu_level, 52);
TAV_OFFSET(mjbtlteam, cpu_type, 60);
TAV_OFFSET(mjbtlteam, reset_cnt, 64);
TAV_OFFSET(mjbtlteam, slot_id, 68);
TAV_OFFSET(mjbtlteam, name, 72);
TAV_OFFSET(mjbtlteam, points, 104);
TAV_OFFSET(mjbtlteam, team_id, 116);
TAV_OFFSET(mjbtlteam, member, 256);
TAV_OFFSET(mjbtlteam, act, 236736);
TAV_OFFSET(mjbtlteam, act_saved_flag, 237368);
TAV_OFFSET(mjbtlteam, act_saved, 237372);
TAV_OFFSET(mjbtlteam, log, 238004);
TAV_OFFSET(mjbtlteam, luck_base, 239856);
TAV_OFFSET(mjbtlteam, jk_cur, 239880);
TAV_OFFSET(mjbtlteam, riichi_bonus, 239912);
TAV_OFFSET(mjbtlteam, luck, 239928);
TAV_OFFSET(mjbtlteam, luck_pct, 239952);
TAV_OFFSET(mjbtlteam, tend, 239976);
TAV_OFFSET(mjbtlteam, hand_zero, 239988);
TAV_OFFSET(mjbtlteam, eff_pct, 240000);
TAV_OFFSET(mjbtlteam, share, 240012);
TAV_OFFSET(mjbtlteam, draw_mode, 240112);
TAV_OFFSET(mjbtlteam, deal_pattern, 240116);
TAV_OFFSET(mjbtlteam, deal_progress, 240164);
TAV_OFFSET(mjbtlteam, no_waza, 240176);
TAV_OFFSET(mjbtlteam, waza_use, 240180);
TAV_OFFSET(mjbtlteam, waza_cpu_int, 244276);
TAV_OFFSET(mjbtlteam, waza_seal, 248372);
TAV_OFFSET(mjbtlteam, tnp_log_cnt, 252512);
TAV_OFFSET(mjbtlteam, tnp_log, 252516);
TAV_OFFSET(mjbtlteam, tnp_log_prev_cnt, 252568);
TAV_OFFSET(mjbtlteam, tnp_log_prev, 252572);
TAV_OFFSET(mjbtlteam, gauge, 252636);
TAV_OFFSET(mjbtlteam, gauge_clear, 252640);
TAV_OFFSET(mjbtlteam, team_cnt, 252644);
TAV_OFFSET(mjbtlteam, draw_req, 254180);
TAV_OFFSET(mjbtlteam, last_tumo, 254236);
TAV_OFFSET(mjbtlteam, stack_cnt, 254248);
TAV_OFFSET(mjbtlteam, deal_waza_uid, 254284);
TAV_OFFSET(mjbtlteam, tumo_sel, 254848);
TAV_OFFSET(mjbtlteam, cpu_rest, 255908);
TAV_OFFSET(mjbtlteam, no_win_req, 255912);
TAV_OFFSET(mjbtlteam, ron_seal, 255916);
TAV_OFFSET(mjbtlteam, seat_swap, 255920);
TAV_OFFSET(mjbtlteam, forced_discard, 255964);
TAV_OFFSET(mjbtlteam, no_calls, 255980);
TAV_OFFSET(mjbtlteam, eff_pct_hand, 256000);
TAV_OFFSET(mjbtlteam, win_cnt, 256012);
TAV_OFFSET(mjbtlteam, stack_cnt_list, 256016);
TAV_OFFSET(mjbtlteam, stack_limit, 256017);
TAV_OFFSET(mjbtlteam, stack_kind, 256018);
TAV_OFFSET(mjbtlteam, hit_code, 264376);
TAV_OFFSET(mjbtlteam, grd_cnt_on, 264380);
TAV_OFFSET(mjbtlteam, grd_cnt, 264384);
TAV_OFFSET(mjbtlteam, grd_cnt_max, 264388);
TAV_OFFSET(mjbtlteam, win_mark, 264392);
static_assert(offsetof(mjbtlteam, member) + TEAM_HOLDER_SLOT * sizeof(btl_member) == 207176,
              "the team-wide holder at byte 207,176");
static_assert(offsetof(mjbtlteam, act) + offsetof(waza_act_rec, waza) + 4 == 59187 * 4,
              "the activation's member id at word 59187");
static_assert(offsetof(mjbtlteam, luck) + 4 * 4 == 239944, "the team's ura bonus word");
static_assert(offsetof(mjbtlteam, team_cnt) + TEAM_CNT_CALL_ABILITY * 4 == 252728, "call ability");
static_assert(offsetof(mjbtlteam, team_cnt) + TEAM_CNT_STOP_COUNT * 4 == 252736, "stop counter");
static_assert(offsetof(mjbtlteam, team_cnt) + TEAM_CNT_GRD_NORMAL * 4 == 252776, "payment guard");
static_assert(offsetof(mjbtlteam, team_cnt) + TEAM_CNT_GRD_LOW * 4 == 252788, "payment guard");
static_assert(offsetof(mjbtlteam, team_cnt) + TEAM_CNT_DRAW_MODE13 * 4 == 252800, "counter 39");
static_assert(offsetof(mjbtlteam, draw_req) + DRAW_REQ_TURN * 4 == 63549 * 4, "turn word");

// The settings block of the next match, 472 bytes.
struct mj_setting {
    int32_t team_cnt;      // 4 after the default set-up
    int32_t layout;        // 2 four seats, any other value two seats
    int32_t skip;          // 1 skips the referee and endpoint set-up
    int32_t bgm_no;        // index of the music table (below 19)
    int32_t derived;       // square of team B's computer level word
    int32_t clr_20[2];
    int32_t prize_item;    // reward item of the match
    int32_t clr_32[3];
    int32_t clr_44;
    int32_t bond_pt;       // bond points of the match
    int32_t reward_rate;   // percent: 0 none, else hand rewards x rate / 100
    int32_t cpu_only;      // every seat plays by itself
    int32_t flee_refuse;   // 0 fleeing allowed, 1 or 2 refused
    uint8_t rsv_64[256];
    int32_t match_mode;    // 4, 12, 24, 41: seat 1 may not call; 5: seats 0 and 1
    int32_t ember_bonus;
    int32_t qp_bonus;
    int32_t prize2;        // second prize word
    uint8_t rsv_336[136];
};
TAV_RECORD(mj_setting, 472);
TAV_OFFSET(mj_setting, layout, 4);
TAV_OFFSET(mj_setting, skip, 8);
TAV_OFFSET(mj_setting, bgm_no, 12);
TAV_OFFSET(mj_setting, match_mode, 320);

constexpr int MJ_LAYOUT_TWO = 1;
constexpr int MJ_LAYOUT_FOUR = 2;

// The four static team records (A to D) and the settings of the next match.
extern mjbtlteam g_mj_team[TEAM_MAX];
extern mj_setting g_mj_setting;

// Fills a team: name, computer flag and points; member count 0 and in use 1;
// then each non-empty member name, in order, goes into the next member slot
// (empty names leave no gap). Null names count as empty.
void mj_team_default(mjbtlteam& team, int32_t cpu_flag, int32_t points, const char* name,
                     const char* const member_names[4]);
// The default match: settings zeroed with team count 4, four seats, no skip;
// the four static team records zeroed and filled with the test teams A to D.
void mj_default_set();
