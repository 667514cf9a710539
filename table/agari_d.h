// The win at the table: the result window (the winning hand's yaku rolled
// in with the announcer's voices, then the points and the limit name), the
// point transfer with the characters' lines and the gauges, the win
// rewards (QP, embers, the prize item, bond points) with their panel, and
// the bond panel of the party. Owns the result window record.
#pragma once

#include <cstdint>

struct agari_rec;
struct mjbtlteam;
struct mjgamechr;
struct rend_obj;
struct spr_entry;
struct tex_slot;

constexpr int AGARI_ROWS = 32;
constexpr int SUKA_MEMBERS = 7;
constexpr int SUKA_PIPS = 16;
constexpr int AGARI_REWARD_SPR = 48;
constexpr int AGARI_TOTAL_SPR = 24;

// One member of the bond panel.
struct suka_member {
    int32_t x, y;
    int32_t chr_id;
    tex_slot* face_tex;
    spr_entry* face;
    spr_entry* plus;
    spr_entry* digit[3];
    spr_entry* pip[SUKA_PIPS];
    int32_t lv;
    int32_t gain;
};

struct suka_block {
    int32_t built;
    int32_t count;
    suka_member m[SUKA_MEMBERS];
};

struct agari_d_rec {
    tex_slot* win_tex;
    tex_slot* name_tex;
    tex_slot* ten_tex;
    tex_slot* pt_bg_tex;
    tex_slot* pt_kaz_tex;
    rend_obj* item_text;  // "r_res"; owner word: the prize item id
    tex_slot* result_tex;
    tex_slot* mark_tex;
    spr_entry* reward[AGARI_REWARD_SPR];
    spr_entry* item_spr;
    spr_entry* window;
    spr_entry* yaku_name[AGARI_ROWS];
    spr_entry* yaku_digit[AGARI_ROWS][3];
    spr_entry* total[AGARI_TOTAL_SPR];
    int32_t rows_shown;
    int32_t totals_shown;
    int32_t own_bust;
    int32_t opp_bust;
    int32_t opp_won;
    int32_t reward_mode;  // 0 none, 1 a hand won by the local player, 2 the match won too
    int32_t hand_embers;
    int32_t match_embers;
    int32_t hand_qp;
    int32_t match_qp;
    int32_t voice_on;
    int32_t prize_item;
    int32_t prize2;
    int32_t qp_total;
    int32_t ember_total;
    suka_block suka;
};

// The window, null while none is up.
extern agari_d_rec* g_agari_d;
// Set by decide during the yaku roll: the next rows come without waiting.
extern int32_t g_agari_skip;

// The announcer's voice of a yaku (the dora yaku by its han), -1 for none.
int32_t agari_yaku_voice(int32_t yaku_id, int32_t fan);
// The announcer's voice of a limit level, -1 for none (level 0).
int32_t agari_limit_voice(int32_t limit_level);
// The hand's rewards: QP = points / 100; embers = the limit's table value
// (limit level 5 and up) or the han of every yaku, plus the yaku count;
// both times the reward percentage / 100 when it is not 0.
void agari_hand_rewards(const agari_rec& r, int32_t rate, int32_t* qp, int32_t* embers);
// The plate shown over the losing team of a two-seat win (its guards), -1
// for none.
int32_t agari_guard_plate(mjbtlteam& lose, const agari_rec& r);

// Asks for the win panel's pictures ahead (tex_ahead), to be loaded during
// the pause before it opens.
void agari_d_ahead();
void agari_d_init();
void agari_d_draw();
void agari_reward_set();
void agari_reward_draw();
void agari_item_text_cb(rend_obj* o);

// The bond panel: the winner's members other than the hero, at
// (384 + 190 k, 483), with their bond level and the match's bond gain.
void suka_init(mjgamechr* winner);
void suka_draw_on();
void suka_off();

// The match's rewards after a win (the save's currencies, the prize item
// and its reward-table record, bond points); reward mode 0 gives nothing.
void agari_rewards_pay();
