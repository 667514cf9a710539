// The player's seat (see seat_human.h).
#include "match/seat_human.h"

#include <cstdio>
#include <cstring>

#include "app/game_main.h"
#include "app/se.h"
#include "app/sys_mes.h"
#include "mahjong/cpu_naki.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/naki.h"
#include "mahjong/yama.h"
#include "match/chr_find.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/seat_act.h"
#include "match/skill_charge.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/window_proc.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/member_rec.h"
#include "skills/schk.h"
#include "skills/waza_kouka.h"
#include "skills/waza_xchg.h"
#include "mahjong/mati_ten.h"
#include "table/bafu.h"
#include "table/card_win.h"
#include "table/hand_draw.h"
#include "table/machi_hint.h"
#include "table/paisel.h"
#include "table/talk_info.h"
#include "table/haisel.h"
#include "table/selwin.h"
#include "table/serifu.h"
#include "table/selwin_win.h"
#include "table/setu_win.h"
#include "table/table_services.h"
#include "table/taisyo.h"

namespace {

constexpr int SE_OK = 0;
constexpr int SE_ERR = 2;
constexpr int SE_MA_CANCEL = 9;

constexpr int32_t ANSWER_RIICHI = 167;
constexpr int32_t ANSWER_TSUMO = 376;

// Steps of the player's branches (the handlers' own steps are below 10).
enum human_step : int32_t {
    H_HAISEL = 10,       // the hand cursor
    H_WINDOW = 100,      // the handler's window is open
    H_NAKISEL = 150,     // the call-variant window
    H_RIICHI = 200,      // the riichi discard's cursor
    H_YUUKI = 900,       // the "勇気技" list
    H_PROMPT = 20,       // the draw's click prompt
    H_DRAW_WINDOW = 21,  // the draw's command window
    H_RULE = 1130,       // the rule list
    H_TARGET = 1200,     // the target list
    H_PAISEL = 1300,     // a tile-choice window
    H_DEAL_XCHG = 40,    // after the deal: hand tiles to exchange
    H_XCHG = 300,        // the exchange: hand tiles to give
    H_XCHG_PICK = 301,   // the exchange: the tiles to take
    H_OPP_SUTE = 400,    // the tile the opponent is to discard
    H_WAZA_SUTE = 500,   // the discard of a discard-type skill
    H_YAKU_SUTE = 600,   // the discard that keeps a tenpai with a yaku
    H_MODE5_SUTE = 610,  // the discard of a mode-5 skill
    H_CHANGE = 620,      // the hand tile to change
    H_STACK = 630,       // tiles to stack for the next deal
    H_HAND_PICK = 640,   // tiles of the opponent's hand
    H_SETU = 1400,       // the help window
    H_CARD = 1310,       // the card window
    H_OPP_CHOICE = 800,  // the player chooses the opponent's discard
    H_FLEE = 2000,       // a refused flight: "...たちは　にげだした・・・"
    H_FLEE_CAUGHT = 2001,  // and why it failed
};

// How long each notice of a refused flight stays up (timer units).
constexpr int32_t FLEE_NOTICE_TIME = 480;

// How the discard went with the recorded skill (0 none; 1 riichi with a
// skill, 2 a discard-type skill, 3 a tenpai-with-yaku discard, 5 the mode-5
// and self-pick skills).
int32_t g_sute_waza_mode = 0;

// The exchange under way was called by the card window: one tile, and no
// way out without a mark.
bool g_card_xchg = false;
// The player choosing the opponent's discard, and the player team's
// exchange record as it was before the tile-choice window wrote into it.
mjgamechr* g_opp_chooser = nullptr;
waza_xchg_rec g_opp_xchg_keep{};

// Timer units left on the refused flight's notice.
int32_t g_flee_wait = 0;

// The call state a call-variant window confirms.
int32_t g_call_state = 0;
// What the deal-time handler answers once a target or rule is chosen.
int32_t g_deal_answer = 1;

bool four_seats() { return g_mjgamechr_cnt > 2; }

// A first-time hint before a choice: with hints on, hint `no` runs once
// and the handler waits for it (false while it runs); with hints off the
// gate passes at once.
uint64_t g_hint_shown = 0;
int32_t g_hint_running = 0;

bool hint_gate(int no)
{
    const uint64_t bit = uint64_t{1} << (no & 63);
    if (!hint_switch || (g_hint_shown & bit))
        return true;
    if (g_hint_running != no) {
        g_hint_running = no;
        hint_set(no);
    }
    if (hint_ctrl())
        return false;
    g_hint_running = 0;
    g_hint_shown |= bit;
    return true;
}

// The handler goes on at `step` from the next frame; nothing is answered yet.
int32_t step_to(int32_t step)
{
    act_step.step = step;
    return 0;
}

void act_clear(mjgamechr* a)
{
    if (a && a->team)
        std::memset(&a->team->act, 0, sizeof a->team->act);
}

bool cancel_pressed() { return (g_BtnTrigger & BTN_CANCEL) != 0; }

// The sound of a mark refused: a tile that may not go, or one too many.
void mark_answer(int r)
{
    if (r == 1)
        se_sys_play(SE_OK);
    else if (r == 2)
        se_sys_play(SE_ERR);
}

// The line log's record of a sub-selection opened or left, with the
// team's activation word (scripted runs read that a cancel leaves none).
void sub_log(const mjgamechr* a, const char* what)
{
    LogTxtPrintf("sub %u team %d %s active %d\n", g_FramesRun, a->team ? a->team->team_no : -1, what,
                 a->team ? a->team->act.active : 0);
}

// The target list for the skill the window kept; step H_TARGET.
int32_t target_begin(mjgamechr* a)
{
    sub_log(a, "target list");
    waza_rec* w = g_selwin_pick.waza;
    taisyo_sel_set(a, g_selwin_pick.member_no, w, w ? waza_taisyo_type(w) : 0);
    return step_to(H_TARGET);
}

int32_t rule_begin(mjgamechr* a)
{
    sub_sel_set(a, SUB_SEL_RULE);
    return step_to(H_RULE);
}

// One frame of the target list: 0 running, 1 a target chosen (written into
// the activation record), -1 cancelled (the record is cleared).
int target_poll(mjgamechr* a)
{
    if (a->team->act.active && !hint_gate(15))
        return 0;
    const int r = sub_sel_ctrl();
    if (r == 0)
        return 0;
    if (r == -1) {
        cc_waza_taisyo(*a->team, g_sub_sel_pick.team, g_sub_sel_pick.member);
        return 1;
    }
    sub_log(a, "target cancelled");
    return -1;
}

// One frame of the rule list: 0 running, 1 a rule chosen, -1 none (the
// activation record is cleared).
int rule_poll(mjgamechr* a)
{
    if (sub_sel_ctrl() == 0)
        return 0;
    if (g_sub_sel_pick.rule != 0)
        return 1;
    act_clear(a);
    return -1;
}

// The help window ("説明"): polled in step H_SETU; true once it is closed
// (and freed).
// The target or rule list of the step under way.
int choice_poll(mjgamechr* a) { return act_step.step == H_TARGET ? target_poll(a) : rule_poll(a); }

// The "勇気技" list closed with `r`: true when the player came back without
// a skill to use (one left half-set is cleared), false when `r` is the
// handler's answer.
bool yuuki_back(mjgamechr* a, int32_t r)
{
    if (r >= 3)
        return false;
    if (r < 0)
        act_clear(a);
    return true;
}

int32_t setu_begin()
{
    setu_win_init(1);
    return step_to(H_SETU);
}

bool setu_poll()
{
    setu_win_ctrl();
    if (!setu_win_closed())
        return false;
    setu_win_free();
    return true;
}

// One frame of a window whose cancel passes (1) and whose answers of 3 and
// more go out as the pending answer.
int32_t window_answer(int32_t (*poll)())
{
    if (cancel_pressed()) {
        se_sys_play(SE_MA_CANCEL);
        selwin_end();
        return 1;
    }
    const int32_t r = poll();
    if (r == 0)
        return 0;
    selwin_end();
    if (r < 3)
        return 1;
    pend(r);
    return 0;
}

// Whether the current window holds an item the player may choose.
bool window_has_choice()
{
    const selwin* w = g_selwin;
    if (!w)
        return false;
    for (int i = 0; i < w->cnt; ++i)
        if (w->item[i].state == SELWIN_ST_OK)
            return true;
    return false;
}

void tsumo_say(mjgamechr* a)
{
    if (!a->sw.tsumo_said) {
        a->sw.tsumo_said = 1;
        chr_team_bind();
    }
}

// --- The discard ----------------------------------------------------------

// Whether the turn window opens before the hand cursor: something besides
// the discard is open.
bool turn_window_wanted(mjgamechr* a)
{
    seat_rec* s = a->seat;
    if (tumochk(s) && !naki_off_chk(a))
        return true;
    if (ritichk(s))
        return true;
    return kanchk(s) && s->kouho_cnt > 0;
}

// The hand cursor's idle timer (timer units): any key, button or mouse
// movement restarts it; after 30 seconds the other side hurries the player
// with a line (the handler waits for it, then the cursor goes on).
constexpr int32_t IDLE_LIMIT = 28800;
constexpr uint32_t IDLE_KEYS = 0x31e00 | 0xf;
int32_t g_idle_mouse_x = -1, g_idle_mouse_y = -1;

bool idle_step(mjgamechr* a)
{
    const bool moved = g_MouseX != g_idle_mouse_x || g_MouseY != g_idle_mouse_y;
    g_idle_mouse_x = g_MouseX;
    g_idle_mouse_y = g_MouseY;
    if (moved || ((g_BtnTrigger | g_BtnRepeat | g_BtnHold) & IDLE_KEYS)) {
        a->sw.idle = 0;
        return false;
    }
    a->sw.idle += logic_tick();
    if (a->sw.idle < IDLE_LIMIT)
        return false;
    a->sw.idle = 0;
    act_step.timeout = 1;
    if (four_seats()) {
        if (mjgamechr* o = mjgamechr_rand_other(a->team))
            serifu_set_B(o, -1);
    } else if (mjgamechr* o = mjgamechr_other_get(a->team)) {
        serifu_set_B_rand(o, 1);
    }
    serifu_ctrl_step(1);
    return true;
}

// The hand cursor's choice this frame: the slot (the wait hint closes), or
// -1 while the player has not chosen.
int32_t cursor_pick(mjgamechr* a)
{
    const int32_t slot = haisel_ctrl(a);
    if (slot >= 0)
        machi_hint_hide();
    return slot;
}

// The line log's record of the hand the cursor opens on: the tile kind of
// each slot (0 empty) and the cursor's slot, so scripted runs can be read
// and planned from the log.
void hand_log(const mjgamechr* a)
{
    char line[160];
    int n = std::snprintf(line, sizeof line, "hand %u team %d cursor %d:", g_FramesRun,
                          a->team ? a->team->team_no : -1, a->sute_sel);
    for (int i = 0; i < 14 && n > 0 && n < int(sizeof line) - 4; ++i)
        n += std::snprintf(line + n, sizeof line - size_t(n), " %d", hai_kind_of(a->seat->hai[i]));
    LogTxtPrintf("%s\n", line);
}

// The same for a command window: its kind and each command's number and
// state ("window 2: 4=1 3=0 ...").
void window_log()
{
    const selwin* w = g_selwin;
    if (!w)
        return;
    char line[200];
    int n = std::snprintf(line, sizeof line, "window %u kind %d:", g_FramesRun, w->kind);
    for (int i = 0; i < w->cnt && n > 0 && n < int(sizeof line) - 12; ++i)
        if (w->item[i].cls == SELWIN_COM)
            n += std::snprintf(line + n, sizeof line - size_t(n), " %d=%d", w->item[i].id, w->item[i].state);
    LogTxtPrintf("%s\n", line);
}

int32_t open_haisel(mjgamechr* a, int riichi)
{
    act_step.step = riichi ? H_RIICHI : H_HAISEL;
    // the riichi is asked for while its discard is chosen: the auto-discard
    // toggle shows beside the hand
    if (riichi)
        a->seat->riti_req = 1;
    if (haisel_open(a, riichi)) {
        hand_log(a);
        auto_tumo_draw(a);
        return 0;
    }
    if (riichi) {
        a->seat->riti_req = 0;
        return open_haisel(a, 0);
    }
    // no slot may go: the computer's choice
    a->sute_sel = cpu_sute(a);
    act_step.step = -1;
    return 0;
}

int32_t open_turn_window(mjgamechr* a)
{
    hand_draw_all();
    tumo_waza_init(a);
    window_log();
    return step_to(H_WINDOW);
}

// The player's discard written from the chosen slot; the tile is gone, so
// no slot stays raised.
void sute_write_lowered(mjgamechr* a)
{
    sute_write(a);
    a->sute_sel = -1;
    hand_draw(a);
}

int32_t discard_slot(mjgamechr* a, int slot)
{
    haisel_end();
    a->sute_sel = slot;
    sute_write_lowered(a);
    return 1;
}

// --- The discard's sub-selections --------------------------------------------

// The recorded skill's count parameter (the most tiles it handles).
int waza_param(mjgamechr* a)
{
    waza_rec& w = a->team->act.waza;
    waza_count_set(a->seat, a->team, &w);
    return w.lv_param[5];
}

// Ends a sub-selection the player left: nothing of the skill stays.
int32_t sub_cancel(mjgamechr* a)
{
    se_sys_play(SE_MA_CANCEL);
    haisel_end();
    paisel_end();
    talk_info_draw_off();
    machi_hint_hide();
    act_clear(a);
    sub_log(a, "cancelled");
    return open_turn_window(a);
}

int32_t sub_done(int32_t answer)
{
    haisel_end();
    paisel_end();
    talk_info_draw_off();
    machi_hint_hide();
    return answer;
}

// The hand cursor of a sub-selection; a hand with no slot to offer ends it.
int32_t hand_begin(mjgamechr* a, int32_t step, int mode, const char* text, int suit = -1)
{
    if (!haisel_open_mode(a, mode, suit)) {
        haisel_end();
        act_clear(a);
        return open_turn_window(a);
    }
    if (text)
        talk_info_draw_on(text, 1);
    return step_to(step);
}

// A tile-choice window of a sub-selection.
int32_t pick_begin(mjgamechr* a, int32_t step, int need, int kind)
{
    if (need <= 0 || !paisel_init(a, &a->team->act.waza, need, kind, 0)) {
        se_sys_play(SE_ERR);
        haisel_end();
        act_clear(a);
        return open_turn_window(a);
    }
    return step_to(step);
}

int32_t xchg_begin(mjgamechr* a)
{
    const int most = waza_param(a);
    waza_xchg_clear(a->team->xchg);
    a->team->xchg.limit = most;
    const int32_t r = hand_begin(a, H_XCHG, HAISEL_MARKS, nullptr);
    if (act_step.step == H_XCHG)
        talk_info_sute_max(most);
    return r;
}

// Slots the stacking list still takes: the skill's limit less what is stacked.
int stack_room(mjgamechr* a, int* limit)
{
    *limit = waza_param(a);
    return *limit - a->team->stack_cnt_list;
}

// The drawn tile goes with the skill's discard mode.
int32_t discard_drawn(mjgamechr* a, int mode)
{
    g_sute_waza_mode = mode;
    return discard_slot(a, hand_last_slot(a));
}

// The card window; the cursor closes first.
int32_t card_begin(mjgamechr* a)
{
    haisel_end();
    machi_hint_hide();
    card_win_init(a);
    if (!card_win_is_open())
        return open_haisel(a, 0);
    return step_to(H_CARD);
}

// The exchange a special move of the card window leads to: one hand tile
// for one of the own river.
int32_t card_xchg_begin(mjgamechr* a)
{
    waza_xchg_clear(a->team->xchg);
    a->team->xchg.limit = 1;
    g_card_xchg = true;
    const int32_t r = hand_begin(a, H_XCHG, HAISEL_MARKS, nullptr);
    if (act_step.step == H_XCHG)
        talk_info_sute_max(1);
    return r;
}

// The card button: lit under the hand cursor while the team holds a card.
bool card_button_pressed(mjgamechr* a)
{
    return !four_seats() && (g_BtnTrigger & BTN_DECIDE) && g_bafu.auto_hover && a->team->tnp_log_cnt > 0;
}

// What the turn window's answer leads to.
int32_t turn_result(mjgamechr* a, int32_t r)
{
    seat_rec* s = a->seat;
    switch (r) {
    case ANSWER_TSUMO:
        tsumo_say(a);
        return ANSWER_TSUMO;
    case 192: case 222:
        g_call_state = r;
        nakisel_init(a);
        window_log();
        return step_to(H_NAKISEL);
    case SELWIN_R_SKILL_NOW:
        return SELWIN_R_SKILL_NOW;
    case SELWIN_R_RITI:
        return open_haisel(a, 1);
    case SELWIN_R_YUUKI_OPEN:
        yuuki_win_init(a, 2);
        return step_to(H_YUUKI);
    case SELWIN_R_TARGET:
        return target_begin(a);
    case SELWIN_R_RULE:
        return rule_begin(a);
    case SELWIN_R_XCHG:
        return xchg_begin(a);
    case SELWIN_R_OPP_SUTE: {
        const int32_t res = pick_begin(a, H_OPP_SUTE, 1, SELWIN_K_KINDS);
        if (act_step.step == H_OPP_SUTE)
            talk_info_draw_on("相手に捨てさせる牌を選んでください。相手が持っていれば捨ててくれます。", 1);
        return res;
    }
    case SELWIN_R_SKILL_SUTE: {
        const int t = a->team->act.waza.kouka_type;
        return hand_begin(a, H_WAZA_SUTE, HAISEL_PLAIN, "捨牌を選んでください。",
                          t == 139 || t == 142 ? SUIT_MAN : -1);
    }
    case SELWIN_R_SKILL_SUTE_DRAWN:
        return discard_drawn(a, 2);
    case SELWIN_R_SELF_PICK:
        return discard_drawn(a, 5);
    case SELWIN_R_YAKU_SUTE:
        return hand_begin(a, H_YAKU_SUTE, HAISEL_PLAIN, "捨牌を選んでください。");
    case SELWIN_R_MODE5_SUTE:
        return hand_begin(a, H_MODE5_SUTE, HAISEL_PLAIN, "捨牌を選んでください。");
    case SELWIN_R_CHANGE: {
        waza_xchg_clear(a->team->xchg);
        a->team->xchg.limit = waza_param(a);
        const int32_t res = hand_begin(a, H_CHANGE, HAISEL_CHANGE, nullptr);
        if (act_step.step == H_CHANGE)
            talk_info_henkou_sel(a->team->xchg.limit);
        return res;
    }
    case SELWIN_R_STACK: case SELWIN_R_HAND_PICK: {
        int limit = 0;
        const int room = stack_room(a, &limit);
        const bool stack = r == SELWIN_R_STACK;
        const int32_t res = pick_begin(a, stack ? H_STACK : H_HAND_PICK, room, stack ? SELWIN_K_OWN_RIVER : SELWIN_K_HAND);
        if (act_step.step == H_STACK)
            talk_info_tumi_sel(room);
        else if (act_step.step == H_HAND_PICK)
            talk_info_hai_sel(room);
        return res;
    }
    case SELWIN_R_SETU:
        return setu_begin();
    case SELWIN_R_CARD:
        return card_begin(a);
    case -1011: case -1012: case -1014: case -1018:
        // these commands change nothing at the table
        return open_turn_window(a);
    default:
        break;
    }
    if (r < 0) {
        // an answer no selection follows: nothing half-set reaches the referee
        act_clear(a);
        (void)s;
        return open_turn_window(a);
    }
    return open_haisel(a, 0);
}

}  // namespace

