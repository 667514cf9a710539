// The match driver: set-up with the seats' connection, the match frame,
// the presentation master with its two dispatchers, the exit, the client
// reset between hands, the table's set-up and release, and the final
// ranking (see mj_main.h).
//
// Owns the driver's words (g_mj), the client table pointer and the seat-swap flag.
#include "match/mj_main.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "app/bgm.h"
#include "app/boot_services.h"
#include "app/fade.h"
#include "app/gameflag.h"
#include "app/mem_tag.h"
#include "app/se.h"
#include "app/sys_file.h"
#include "flow/keka_scr.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "mahjong/rand_deck.h"
#include "mahjong/yamamake.h"
#include "match/mjgamechr.h"
#include "match/mjgamepkt.h"
#include "match/seat_act.h"
#include "match/seat_human.h"
#include "match/ser_act.h"
#include "match/ser_main.h"
#include "match/ser_mng.h"
#include "match/ser_pkt.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/window_proc.h"
#include "skills/kouka_query.h"
#include "skills/waza_kouka.h"
#include "table/haipai_hint.h"
#include "table/table_services.h"
#include "table/table_state.h"
#include "table/card_win.h"
#include "table/setu_win.h"
#include "table/taisyo.h"

// Runs a match from connection to final ranking. mj_main_init prepares the state and pumps clients
// and referee until the first hand can start; after that mj_main runs once a frame. In each
// running frame kari_mas either plays a table state through draw_wat or asks the seats for answers
// through act_chr, and then the endpoints and the referee advance. g_draw_cur and g_draw_done tie
// the two dispatchers together: draw_wat marks a state done, and act_chr takes that mark as the
// sign to start the seats afresh. The end and flee flags in g_mj lead out through mj_main_exit.
ru3_sys* g_mj_client_sys = nullptr;
// Set while connecting a two-seat match whose team 0 asks for swapped seats; otherwise 0.
int32_t g_mj_seat_swap = 0;
mj_client_state g_mj;

namespace {

// Pumps until the condition holds; past the budget the set-up cannot go on.
template <class Done>
void pump_until(Done done, int seat, const char* phase)
{
    // The condition is tested before the first pump, so a phase already reached costs no step.
    for (int step = 0; !done(); ++step) {
        if (step >= MJ_CONNECT_STEP_MAX) {
            char text[160];
            std::snprintf(text, sizeof text, "mj_main_init: seat %d did not reach %s within %d steps", seat,
                          phase, MJ_CONNECT_STEP_MAX);
            fatal_error(text);
            return;
        }
        mj_connect_pump();
    }
}

}  // namespace

// Clients run before the referee, as in mj_main, so set-up and play move packets in the same
// order.
void mj_connect_pump()
{
    for (int i = 0; i < g_mjgamepkt_cnt && i < MJGAMEPKT_MAX; ++i)
        if (g_mjgamepkt[i])
            mj_pkt_main(g_mjgamepkt[i]->ch);
    ser_main();
}

void mj_main_connect(const mj_setting& set)
{
    // mj_main_init has normally made the record already; this allocates one just when none is
    // current.
    if (!ru3_sys_cur && !ru3_sys_alloc()) {
        fatal_error("mj_main_init: no memory for the client table state");
        return;
    }
    g_mj_client_sys = ru3_sys_cur;

    ser_mng_init();
    for (int i = 0; i < 3; ++i)
        ser_main();

    const bool four = set.layout == MJ_LAYOUT_P4;
    const int seats = four ? 4 : 2;
    // Seats join one at a time, each waiting until it is connected. The code below takes endpoint
    // i to be seat i, so the order of creation matters.
    for (int seat = 0; seat < seats; ++seat) {
        mjgamepkt* ep = mjgamepkt_new(seat, &g_mj_team[seat]);
        if (!ep) {
            fatal_error("mj_main_init: no memory for a seat's endpoint");
            return;
        }
        mj_pkt_join_send(ep->ch);
        pump_until([&] { return ep->ch->state == MJ_PKT_CONNECTED; }, seat, "the connection (join)");
    }

    ser_game* g = g_ser_game;
    g->mst = MST_HANDSHAKE;
    g->reset_req = SER_RESET_REQ;
    g->all_slots = 0;
    const int32_t layout = four ? MJ_LAYOUT_P4 : MJ_LAYOUT_VS;
    const int32_t teams = four ? 4 : 2;
    g->layout = layout;
    g->team_cnt = teams;
    ser_game_reset(layout, teams);
    g_ser_mng->seats_expected = teams;
    g_ser_mng->layout = layout;
    // For waits that concern the whole table the seat argument is a plain 0; it is used in the
    // error text and nowhere else.
    pump_until([] { return mj_pkt_peer_phase() == 10; }, 0, "phase 10");

    // Registration is also done seat by seat: the next team is sent once the previous one shows
    // phase 13.
    for (int seat = 0; seat < seats; ++seat) {
        mj_pkt_team_send(g_mjgamepkt[seat]->ch, &g_mj_team[seat], seat);
        pump_until([&] { return g_mj_team[seat].pks == 13; }, seat, "phase 13 (team registration)");
    }
    pump_until([] { return mj_pkt_peer_phase() == 15; }, 0, "phase 15");

    g_mj_seat_swap = 0;
    // The swap applies to two seats alone. A four-player match takes the other branch even if team
    // 0 asks for it.
    if (!four && g_mj_team[0].seat_swap) {
        g_mj_seat_swap = 1;
        ser_seki_set(1, 0);
    } else {
        ser_seki_set(0, 1);
    }
    pump_until([] { return g_ser_game->mst == MST_HAND_START; }, 0, "hand start (full state)");
}

