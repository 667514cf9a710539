// The presentations of a hand in play: the deal (67), draws (121, 136),
// discards and riichi (156, 168, 190), the seats' call and win lines, the
// skill speech lines, the call-avoided notice, the dead-wall draw (256) and
// the way out of a win (406, 419).
#include "app/fade.h"
#include "app/se.h"
#include "app/sys_mes.h"
#include "mahjong/hai.h"
#include "mahjong/ru3_sys.h"
#include "match/chr_find.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/window_proc.h"
#include "table/hand_draw.h"
#include "table/hud.h"
#include "table/present.h"
#include "table/serifu.h"
#include "table/table_services.h"
#include "table/table_state.h"
#include "table/talk_info.h"

#include <cstdio>
#include <cstring>

namespace {

// Plays the table's presentations as small state machines that the caller steps by calling again
// and again: a nonzero init starts one, a result of 0 means call again and 1 means finished.
// Progress is kept in the shared g_present, in step or, for the skill speech and the call-avoided
// notice, in step2, so two displays on the same field cannot run at once. A field set to -1
// matches no case, which makes the next call return 1. Drawing and speech go through the mjgamechr
// found for a seat, and a seat without one is skipped.
constexpr int SE_DONX = 11;
constexpr int SE_RITI = 14;
constexpr int SE_SUTETA = 22;
constexpr int SE_TUMORU = 24;

constexpr int32_t DEAL_PAUSE = 320;
constexpr int32_t DISCARD_PAUSE = 960;
constexpr int32_t GUARD_MESSAGE_TIME = 640;
constexpr int32_t MATCH_MODE_GUARD = 5;
constexpr int32_t LATE_RIICHI_TURN = 7;

constexpr int32_t LINE_RIICHI = 0;
constexpr int32_t LINE_RIICHI_REACT = 13;
constexpr int32_t LINE_RIICHI_REACT_LATE = 14;

// Clamps the count to 0..MJGAMECHR_MAX so that loops over g_mjgamechr stay inside it. Slots within
// the count may still be null, so callers test each one.
int actor_count()
{
    return g_mjgamechr_cnt < 0 ? 0 : g_mjgamechr_cnt > MJGAMECHR_MAX ? MJGAMECHR_MAX : g_mjgamechr_cnt;
}

// The seat whose turn it is: the table's turn position in the seat order.
seat_rec* turn_seat_get()
{
    ru3_sys* t = g_mj_client_sys;
    if (!t || t->turn >= 4)
        return nullptr;
    // seki_map turns the turn position into a seat index, and the mask keeps that index in 0..3
    // whatever the map holds.
    return &t->seat[t->seki_map[t->turn] & 3];
}

// One member with a nonzero kouka_end_count is enough for true; a null team gives false.
// tumo_draw_ctrl uses the answer to choose its closing step.
bool team_effects_ran_out(const mjbtlteam* team)
{
    if (!team)
        return false;
    for (const btl_member& m : team->member)
        if (m.kouka_end_count != 0)
            return true;
    return false;
}

}  // namespace

void present_table_redraw()
{
    hand_draw_all();
    river_draw_all();
    chr_para_draw_all();
    para_draw_set();
    dora_draw();
}

// Shows the hands, turns them face down after 320 timer units, and after another 320 shows them
// again. Step 0 falls through, so the first sound and hands come in the same call as init. The
// dora and the nokori display are switched on only in step 100, once the hands are up.
int32_t kubari_st_ctrl(int32_t init)
{
    if (init) {
        g_present.step = 0;
        g_present.timer = 480;
    }
    present_timer_tick();
    switch (g_present.step) {
    case 0:
        g_present.step = 1;
        [[fallthrough]];
    case 1:
        se_sys_play(SE_DONX);
        for (int i = 0; i < actor_count(); ++i)
            if (g_mjgamechr[i])
                hand_draw(g_mjgamechr[i]);
        g_present.timer = DEAL_PAUSE;
        g_present.step = 10;
        return 0;
    case 10:
        if (g_present.timer > 0)
            return 0;
        se_sys_play(SE_DONX);
        for (int i = 0; i < actor_count(); ++i)
            if (g_mjgamechr[i])
                hand_back_draw(g_mjgamechr[i]);
        g_present.timer = DEAL_PAUSE;
        g_present.step = 20;
        return 0;
    case 20:
        if (g_present.timer > 0)
            return 0;
        se_sys_play(SE_DONX);
        // Runs while the hands lie face down, so whatever it changes in them is first seen in the
        // redraw just below.
        kubari_st_apply();
        for (int i = 0; i < actor_count(); ++i)
            if (g_mjgamechr[i])
                hand_draw(g_mjgamechr[i]);
        g_present.step = 100;
        return 0;
    case 100:
        g_hud.dora_on = 1;
        g_hud.nokori_on = 1;
        dora_draw();
        g_present.step = -1;
        return 0;
    default:
        return 1;
    }
}