bool seat_is_player(const mjgamechr* a)
{
    if (!a || !a->team || !a->seat)
        return false;
    return a->team->cpu_flag == 0 && !g_mj.set.cpu_only;
}

bool seat_is_human(const mjgamechr* a) { return seat_is_player(a) && !a->sw.auto_play; }

int32_t seat_human_sute(mjgamechr* a, int32_t open, int32_t riichi)
{
    // The frame that opens the cursor reads no input: the decide that chose
    // a command never chooses a tile too.
    if (open)
        return haisel_open(a, riichi) ? -1 : -2;
    return haisel_ctrl(a);
}

int32_t sute_human_start(mjgamechr* a)
{
    selwin_end();
    taisyo_win_free();
    a->sute_sel = -1;
    g_sute_waza_mode = 0;
    g_card_xchg = false;
    haisel_end();
    setu_win_free();
    card_win_close();
    seat_rec* s = a->seat;
    if (s->riti && a->sw.auto_draw) {
        if ((tumochk(s) && !naki_off_chk(a)) || kanchk(s))
            return open_turn_window(a);
        return discard_slot(a, hand_last_slot(a));
    }
    if (turn_window_wanted(a))
        return open_turn_window(a);
    return open_haisel(a, 0);
}

int32_t sute_human_step(mjgamechr* a)
{
    switch (act_step.step) {
    case H_HAISEL: {
        // the card button lights while the cursor is up
        g_bafu.auto_armed = 1;
        if (a->team->tnp_log_cnt >= 1 && !hint_gate(16))
            return 0;
        if (idle_step(a))
            return 0;
        if (card_button_pressed(a))
            return card_begin(a);
        if (cancel_pressed()) {
            se_sys_play(SE_MA_CANCEL);
            return open_turn_window(a);
        }
        const int32_t slot = cursor_pick(a);
        if (slot < 0)
            return 0;
        return discard_slot(a, slot);
    }
    case H_RIICHI: {
        if (cancel_pressed()) {
            se_sys_play(SE_MA_CANCEL);
            g_haisel_riichi = 0;
            a->seat->riti_req = 0;
            auto_tumo_draw(a);
            act_clear(a);
            return open_turn_window(a);
        }
        const int32_t slot = cursor_pick(a);
        if (slot < 0)
            return 0;
        // the cursor closes: the candidates' arrows go with it
        haisel_end();
        a->sute_sel = slot;
        sute_write(a);
        // the shuffle word may move the discard: off a ready hand there is
        // no riichi, and the tile goes as a plain discard
        const bool ready = a->sute_sel >= 0 && a->sute_sel < 14 && a->seat->sute_ok[a->sute_sel];
        a->sute_sel = -1;
        hand_draw(a);
        if (!ready) {
            a->seat->riti_req = 0;
            act_clear(a);
            auto_tumo_draw(a);
            return 1;
        }
        a->seat->riti_req = 1;
        if (a->team->act.active)
            g_sute_waza_mode = 1;
        // the riichi auto-discard takes the toggle's setting
        a->sw.auto_draw = a->sw.auto_toggle;
        auto_tumo_draw(a);
        return ANSWER_RIICHI;
    }
    case H_WINDOW: {
        if (ritichk(a->seat) && !hint_gate(13))
            return 0;
        const int32_t r = tumo_waza_ctrl();
        if (r == 0)
            return 0;
        selwin_end();
        if (a->sw.auto_play) {
            return step_to(0);
        }
        return turn_result(a, r);
    }
    case H_NAKISEL: {
        const int32_t r = nakisel_ctrl();
        if (r == 0)
            return 0;
        selwin_end();
        if (r < 0)
            return open_turn_window(a);
        return a->seat->naki_take.type == NAKI_KAKAN ? 222 : 192;
    }
    case H_TARGET: {
        const int r = target_poll(a);
        if (r == 0)
            return 0;
        if (r < 0)
            return open_turn_window(a);
        const waza_rec& w = a->team->act.waza;
        if (w.kind == 18)
            return open_haisel(a, 1);
        if (w.kind == 12 || w.kind == 13)
            return xchg_begin(a);
        if (w.kind == 16)
            return hand_begin(a, H_YAKU_SUTE, HAISEL_PLAIN, "捨牌を選んでください。");
        const int t = w.kouka_type;
        if (w.kind == 5 && t == 51)
            return discard_drawn(a, 2);
        if (w.kind == 5 && (t == 50 || t == 52 || t == 139 || t == 141 || t == 142))
            return turn_result(a, SELWIN_R_SKILL_SUTE);
        return SELWIN_R_SKILL_NOW;
    }
    case H_RULE: {
        const int r = rule_poll(a);
        if (r == 0)
            return 0;
        return r > 0 ? SELWIN_R_SKILL_NOW : open_turn_window(a);
    }
    case H_YUUKI: {
        const int32_t r = hint_gate(18) ? yuuki_win_ctrl() : 0;
        if (r == 0)
            return 0;
        selwin_end();
        if (r == SELWIN_R_TARGET)
            return target_begin(a);
        if (r == SELWIN_R_RITI)
            return open_haisel(a, 1);
        if (r == 1 || r == 2)
            return open_turn_window(a);
        if (r == SELWIN_R_XCHG || r == SELWIN_R_OPP_SUTE || r == SELWIN_R_SKILL_SUTE ||
            r == SELWIN_R_YAKU_SUTE || r == SELWIN_R_SKILL_SUTE_DRAWN)
            return turn_result(a, r);
        if (r < 0) {
            act_clear(a);
            return open_turn_window(a);
        }
        return r;
    }
    case H_SETU:
        // back to the hand cursor once the help is closed
        return setu_poll() ? open_haisel(a, 0) : 0;
    case H_CARD: {
        const int32_t r = card_win_ctrl();
        if (r == CARD_WIN_RUNNING)
            return 0;
        card_win_close();
        chr_para_draw_all();
        if (r == CARD_WIN_XCHG)
            return card_xchg_begin(a);
        if (r >= 3)
            return r;
        return open_haisel(a, 0);
    }
    case H_XCHG: {
        if (cancel_pressed()) {
            uint8_t marked[16];
            const int n = haisel_marked(a, marked);
            if (n == 0 && g_card_xchg)
                return 0;  // the card's exchange takes a tile
            if (n == 0)
                return sub_cancel(a);
            se_sys_play(SE_OK);
            machi_hint_hide();
            const int kind = !g_card_xchg && a->team->act.waza.kind == 13 ? SELWIN_K_DORA : SELWIN_K_RIVER;
            return pick_begin(a, H_XCHG_PICK, n, kind);
        }
        const int32_t slot = haisel_ctrl(a);
        if (slot >= 0)
            mark_answer(haisel_mark_toggle(a, slot, a->team->xchg.limit));
        return 0;
    }
    case H_XCHG_PICK: {
        const int r = paisel_ctrl();
        if (r == 0)
            return 0;
        if (r < 0)
            return sub_cancel(a);
        // the taken tiles are in the take list; the given ones pair with them
        uint8_t marked[16];
        const int n = haisel_marked(a, marked);
        waza_xchg_rec& x = a->team->xchg;
        for (int i = 0; i < n; ++i)
            x.own[i] = marked[i];
        x.pairs = n;
        return sub_done(SELWIN_R_SKILL_NOW);
    }
    case H_OPP_SUTE: case H_STACK: case H_HAND_PICK: {
        const int r = paisel_ctrl();
        if (r == 0)
            return 0;
        if (r < 0)
            return sub_cancel(a);
        mjbtlteam& t = *a->team;
        if (act_step.step == H_STACK) {
            for (int i = 0; i < r && i < WAZA_XCHG_MAX && t.stack_cnt_list < TEAM_STACK_KINDS; ++i)
                t.stack_kind[t.stack_cnt_list++] = t.xchg.take[i];
            t.stack_limit = static_cast<uint8_t>(waza_param(a));
        } else if (act_step.step == H_HAND_PICK) {
            t.xchg.pairs = r;
        }
        return sub_done(SELWIN_R_SKILL_NOW);
    }
    case H_WAZA_SUTE: case H_YAKU_SUTE: case H_MODE5_SUTE: case H_CHANGE: {
        if ((act_step.step == H_WAZA_SUTE || act_step.step == H_MODE5_SUTE) && !hint_gate(14))
            return 0;
        if (cancel_pressed())
            return sub_cancel(a);
        const int32_t slot = haisel_ctrl(a);
        if (slot < 0)
            return 0;
        const int32_t step = act_step.step;
        haisel_end();
        talk_info_draw_off();
        machi_hint_hide();
        if (step == H_CHANGE) {
            waza_xchg_push(a->team->xchg, a->seat->hai[slot], 0);
            return SELWIN_R_SKILL_NOW;
        }
        if (step == H_YAKU_SUTE) {
            if (!a->seat->riti && tenpai_yaku_slot(a->seat, slot)) {
                g_sute_waza_mode = 3;
            } else {
                // no yaku with this discard: the skill is dropped
                act_clear(a);
            }
        } else {
            g_sute_waza_mode = step == H_WAZA_SUTE ? 2 : 5;
        }
        return discard_slot(a, slot);
    }
    case H_OPP_CHOICE: {
        const int r = paisel_ctrl();
        if (r == 0)
            return 0;
        mjgamechr* o = g_opp_chooser;
        const int32_t pick = o && o->team ? o->team->xchg.pick : 0;
        if (o && o->team)
            o->team->xchg = g_opp_xchg_keep;
        g_opp_chooser = nullptr;
        paisel_end();
        // the last slot holding the chosen kind, else the drawn tile
        const int last = hand_last_slot(a);
        int slot = last;
        if (r > 0)
            for (int i = last; i >= 0; --i)
                if (a->seat->hai[i] && hai_kind_of(a->seat->hai[i]) == hai_kind_of(static_cast<hai_code>(pick))) {
                    slot = i;
                    break;
                }
        return discard_slot(a, slot);
    }
    default:
        return 0;
    }
}