// --- Statics, set-up, frame and exit ---------------------------------------

void mj_match_statics_reset()
{
    g_rand_deck_a = {};
    yamamake_static_reset();
    seat_act_reset();
    serifu_line_reset();
    // The two words must differ here, because act_chr reads equal values as a finished
    // presentation. As -1 is no table state, the next state draw_wat sees counts as new.
    g_draw_cur = -1;
    g_draw_done = 0;
    g_ser_naki_mirror = -1;
    haipai_hint = 0;
    waza_kouka_reset();
}

// The order matters. The match is marked active before the steps that can fail, so mj_main_exit
// will release what was set up. The client table and the team pointers come before the connection,
// and the presentation master comes last; until it exists kari_mas returns at once.
void mj_main_init()
{
    g_mj.busy = 0;
    g_mj.panel_refresh = 0;
    mj_table_work_clear();
    bafu_init();
    g_mj.end_flag = MJ_END_RUNNING;
    hint_init();
    g_mj.active = 1;
    if (entryfree_count < ENTRYFREE_MAX)
        entryfree_add(mj_main_exit);
    mj_match_statics_reset();
    dam_mng_init();
    serifu_all_off();
    if (!ru3_sys_alloc()) {
        fatal_error("mj_main_init: no memory for the client table state");
        return;
    }
    g_mj.set = g_mj_setting;
    g_mj_client_sys = ru3_sys_cur;
    kouka_start_set(g_mj_team[0]);
    kouka_start_set(g_mj_team[1]);
    for (int t = 0; t < TEAM_MAX; ++t)
        g_mj.team[t] = &g_mj_team[t];
    g_mj.flee_flag = MJ_FLEE_NONE;
    g_mj_seat_swap = 0;
    if (g_mj.table_live && g_mj.set.bgm_no >= 0 && g_mj.set.bgm_no < 19)
        bgm_play_no(g_mj.set.bgm_no);
    // With skip set no referee or endpoint is started here, and the client table stays as
    // allocated.
    if (!g_mj.set.skip)
        mj_main_connect(g_mj.set);
    g_kari_mas = static_cast<kari_mastert*>(mem_tag_alloc_zero(sizeof(kari_mastert), "kari_mastert"));
    if (!g_kari_mas)
        fatal_error("mj_main_init: no memory for the presentation master");
}