int32_t tumo_draw_ctrl(int32_t init)
{
    if (init)
        g_present.step = 0;
    switch (g_present.step) {
    case 0: {
        seat_rec* seat = turn_seat_get();
        mjgamechr* a = seat ? mjgamechr_by_seat(seat) : nullptr;
        if (a)
            hand_draw(a);
        se_sys_play(SE_TUMORU);
        // Step 1 has no case of its own, so the next call falls to the default and ends. Step 100
        // spends one more call on hiding the system message first.
        g_present.step = a && team_effects_ran_out(a->team) ? 100 : 1;
        return 0;
    }
    case 100:
        sys_mes_hide();
        g_present.step = -1;
        return 0;
    default:
        return 1;
    }
}

namespace {

// The line log's record of the turn seat's river once its discard is shown:
// the tile kind of each discard still lying there, oldest first, so scripted
// runs can be checked against the tiles they meant to throw.
void river_log()
{
    const ru3_sys* t = g_mj_client_sys;
    seat_rec* seat = turn_seat_get();
    const mjgamechr* a = seat ? mjgamechr_by_seat(seat) : nullptr;
    if (!t || !a || !a->team)
        return;
    char line[640];
    int n = std::snprintf(line, sizeof line, "river %u team %d:", g_FramesRun, a->team->team_no);
    // Bounds the loop to 0..136 entries, 136 being the tiles of a full mahjong set.
    const int log_n = t->sute_cnt < 0 ? 0 : t->sute_cnt > 136 ? 136 : t->sute_cnt;
    // n is the length written so far. Stopping 4 short of the end leaves room for a space, a
    // two-digit kind and the terminator.
    for (int e = 0; e < log_n && n > 0 && n < int(sizeof line) - 4; ++e)
        if (t->sute_log[e].from == seat->seat_id)
            n += std::snprintf(line + n, sizeof line - size_t(n), " %d", hai_kind_of(t->sute_log[e].hai));
    LogTxtPrintf("%s\n", line);
}

}  // namespace

// Mode 0 shows a plain discard, mode 1 only the riichi speech (steps 10 and 11), and mode 2 the
// riichi discard with another seat's reaction (12 and 13) before joining step 0. Step 0 reads mode
// again, so the caller must pass the same mode on every call, not just with init.
int32_t sute_draw_ctrl(int32_t init, int32_t mode)
{
    if (init)
        g_present.step = mode == 1 ? 10 : mode == 2 ? 12 : 0;
    present_timer_tick();
    switch (g_present.step) {
    case 0: {
        g_present.step = 1;
        g_present.timer = DISCARD_PAUSE;
        // Mode 2 has already drawn the table and logged the river in step 12, so doing it here for
        // mode 0 alone keeps each discard to one log line and one sound.
        if (mode == 0) {
            hand_draw_all();
            river_draw_all();
            river_log();
            se_sys_play(SE_SUTETA);
        }
        if (waza_done_get()) {
            // the skill's own display follows: no pause here
            g_present.step = -1;
            return 0;
        }
        // In this match mode a message is shown, and its 640 units replace the 960 set above.
        // Otherwise the display ends within this same call.
        if (g_mj.set.match_mode == MATCH_MODE_GUARD) {
            chr_para_draw_all();
            para_draw_set();
            seat_rec* seat = turn_seat_get();
            mjgamechr* a = seat ? mjgamechr_by_seat(seat) : nullptr;
            sys_mes_show(a && a->disp_no != 0 ? "ドルペは　ただ　ジッと　たえている！"
                                                     : "ドルペは　みをまもっている！");
            g_present.timer = GUARD_MESSAGE_TIME;
            return 0;
        }
        return 1;
    }
    case 1:
        // The guard message: wait out the timer; the message window stays
        // open for the next notice.
        if (g_present.timer <= 0)
            g_present.step = -1;
        return 0;
    case 10: {
        seat_rec* seat = turn_seat_get();
        mjgamechr* a = seat ? mjgamechr_by_seat(seat) : nullptr;
        if (a)
            serifu_set_A(a, LINE_RIICHI);
        // Steps the line just set, so that serifu_ctrl has it under way when step 11 starts
        // polling on the next call.
        serifu_ctrl_step(1);
        g_present.step = 11;
        return 0;
    }
    case 11:
        return serifu_ctrl();
    case 12: {
        se_sys_play(SE_RITI);
        chr_para_draw_all();
        para_draw_set();
        hand_draw_all();
        river_draw_all();
        river_log();
        seat_rec* seat = turn_seat_get();
        mjgamechr* turn = seat ? mjgamechr_by_seat(seat) : nullptr;
        mjgamechr* speaker = nullptr;
        // With the four-seat layout or more than two actors there is no single opponent, so one of
        // the others is picked at random; with two, it is the other one.
        if (turn)
            speaker = g_mj.set.layout == MJ_LAYOUT_FOUR || actor_count() > 2 ? mjgamechr_rand_other(turn->team)
                                                                             : mjgamechr_other_get(turn->team);
        if (speaker)
            serifu_set_A(speaker, seat && seat->turn_cnt >= LATE_RIICHI_TURN ? LINE_RIICHI_REACT_LATE
                                                                              : LINE_RIICHI_REACT);
        serifu_ctrl_step(1);
        g_present.step = 13;
        return 0;
    }
    case 13:
        // Goes back to step 0 for the skill and match-mode checks that every shown discard passes
        // through.
        if (serifu_ctrl()) {
            serifu_all_off();
            g_present.step = 0;
        }
        return 0;
    default:
        return 1;
    }
}