int32_t sute_opp_choice_start(mjgamechr* a, mjgamechr* chooser)
{
    g_opp_chooser = chooser;
    g_opp_xchg_keep = chooser->team->xchg;
    if (!paisel_init(chooser, nullptr, 1, SELWIN_K_OPP, 0)) {
        g_opp_chooser = nullptr;
        return discard_slot(a, hand_last_slot(a));
    }
    return step_to(H_OPP_CHOICE);
}

// --- Deal time --------------------------------------------------------------

namespace {

int32_t deal_window(mjgamechr* a)
{
    waza_haipai_init(a);
    window_log();
    hand_log(a);
    return step_to(H_WINDOW);
}

// The flight the match refuses: the team is said to run, loses its skills
// for the hand, and is caught (setting 1) or told the great demon lord lets
// no one go (2). Each notice stays up FLEE_NOTICE_TIME timer units; the
// hand is dealt after the second.
int32_t flee_refused(mjgamechr* a)
{
    char text[SYS_MES_LINE_BYTES];
    std::snprintf(text, sizeof text, "%.*sたちは　にげだした・・・", int(sizeof a->team->name),
                  a->team->name);
    sys_mes_show(text);
    ++a->team->no_waza;
    g_flee_wait = FLEE_NOTICE_TIME;
    return step_to(H_FLEE);
}

// One frame of a refused flight's notice: true once its time is up.
bool flee_notice_over()
{
    g_flee_wait -= logic_tick();
    return g_flee_wait <= 0;
}

}  // namespace