void mj_main()
{
    // Any end or flee request stops the whole match frame: no packets are handled and no
    // presentation advances while the fade of a flight runs.
    if (g_mj.flee_flag == MJ_FLEE_NONE && g_mj.end_flag == MJ_END_RUNNING) {
        // the pass marks go to the line log only while it is on (a call
        // that finds it off still costs its frame every pass)
        if (sys_file.log_on)
            LogTxtPrintf("<<mj_main>>\n");
        // Presentation and seat answers come before the endpoints and the referee, so an answer
        // given in this frame can be picked up in the same pass.
        kari_mas();
        dam_mng();
        for (int i = 0; i < g_mjgamepkt_cnt && i < MJGAMEPKT_MAX; ++i)
            if (g_mjgamepkt[i])
                mj_pkt_main(g_mjgamepkt[i]->ch);
        if (g_ser_mng)
            ser_main();
        para_draw_set();
        if (sys_file.log_on)
            LogTxtPrintf("<<mj_main_ed>>\n");
        return;
    }
    if (g_mj.end_flag == MJ_END_REQUESTED) {
        // Marked done before the teardown. With this value none of the branches of mj_main applies
        // again, so the exit and the scene change happen once.
        g_mj.end_flag = MJ_END_DONE;
        const bool shown = g_mj.table_live;
        mj_main_exit();
        // The menus come back a few frames on: their pictures are loaded over
        // those frames (the table's let go of first), not all in the one that
        // sets them up; a four-player result's first (it is shown first, and
        // its glyph sheet takes the most frames).
        if (shown) {
            keka_ahead();
            menu_shell_ahead();
        }
        // return_scene was filled when the flight began; a match that ended by its ranking goes
        // straight to the menus, since no fade was started for it.
        if (g_mj.return_scene) {
            // a flight: back through the fade wait to the menus
            scene_next = SCENE_MENU_ENTER;
            scene_no = SCENE_FADE_WAIT;
        } else {
            scene_no = SCENE_MENU_ENTER;
        }
        return;
    }
    // A flight takes several frames. The first stores the scene and starts the fade, later ones
    // wait until fade_state.done, and the next then turns the flight into an ordinary end request.
    // The teardown follows on the call after that.
    if (g_mj.flee_flag == MJ_FLEE_REQUESTED) {
        g_mj.return_scene = scene_no;
        fade_out();
        g_mj.flee_flag = MJ_FLEE_LEAVING;
        return;
    }
    if (g_mj.flee_flag == MJ_FLEE_LEAVING && fade_state.done) {
        g_mj.end_flag = MJ_END_REQUESTED;
        g_mj.flee_flag = MJ_FLEE_NONE;
    }
}

void mj_main_exit()
{
    // Makes a second call harmless, which matters because the function is both called at the
    // match's end and registered with entryfree_add.
    if (!g_mj.active)
        return;
    serifu_draw_ex_off();
    agari_d_off();
    card_win_close();
    bafu_end();
    talk_info_draw_off();
    serifu_all_off();
    selwin_end();
    taisyo_win_free();
    setu_win_free();
    g_mj.active = 0;
    // Has to precede mjgamechr_free_all, because it walks the actors to end their drawing.
    mj_table_free();
    mjgamepkt_free_all();
    // Saved table states are popped first, so that the record left as current can be compared with
    // the client's. It is freed here just when the two are the same.
    while (ru3_sys_stack.depth > 0)
        ru3_sys_pop();
    if (ru3_sys_cur && ru3_sys_cur == g_mj_client_sys)
        ru3_sys_free();
    // Cleared so that later lookups, such as waza_cur_get, answer null instead of following a
    // freed table.
    g_mj_client_sys = nullptr;
    if (g_kari_mas) {
        mem_tag_free(g_kari_mas);
        g_kari_mas = nullptr;
    }
    dam_mng_end();
    mj_table_work_clear();
    mjgamechr_free_all();
    ser_mng_free();
}

// --- The presentation master and its dispatchers ---------------------------

