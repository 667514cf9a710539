// The sub-selections of the player's skills: the target list (which member
// of a team a skill is aimed at) and the rule list (the rule a
// rule-changing skill imposes), and the commands that change nothing at the
// table. One request at a time, placed by the seat handler and polled once
// a frame until it finishes.
#pragma once

#include <cstdint>

struct btl_member;
struct mjbtlteam;
struct mjgamechr;
struct waza_rec;

// Request kinds besides the commands' own numbers (11, 12, 14, 18, 20).
constexpr int SUB_SEL_RULE = 23;
constexpr int SUB_SEL_TARGET = -1;

struct sub_sel_rec {
    int32_t step;
    int32_t kind;
    int32_t waza_id;
    waza_rec* waza;
    int32_t member_no;
    mjbtlteam* team;
    mjgamechr* actor;
    mjgamechr* target;  // the actor whose team is listed, or null
};
extern sub_sel_rec g_sub_sel;

// What the last choice left for the handler: the target member (null when
// none was chosen) and the rule (0 none).
struct sub_sel_pick_rec {
    btl_member* member;
    mjbtlteam* team;
    int32_t rule;
};
extern sub_sel_pick_rec g_sub_sel_pick;

// The rules the rule list offers, in order.
constexpr int RULE_LIST_CNT = 7;
extern const int32_t rule_list[RULE_LIST_CNT];

void sub_sel_set(mjgamechr* a, int kind);
// A target choice for the skill of member `member_no`: the own team is
// listed, the opponent's for a skill aimed at an opponent (target type 8).
int taisyo_sel_set(mjgamechr* a, int member_no, waza_rec* w, int target_type);
// 0 running, 1 finished (for a target: nothing chosen, the team's
// activation record cleared), -1 a target was chosen.
int sub_sel_ctrl();
void taisyo_win_free();

// The window's rows for tests and scripts: the number of rows open (0 none)
// and a row hovered as the mouse or keys would.
int taisyo_rows();
void taisyo_hover_set(int row);