int32_t haipai_sel_human(mjgamechr* a)
{
    switch (act_step.step) {
    case 0:
        if (g_mj_seat_swap)
            return 1;
        a->sw.auto_play = 0;
        return deal_window(a);
    case H_WINDOW: {
        const int32_t r = waza_haipai_ctrl();
        if (r == 0)
            return 0;
        selwin_end();
        if (a->sw.auto_play)
            return 1;
        switch (r) {
        case SELWIN_R_DEAL_SKILL: return SELWIN_R_DEAL_SKILL;
        case 1: return 1;
        case SELWIN_R_GIVEUP:
            if (g_mj.set.flee_refuse == 0) {
                g_mj.flee_flag = MJ_FLEE_REQUESTED;
                return 1;
            }
            return flee_refused(a);
        case SELWIN_R_YUUKI_OPEN:
            yuuki_win_init(a, 1);
            return step_to(H_YUUKI);
        case SELWIN_R_SETU:
            return setu_begin();
        default:
            break;
        }
        if (r == SELWIN_R_TARGET || r == SELWIN_R_DEAL_TARGET) {
            g_deal_answer = r == SELWIN_R_DEAL_TARGET ? SELWIN_R_DEAL_SKILL : 1;
            return target_begin(a);
        }
        if (r == SELWIN_R_RULE) {
            g_deal_answer = SELWIN_R_DEAL_SKILL;
            return rule_begin(a);
        }
        waza_haipai_init(a);
        return 0;
    }
    case H_SETU:
        return setu_poll() ? deal_window(a) : 0;
    case H_FLEE:
        if (!flee_notice_over())
            return 0;
        sys_mes_hide();
        sys_mes_show(g_mj.set.flee_refuse == 2 ? "大魔王からはにげられない！！" : "しかし、まわりこまれてしまった！！");
        g_flee_wait = FLEE_NOTICE_TIME;
        return step_to(H_FLEE_CAUGHT);
    case H_FLEE_CAUGHT:
        if (!flee_notice_over())
            return 0;
        sys_mes_hide();
        return 1;
    case H_TARGET: case H_RULE: {
        const int r = choice_poll(a);
        if (r == 0)
            return 0;
        if (r > 0)
            return g_deal_answer;
        return deal_window(a);
    }
    case H_YUUKI: {
        const int32_t r = hint_gate(18) ? yuuki_win_ctrl() : 0;
        if (r == 0)
            return 0;
        selwin_end();
        if (r == SELWIN_R_TARGET) {
            g_deal_answer = 1;
            return target_begin(a);
        }
        return yuuki_back(a, r) ? deal_window(a) : 1;
    }
    default:
        return 0;
    }
}