namespace {

// The riichi auto-discard toggle beside the player's hand: hovered and
// clicked while the player's seat is in riichi; hidden while a win or a
// drawn hand is presented.
void auto_toggle_step()
{
    mjgamechr* a = g_mjgamechr_cnt > 0 ? g_mjgamechr[0] : nullptr;
    if (!a || !a->seat)
        return;
    // busy is raised when a win or a drawn hand is presented and falls at the next hand reset;
    // until then the mouse is ignored.
    if (g_mj.busy) {
        auto_tumo_draw(a);
        return;
    }
    if (!a->seat->riti && !a->seat->riti_req)
        return;
    const bool two = g_mjgamechr_cnt <= 2;
    const int x = two ? 1022 : 913, y = two ? 616 : 636;
    // The edges are inclusive, so with two actors the button covers x 1022..1045 and y 616..697.
    const int32_t hover = g_MouseX >= x && g_MouseX <= x + 23 && g_MouseY >= y && g_MouseY <= y + 81 ? 1 : 0;
    const bool click = hover && (g_BtnTrigger & BTN_DECIDE);
    if (click) {
        a->sw.auto_toggle = a->sw.auto_toggle ? 0 : 1;
        // A click takes effect at once: the auto-discard of this turn follows the new toggle
        // value.
        a->sw.auto_draw = a->sw.auto_toggle;
        se_sys_play(0);
    }
    // Redrawn when something changed, not on each frame the mouse rests on the button.
    if (click || hover != a->sw.auto_hover) {
        a->sw.auto_hover = hover;
        auto_tumo_draw(a);
    }
}

// Cancel, or decide while no speech line runs, takes the player's seat back
// from the computer and stops the riichi auto-discard for this turn. Read
// on every frame: a seat the computer plays answers on the frame it is
// asked, so a press that waited for the seats' own frames would seldom land.
void auto_take_back()
{
    if (!(g_BtnTrigger & BTN_CANCEL) && !((g_BtnTrigger & BTN_DECIDE) && !serifu_busy()))
        return;
    for (int i = 0; i < g_mjgamepkt_cnt && i < MJGAMEPKT_MAX; ++i) {
        mjgamechr* a = g_mjgamepkt[i] ? g_mjgamepkt[i]->chr : nullptr;
        if (a && a->local && (a->sw.auto_play || a->sw.auto_draw)) {
            a->sw.auto_play = 0;
            // auto_toggle is left as it was, and act_chr copies it back into auto_draw after the
            // discard. That is what limits the interruption to this turn.
            a->sw.auto_draw = 0;
            auto_tumo_draw(a);
        }
    }
}

}  // namespace

// Input is read before the dispatch, so a seat taken back from the computer is already in the
// player's hands when act_chr calls its handler in the same frame. Modes other than 1 and 2 run
// neither dispatcher.
void kari_mas()
{
    if (!g_kari_mas)
        return;
    auto_toggle_step();
    auto_take_back();
    if (g_kari_mas->mode == 1)
        draw_wat();
    else if (g_kari_mas->mode == 2) {
        act_chr();
        auto_btn_draw();
    }
    // However many requests were raised since the last pass, they lead to one redraw.
    if (g_mj.panel_refresh) {
        g_mj.panel_refresh = 0;
        v4_ten_draw();
    }
}