// Speaks one line for one seat. A seat with no mjgamechr returns 1 at once, so the caller does not
// wait for a speech that never began.
int32_t seat_serifu_ctrl(int32_t init, seat_rec* seat, int32_t line)
{
    if (init)
        g_present.step = 0;
    if (g_present.step == 0) {
        mjgamechr* a = seat ? mjgamechr_by_seat(seat) : nullptr;
        if (!a)
            return 1;
        serifu_set_A(a, line);
        serifu_ctrl_step(1);
        g_present.step = 1;
        return 0;
    }
    return serifu_ctrl();
}

int32_t tumo_win_line(const seat_rec* w)
{
    // a call in between ends the ippatsu, whatever the turn count says
    return w && w->ippatsu && w->riti_turn + 1 == w->turn_cnt ? 1 : 5;
}

// The skill is looked up once at init and kept in waza_cur, so later steps do not look it up
// again. With no skill in play the display ends on the following call.
int32_t waza_serifu_ctrl(int32_t init)
{
    if (init) {
        g_present.step2 = 0;
        g_present.waza_cur = waza_cur_get();
    }
    switch (g_present.step2) {
    case 0: {
        const waza_rec* w = g_present.waza_cur;
        if (!w) {
            g_present.step2 = -1;
            return 0;
        }
        // Two lookups from the same record: the first key finds who speaks, the second, which adds
        // uniq_id, finds the member whose chr_id goes with the line. A missing member passes 0.
        const member_key key{w->member_id, w->team_id};
        const waza_key wkey{1, w->member_id, w->team_id, w->uniq_id};
        mjgamechr* a = mjgamechr_by_member(&key);
        const btl_member* m = member_by_waza(&wkey);
        if (a)
            serifu_set_waza(a, m ? m->chr_id : 0, w->name, w->waza_id, w->mst_w[0], w->mst_w[1], w->own_line);
        serifu_ctrl_step(1);
        g_present.step2 = 30;
        return 0;
    }
    case 30:
        if (serifu_ctrl()) {
            serifu_all_off();
            return 1;
        }
        return 0;
    default:
        return 1;
    }
}

// Builds the notice from the opponent's first member, a plural form for two or more members, and
// the call named by state. State 300 with a two-member team gives the name, then 達はCR, then
// ポンを回避した！！.
void naki_kaihi_text(char* out, size_t cap, const mjbtlteam* opponent, int32_t state)
{
    const char* what = state == 274   ? "チーを回避した！！"
                       : state == 300 ? "ポンを回避した！！"
                       : state == 326 ? "カンを回避した！！"
                       : state == 355 ? "ロンを回避した！！"
                                      : "？？？を回避した！！";
    const char* name = opponent ? opponent->member[0].name : "";
    const char* joint = opponent && opponent->member_count >= 2 ? "達はCR" : "はCR";
    // The precision stops the copy at the size of the name field, so a name that fills it without
    // a terminator is not overrun. sizeof does not evaluate its operand, so a null opponent is
    // fine here.
    std::snprintf(out, cap, "%.*s%s%s", int(sizeof opponent->member[0].name), name, joint, what);
}

int32_t naki_kaihi_ctrl(int32_t init, int32_t state)
{
    if (init)
        g_present.step2 = 0;
    switch (g_present.step2) {
    case 0: {
        // The text is about the team whose call was avoided, so the lookup goes from the avoiding
        // team to the other one. If either is missing the name is left empty.
        const mjbtlteam* avoiding = kaihi_team_get();
        const mjbtlteam* opponent = avoiding ? team_other_get(avoiding) : nullptr;
        char text[512];
        naki_kaihi_text(text, sizeof text, opponent, state);
        talk_info_draw_on(text, 0);
        g_present.step2 = 10;
        return 0;
    }
    case 10:
        // Held until decide, with no time limit, whatever the automatic options.
        if (g_BtnTrigger & BTN_DECIDE) {
            talk_info_draw_off();
            g_present.step2 = -1;
        }
        return 0;
    default:
        return 1;
    }
}

// Shows nothing; it only holds the state for the init call and finishes on the next.
int32_t end_dead_draw_ctrl(int32_t init) { return init ? 0 : 1; }

int32_t agari_exit_ctrl(int32_t init)
{
    if (init)
        g_present.step = 0;
    switch (g_present.step) {
    case 0:
        fade_out();
        g_present.step = 10;
        return 0;
    case 10:
        // The win display is taken down only after the fade has finished, so the player does not
        // see it vanish.
        if (fade_state.done) {
            agari_d_off();
            g_present.step = -1;
        }
        return 0;
    default:
        return 1;
    }
}