// --- Guards and after the deal ---------------------------------------------

namespace {

// Opens a skill-only window; false when no skill in it may be used now (the
// window is closed again).
bool open_waza_only(mjgamechr* a, int kind, int32_t set)
{
    waza_only_init(a, kind, set);
    if (window_has_choice())
        return true;
    selwin_end();
    return false;
}

}  // namespace

int32_t guard_human(mjgamechr* a, int kind, int32_t set)
{
    int32_t due = 0;
    if (pending_due(due))
        return due;
    switch (act_step.step) {
    case 0:
        if (four_seats() || !open_waza_only(a, kind, set))
            return 1;
        return step_to(H_WINDOW);
    case H_WINDOW:
        return window_answer(waza_grd_ctrl);
    default:
        return 0;
    }
}

namespace {

// After the deal at state 72: the hand tiles the recorded skill exchanges
// (the drawn tile's slot is not offered). A kind-27 skill needs none.
int32_t deal_xchg_begin(mjgamechr* a)
{
    waza_rec& w = a->team->act.waza;
    if (w.kind == 27)
        return SELWIN_R_SKILL_SET;
    waza_sub_param_set(w, 86);
    waza_xchg_clear(a->team->xchg);
    a->team->xchg.limit = w.lv_param[5];
    haisel_open_mode(a, HAISEL_NO_DRAWN);
    talk_info_sute_max2(a->team->xchg.limit);
    return step_to(H_DEAL_XCHG);
}

int32_t deal_xchg_step(mjgamechr* a)
{
    if (cancel_pressed()) {
        uint8_t marked[16];
        const int n = haisel_marked(a, marked);
        haisel_end();
        talk_info_draw_off();
        machi_hint_hide();
        if (n == 0) {
            se_sys_play(SE_MA_CANCEL);
            act_clear(a);
            return 1;
        }
        for (int i = 0; i < n; ++i)
            waza_xchg_push(a->team->xchg, marked[i], 0);
        se_sys_play(SE_OK);
        return SELWIN_R_SKILL_SET;
    }
    const int32_t slot = haisel_ctrl(a);
    if (slot >= 0)
        mark_answer(haisel_mark_toggle(a, slot, a->team->xchg.limit));
    return 0;
}

}  // namespace