namespace {

seat_rec* client_seat_at(int pos)
{
    ru3_sys* t = g_mj_client_sys;
    if (!t || pos < 0 || pos >= 4)
        return nullptr;
    // A table position is turned into a seat index through seki_map; the mask keeps the index
    // within 0..3.
    return &t->seat[t->seki_map[pos] & 3];
}

// The seat whose call or ron is handled, the seat of the last discard, the
// winning seat and the turn seat of the client table.
seat_rec* naki_seat() { return g_mj_client_sys ? client_seat_at(g_mj_client_sys->naki_no) : nullptr; }
seat_rec* agari_seat() { return g_mj_client_sys ? client_seat_at(g_mj_client_sys->agari_no) : nullptr; }
seat_rec* turn_seat() { return g_mj_client_sys ? client_seat_at(g_mj_client_sys->turn) : nullptr; }
seat_rec* sute_seat()
{
    ru3_sys* t = g_mj_client_sys;
    // Allows 1..136 entries, so the last one, at sute_cnt - 1, lies within 0..135. Before the
    // first discard there is no such seat.
    if (!t || t->sute_cnt <= 0 || t->sute_cnt > 136)
        return nullptr;
    // The log's from value is used as a seat index directly, without seki_map.
    return &t->seat[t->sute_log[t->sute_cnt - 1].from & 3];
}

void redraw_four()
{
    dora_draw();
    chr_para_draw_all();
    hand_draw_all();
    river_draw_all();
}

bool in(int32_t s, std::initializer_list<int32_t> list)
{
    for (int32_t v : list)
        if (v == s)
            return true;
    return false;
}

// This list is shared by present, present_headless and draw_has_presentation, so a number added
// here reaches all three.
const std::initializer_list<int32_t> kouka_states = {51,  57,  77,  93,  109, 127, 149, 160, 165,
                                                     183, 209, 239, 289, 315, 341, 370, 392};
const std::initializer_list<int32_t> kouka_short_states = {181, 207, 237, 287, 313, 339, 368, 390};
const std::initializer_list<int32_t> serifu_states = {49,  147, 55,  62,  75,  82,  91,  98,  107, 114,
                                                      125, 132, 154, 163, 172, 177, 198, 203, 228, 233,
                                                      278, 283, 304, 309, 330, 335, 359, 364, 381, 386};

// The presentation of a state on the table screen: 0 while it runs, 1 when
// it is done, -1 when the state has no presentation.
int32_t present(int32_t s, int32_t init)
{
    if (s == 26) return hand_start_ctrl(init);
    if (s == 44) return koyku_st_ctrl(init);
    if (s == 67) return kubari_st_ctrl(init);
    if (in(s, kouka_states)) return waza_kouka_mng_draw(init);
    if (in(s, kouka_short_states)) return waza_kouka_mng_draw2(init);
    if (s == 158) {
        if (init)
            se_sys_play(22);
        return waza_serifu_ctrl(init);
    }
    if (in(s, serifu_states)) return waza_serifu_ctrl(init);
    switch (s) {
    case 121: case 136: return tumo_draw_ctrl(init);
    case 156: return sute_draw_ctrl(init, 0);
    case 168: return sute_draw_ctrl(init, 1);
    case 190: return sute_draw_ctrl(init, 2);
    case 193: case 223: return seat_serifu_ctrl(init, turn_seat(), 4);
    case 250: case 353: return seat_serifu_ctrl(init, naki_seat(), 6);
    case 272: return seat_serifu_ctrl(init, naki_seat(), 2);
    case 298: return seat_serifu_ctrl(init, naki_seat(), 3);
    case 324: return seat_serifu_ctrl(init, naki_seat(), 4);
    case 293: case 319: case 345: return seat_serifu_ctrl(init, sute_seat(), 15);
    case 372: return seat_serifu_ctrl(init, sute_seat(), 16);
    case 377: {
        seat_rec* w = agari_seat();
        return seat_serifu_ctrl(init, w, tumo_win_line(w));
    }
    case 274: case 300: case 326: case 355: return naki_kaihi_ctrl(init, s);
    // These finish on their first call, so the sound plays once. States 194 and 224 turn off the
    // drawn line alone, 295 and 321 clear all speech lines alone, and 347 does both.
    case 194: case 224: case 295: case 321: case 347:
        se_sys_play(26);
        if (s != 295 && s != 321)
            serifu_draw_off();
        if (s != 194 && s != 224)
            serifu_all_off();
        redraw_four();
        return 1;
    case 220: case 253: case 348:
        serifu_all_off();
        serifu_draw_off();
        redraw_four();
        return 1;
    case 256: return end_dead_draw_ctrl(init);
    // Lasts two calls: the first, with init set, answers 0 and the second answers 1.
    case 396: return init ? 0 : 1;
    case 402: case 404: return 1;
    // Raising busy on each call also keeps the auto-discard toggle out of reach until
    // mj_chr_hand_reset clears it.
    case 400: g_mj.busy = 1; return agari(init);
    case 403: return agari_ten(init);
    case 406: case 419: return agari_exit_ctrl(init);
    case 409: g_mj.busy = 1; return ryu_draw_ctrl(init);
    default: return -1;
    }
}

// Headless: the presentation's state-changing steps only.
int32_t present_headless(int32_t s)
{
    // States that merely draw fall through and count as done on their first call. What has to
    // happen in both modes is split into the apply functions, so that a headless match reaches the
    // same table state.
    if (s == 26)
        hand_start_apply();
    else if (s == 67)
        kubari_st_apply();
    else if (in(s, kouka_states))
        waza_kouka_apply();
    else if (s == 400 || s == 409)
        g_mj.busy = 1;
    else if (s == 403)
        agari_ten_apply();
    return 1;
}

}  // namespace

// Must name the states that present handles. One added there but not here would make draw_wat
// return early and leave the state unacknowledged.
bool draw_has_presentation(int32_t s)
{
    // The final ranking states have no case in present; draw_wat deals with them itself.
    if (s == 421 || s == 422)
        return true;
    if (s < 26 || s > 426)
        return false;
    if (s == 26 || s == 44 || s == 67 || s == 158 || in(s, kouka_states) || in(s, kouka_short_states) ||
        in(s, serifu_states))
        return true;
    return in(s, {121, 136, 156, 168, 190, 193, 223, 250, 353, 272, 298, 324, 293, 319, 345, 372, 377, 274, 300,
                  326, 355, 194, 224, 295, 321, 347, 220, 253, 256, 348, 396, 400, 402, 403, 404, 406, 419, 409});
}

