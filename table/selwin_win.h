// The player's decision windows: one opener and one poll per decision the
// referee asks of the player's team. A poll is called once a frame until it
// answers nonzero (selwin_result); the seat handler then closes the window
// with selwin_end. A chosen skill is recorded in the team's activation
// record before the poll answers.
#pragma once

#include <cstdint>

struct btl_member;
struct mjbtlteam;
struct mjgamechr;
struct waza_rec;

// Answers of the polls besides the referee states they name.
enum selwin_result : int32_t {
    SELWIN_R_OPEN = 0,
    SELWIN_R_PASS = 1,
    SELWIN_R_CANCEL = 2,     // cancel of the turn window; a skill of an after-deal window
    SELWIN_R_GIVEUP = 20,
    SELWIN_R_DEAL_SKILL = 48,
    SELWIN_R_SKILL_NOW = 146,
    SELWIN_R_RITI = -100,
    SELWIN_R_XCHG = -300,
    SELWIN_R_OPP_SUTE = -400,
    SELWIN_R_SKILL_SUTE = -500,
    SELWIN_R_SKILL_SUTE_DRAWN = -550,
    SELWIN_R_YAKU_SUTE = -600,
    SELWIN_R_MODE5_SUTE = -610,
    SELWIN_R_CHANGE = -620,
    SELWIN_R_STACK = -630,
    SELWIN_R_HAND_PICK = -640,
    SELWIN_R_SELF_PICK = -650,
    SELWIN_R_CALL_SKILL = -1000,
    SELWIN_R_YUUKI_OPEN = -1013,  // "勇気技" chosen
    SELWIN_R_TARGET = -1016,
    SELWIN_R_DEAL_TARGET = -2016,
    SELWIN_R_RULE = -1023,
    SELWIN_R_CARD = -1021,
    SELWIN_R_SETU = -1022,
    SELWIN_R_SKILL_SET = 10000,
};

// What a skill window keeps for the seat handler: the skill that still
// needs a target and its owner.
struct selwin_pick_rec {
    waza_rec* waza;
    btl_member* member;
    int32_t member_no;
};
extern selwin_pick_rec g_selwin_pick;

// Records the skill in the team's activation record without a target, or
// with the team itself as the target.
void sel_waza_set(waza_rec* w, mjbtlteam* team);
void sel_waza_set_self(waza_rec* w, mjbtlteam* team);

// The give-up question ("対戦を終了する" / "まだ続ける"): 1 confirmed, 0
// refused. With no display it takes the default button (refused); tests
// set the scripted answer (-1: none).
int giveup_dlg_open();
extern int g_giveup_script;

// How a turn skill without a target answers: the answer, and how it is
// recorded (0 not, 1 without a target, 2 aimed at the own team).
int32_t turn_waza_answer(int kind, int kouka_type, int* record);
// How a "勇気技" skill without a target answers (record as above).
int32_t yuuki_waza_answer(int kind, int kouka_type, int* record);

void waza_haipai_init(mjgamechr* a);   // deal time (kind 1)
int32_t waza_haipai_ctrl();
void tumo_waza_init(mjgamechr* a);     // own turn (kind 2)
int32_t tumo_waza_ctrl();
void ronsel_init(mjgamechr* a);        // call choice (kind 3)
int32_t ronsel_ctrl();
void nakisel_init(mjgamechr* a);       // call variant (kind 5)
int32_t nakisel_ctrl();
void tyankan_win_init(mjgamechr* a);   // robbing a kan (kind 4)
int32_t tyankan_win_ctrl();
// The skill-only windows: 13 ron guard, 14 call guard, 15 kan guard, 16 and
// 24 after the deal, 18 skill now, 22 tsumo guard, 23 riichi guard; the
// guard answer is what a used skill answers in kinds 14, 15 and 23.
void waza_only_init(mjgamechr* a, int kind, int32_t guard_answer);
int32_t waza_grd_ctrl();
void yuuki_win_init(mjgamechr* a, int mode);  // "勇気技" (kind 20)
int32_t yuuki_win_ctrl();