int32_t after_deal_human(mjgamechr* a, int kind)
{
    const bool xchg = kind == SELWIN_K_KUBARI;
    switch (act_step.step) {
    case 0:
        if (xchg && a->team->act.active)
            return deal_xchg_begin(a);
        if (four_seats() || !open_waza_only(a, kind, 0))
            return 1;
        return step_to(H_WINDOW);
    case H_WINDOW: {
        if (xchg && !hint_gate(26))
            return 0;
        const int32_t r = waza_grd_ctrl();
        if (r == 0)
            return 0;
        selwin_end();
        // a skill used here is the state's skill answer
        if (!a->team->act.active)
            return 1;
        return xchg ? deal_xchg_begin(a) : SELWIN_R_SKILL_SET;
    }
    case H_DEAL_XCHG:
        return deal_xchg_step(a);
    default:
        return 0;
    }
}

// --- Calls ------------------------------------------------------------------

namespace {

bool call_wanted(mjgamechr* a)
{
    seat_rec* s = a->seat;
    if (four_seats())
        return true;
    bool any = false;
    if (!a->team->skip_word && ronchk(s))
        any = true;
    if (tiichk(s))
        any = true;
    if (ponchk(s))
        any = true;
    if (minkanchk(s))
        any = true;
    return any;
}

int32_t open_ronsel(mjgamechr* a, int32_t step)
{
    ronsel_init(a);
    window_log();
    return step_to(step);
}

}  // namespace