void draw_wat()
{
    if (!g_kari_mas)
        return;
    const int32_t s = g_kari_mas->draw_state;
    int32_t init = 0;
    // init is 1 for the first call of a new state alone. State 121 would be called with 1, then
    // with 0 until it answers non-zero; then draw_sta_end(121) is sent.
    if (s != g_draw_cur) {
        g_draw_cur = s;
        g_draw_done = 0;
        init = 1;
    }
    // The last test keeps a finished state from being presented or acknowledged a second time
    // while draw_state still holds it.
    if (s < 26 || s > 426 || g_draw_done == s)
        return;
    if (s == 421 || s == 422) {
        // the final ranking: shown once, never acknowledged
        if (init) {
            LogTxtPrintf("trace %u draw state %d final\n", g_FramesRun, s);
            keka();
            g_mj.end_flag = MJ_END_REQUESTED;
        }
        return;
    }
    if (!draw_has_presentation(s))
        return;
    const int32_t done = g_mj.table_live ? present(s, init) : present_headless(s);
    if (done == 0)
        return;
    g_draw_done = s;
    draw_sta_end(s);
}

void act_chr()
{
    // A presentation has finished since the last pass. Forgetting what the actors saw lets a seat
    // state with the same number as before start anew. Resetting both words makes this run once
    // per presentation and lets draw_wat show the same state again later.
    if (g_draw_done == g_draw_cur) {
        for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
            if (mjgamechr* a = g_mjgamechr[i]) {
                a->pks_seen = -1;
                a->answered = 0;
            }
        g_draw_cur = -1;
        g_draw_done = 0;
    }
    for (int i = 0; i < g_mjgamepkt_cnt && i < MJGAMEPKT_MAX; ++i) {
        mjgamechr* a = g_mjgamepkt[i] ? g_mjgamepkt[i]->chr : nullptr;
        if (!a || !a->team || !a->seat)
            continue;
        const int32_t pks = a->pks_view;
        if (pks == PKS_NONE)
            continue;
        int32_t init = 0;
        if (pks != a->pks_seen) {
            a->pks_seen = pks;
            a->answered = 0;
            init = 1;
        }
        if (a->answered)
            continue;
        int32_t counter = 0;
        const seat_handler h = seat_handler_for(pks, &counter);
        if (!h)
            continue;
        // Zero means the handler is still at work, for example waiting for a choice; it is called
        // again next frame with init 0.
        const int32_t r = seat_handler_call(h, a, init);
        if (r == 0)
            continue;
        // Any answer but 48 parks the team in the deal wait and sends no ordinary answer. 48 goes
        // on to act_sta_end below.
        if (pks == MST_DEAL_SELECT && r != 48) {
            a->answered = 1;
            ser_team_haipai_wait(a->team);
            continue;
        }
        if (pks == MST_DEAL_WAIT) {
            a->answered = 1;
            ser_team_haipai_go(a->team);
            continue;
        }
        // Results 1 and 2 answer with the state itself, and larger ones are the answer. In state
        // 145, 1 sends 145 and 146 sends 146. A result of 10000 or more is replaced by counter
        // when the handler lookup supplied one.
        int32_t answer = r < 3 ? pks : r;
        if (counter && r >= 10000)
            answer = counter;
        // After a discard in riichi the auto-discard follows the toggle again.
        if (pks == 145 && r != 146 && seat_is_human(a) && (a->seat->riti || a->seat->riti_req)) {
            a->sw.auto_draw = a->sw.auto_toggle;
            auto_tumo_draw(a);
        }
        // Set before sending, so the handler isn't called again while the same state remains in
        // view.
        a->answered = 1;
        act_sta_end(a, answer);
    }
}

// --- The table's set-up and release, the client reset, the ranking --------

void mj_table_init()
{
    const int32_t layout = g_mjgamechr_cnt > 2 ? MJ_LAYOUT_FOUR : MJ_LAYOUT_TWO;
    mj_table_res_load(layout);
    para_draw_init();
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        if (mjgamechr* a = g_mjgamechr[i]) {
            a->disp_no = i;
            mjgamechr_draw_init(a);
        }
    // Comes last because it resets the drawing of the actors set up just above.
    mj_kyoku_reset();
}