int32_t naki_sel_human(mjgamechr* a)
{
    int32_t due = 0;
    if (pending_due(due))
        return due;
    const bool ron_stage = a->pks_view == 260;
    switch (act_step.step) {
    case 0:
        if (!four_seats() && naki_waza_chk(a->seat, a->team)) {
            if (const int32_t c = cpu_naki(a, ron_stage ? 1 : 0)) {
                pend(c);
                return 0;
            }
        }
        if (!call_wanted(a))
            return 1;
        return open_ronsel(a, H_WINDOW);
    case H_WINDOW: {
        if (cancel_pressed()) {
            se_sys_play(SE_MA_CANCEL);
            selwin_end();
            if (!ron_stage)
                return 1;
            pend(262);
            return 0;
        }
        const int32_t r = ronsel_ctrl();
        if (r == 0)
            return 0;
        selwin_end();
        if (r == 271 || r == 297 || r == 323) {
            g_call_state = r;
            nakisel_init(a);
            window_log();
            return step_to(H_NAKISEL);
        }
        if (r == SELWIN_R_YUUKI_OPEN) {
            yuuki_win_init(a, 3);
            return step_to(H_YUUKI);
        }
        if (r == SELWIN_R_TARGET)
            return target_begin(a);
        if (r == SELWIN_R_RULE)
            return rule_begin(a);
        if (r == SELWIN_R_SETU)
            return setu_begin();
        if (r <= -1011 && r >= -1021)
            return open_ronsel(a, H_WINDOW);
        if (r >= 3) {
            pend(r);
            return 0;
        }
        return 1;
    }
    case H_NAKISEL: {
        const int32_t r = nakisel_ctrl();
        if (r == 0)
            return 0;
        selwin_end();
        if (r < 0)
            return open_ronsel(a, H_WINDOW);
        pend(g_call_state);
        return 0;
    }
    case H_SETU:
        return setu_poll() ? open_ronsel(a, H_WINDOW) : 0;
    case H_TARGET: case H_RULE: {
        const int r = choice_poll(a);
        if (r == 0)
            return 0;
        return r > 0 ? 1 : open_ronsel(a, H_WINDOW);
    }
    case H_YUUKI: {
        const int32_t r = hint_gate(18) ? yuuki_win_ctrl() : 0;
        if (r == 0)
            return 0;
        selwin_end();
        if (r == SELWIN_R_TARGET)
            return target_begin(a);
        return yuuki_back(a, r) ? open_ronsel(a, H_WINDOW) : 1;
    }
    default:
        return 0;
    }
}