// Drawing ends actor by actor before the table's resources are released, the reverse of
// mj_table_init.
void mj_table_free()
{
    serifu_draw_ex_off();
    serifu_all_off();
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        if (g_mjgamechr[i])
            mjgamechr_draw_end(g_mjgamechr[i]);
    mj_table_res_free();
    para_draw_end();
    rname_draw_off();
}

void mj_kyoku_reset()
{
    rname_draw_off();
    v4_ten_sort();
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        if (g_mjgamechr[i])
            g_mjgamechr[i]->sute_sel = -1;
    mj_chr_hand_reset();
}

namespace {

// first counts 32-bit words from the start of the team record, not bytes. Starting at 59970, six
// values fill words 59970..59975. Callers depend on the record's exact layout, so moving a field
// ahead of these words would redirect the writes.
void words_set(mjbtlteam* team, int first, std::initializer_list<int32_t> values)
{
    auto* w = reinterpret_cast<int32_t*>(team);
    for (int32_t v : values)
        w[first++] = v;
}

}  // namespace

void mj_chr_hand_reset()
{
    g_mj.busy = 0;
    serifu_line_reset();
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i) {
        mjgamechr* a = g_mjgamechr[i];
        if (!a)
            continue;
        mjgamechr_draw_reset(a);
        std::memset(&a->cpu, 0, sizeof a->cpu);
        std::memset(&a->chg, 0, sizeof a->chg);
        // Clears all switches, computer play included, then takes the toggle from the player's
        // saved option. auto_draw stays 0 until a click or a discard in riichi copies the toggle
        // into it.
        a->sw = {};
        a->sw.auto_toggle = sys_file.riichi_auto_discard;
        // A seat on the referee's record leaves the referee's luck words
        // alone: a seat's own copy of them is replaced by the referee's at
        // its next request.
        if (mjbtlteam* t = a->team; t && !mjgamechr_team_is_referees(a)) {
            words_set(t, 59970, {0, 0, 0, 0, 0, 0});
            words_set(t, 59982, {0, 0, 0, 0, 0, 0});
            words_set(t, 59994, {10, 30, 60, 0, 0, 0, 100, 100, 100, 10, 30, 60});
        }
    }
}

// Ranks count from 0, and equal points share the better one: 30000, 25000, 25000, 20000 gives 0,
// 1, 1, 3. At most four entries are ranked, and entries of rank past n are left untouched.
void keka_rank(const int32_t* points, int n, int32_t* rank)
{
    int order[4] = {0, 1, 2, 3};
    n = n < 0 ? 0 : n > 4 ? 4 : n;
    // An insertion sort, highest first. The strict comparison leaves equal scores in seat order.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && points[order[j]] > points[order[j - 1]]; --j)
            std::swap(order[j], order[j - 1]);
    for (int p = 0; p < n; ++p) {
        rank[order[p]] = p;
        if (p > 0 && points[order[p]] == points[order[p - 1]])
            rank[order[p]] = rank[order[p - 1]];
    }
}

void keka()
{
    ru3_sys* t = g_mj_client_sys;
    // Seats that take no part keep 1000000 points and rank 3, and those values are saved as well,
    // since the record below takes four entries. Without a client table all four are saved this
    // way.
    int32_t points[4] = {1000000, 1000000, 1000000, 1000000};
    int32_t rank[4] = {3, 3, 3, 3};
    const int n = t ? (t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num) : 0;
    for (int r = 0; r < n; ++r)
        points[r] = t->seat[r].ten;
    keka_rank(points, n, rank);
    for (int r = 0; r < n; ++r)
        LogTxtPrintf("keka pos:%d: ten:%6d %s\n", rank[r], points[r], t->seat[r].name);
    if (save_rec) {
        for (int r = 0; r < 4; ++r) {
            save_rec->final_point[r] = points[r];
            save_rec->final_rank[r] = rank[r];
        }
        // In a two-seat match a side has lost when its points are 0 or less. If both stay above 0,
        // neither flag is set here, whatever the ranking says.
        if (n == 2) {
            if (points[0] < 1)
                save_rec->match_lost = 1;
            if (points[1] < 1)
                save_rec->match_won = 1;
        }
    }
    if (n > 2)
        g_mj.p4_result = 1;
}