int32_t tyankan_sel_human(mjgamechr* a)
{
    int32_t due = 0;
    if (pending_due(due))
        return due;
    switch (act_step.step) {
    case 0:
        if (!four_seats() && (a->team->skip_word || !tyankanchk(a->seat)))
            return 1;
        tyankan_win_init(a);
        return step_to(H_WINDOW);
    case H_WINDOW:
        return window_answer(tyankan_win_ctrl);
    default:
        return 0;
    }
}

// --- The draw ---------------------------------------------------------------

namespace {

// The draw goes ahead: the seat's charge, the prompt off.
int32_t draw_done(mjgamechr* a)
{
    tumo_charge(a);
    push_draw_off(a);
    return 1;
}

}  // namespace

int32_t tumo_human(mjgamechr* a)
{
    int32_t due = 0;
    if (pending_due(due))
        return due;
    switch (act_step.step) {
    case 0:
        push_draw_on(a);
        return step_to(H_PROMPT);
    case H_PROMPT:
        if ((a->seat->riti && a->sw.auto_draw) || (g_BtnTrigger & BTN_DECIDE) || a->team->act.active) {
            return draw_done(a);
        }
        if (cancel_pressed())
            return open_ronsel(a, H_DRAW_WINDOW);
        return 0;
    case H_DRAW_WINDOW: {
        const int32_t r = ronsel_ctrl();
        if (r == 0)
            return 0;
        selwin_end();
        if (r == 352) {
            pend(352);
            return 0;
        }
        if (r == SELWIN_R_CALL_SKILL) {
            return draw_done(a);
        }
        if (r == SELWIN_R_TARGET)
            return target_begin(a);
        if (r == SELWIN_R_SETU)
            return setu_begin();
        if (r == SELWIN_R_RULE)
            act_clear(a);  // the draw has no rule choice
        return step_to(H_PROMPT);
    }
    case H_SETU:
        if (setu_poll())
            act_step.step = H_PROMPT;
        return 0;
    case H_TARGET: {
        const int r = target_poll(a);
        if (r == 0)
            return 0;
        if (r > 0) {
            return draw_done(a);
        }
        return step_to(H_PROMPT);
    }
    default:
        return 0;
    }
}

// --- The draw choice --------------------------------------------------------

namespace {

// The draw-choice word that opened the window (decremented once it answers).
int g_tumo_sel_word = -1;

int32_t tumo_sel_open(mjgamechr* a, int word, waza_rec* w, int draw_mode, int count, bool plain)
{
    g_tumo_sel_word = word;
    if (!paisel_init(a, w, 1, SELWIN_K_TUMO, draw_mode))
        return 1;
    window_log();
    if (plain)
        talk_info_draw_on("ツモる牌を選んでください。", 1);
    else
        talk_info_tumo_sel(count, g_paisel_may_cancel);
    return step_to(H_PAISEL);
}

}  // namespace

int32_t tumo_sel_human(mjgamechr* a)
{
    mjbtlteam* t = a->team;
    switch (act_step.step) {
    case 0: {
        const int32_t left_a = t->tumo_sel[TUMO_SEL_COUNT];
        if (left_a != 0)
            return tumo_sel_open(a, TUMO_SEL_COUNT, t->act.active ? &t->act.waza : nullptr, 0, left_a, false);
        if (t->tumo_sel[TUMO_SEL_PENDING] == 0)
            return 1;
        if (t->tumo_sel[TUMO_SEL_MAY] == 0) {
            --t->tumo_sel[TUMO_SEL_PENDING];
            return 1;
        }
        // the count is read before the listing consumes the effects
        const int most = paisel_max(a);
        return tumo_sel_open(a, TUMO_SEL_PENDING, nullptr, t->tumo_sel[TUMO_SEL_KINDS], most, most == 0);
    }
    case H_PAISEL: {
        const int r = paisel_ctrl();
        if (r == 0)
            return 0;
        if (g_tumo_sel_word >= 0 && t->tumo_sel[g_tumo_sel_word] != 0)
            --t->tumo_sel[g_tumo_sel_word];
        g_tumo_sel_word = -1;
        if (r > 0) {
            const hai_code next = yama_next_hai();
            if (next && t->xchg.pick)
                yama_swap(next, static_cast<hai_code>(t->xchg.pick));
        }
        paisel_end();
        talk_info_draw_off();
        return 1;
    }
    default:
        return 0;
    }
}
