// What a skill changed, shown at the table: the hands a skill rewrote turn
// from their before-copies to their after-copies (face down between, a tile
// at a time where single tiles went), a struck seat's hit line, and the
// skill's battle-log line in the info window. The full display runs for the
// skill effect states, the short one (battle-log line only) for the short
// skill states. The final hands come from the shared state-changing step,
// so a windowed match ends every display with the hands a headless one has.
#include "app/se.h"
#include "app/sys_file.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/tumo.h"
#include "match/chr_find.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/ser_mng.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/hand_draw.h"
#include "table/present.h"
#include "table/serifu.h"
#include "table/table_services.h"
#include "table/table_state.h"
#include "table/talk_info.h"

#include <cstring>

namespace {

constexpr int SE_DONX = 11;
constexpr int SE_RITI = 14;
constexpr int SE_TUMORU = 24;

constexpr int32_t SHOW_BEFORE = 240;
constexpr int32_t FACE_DOWN = 320;
constexpr int32_t RESULT_TIME = 2880;
constexpr int HAND_SLOTS = 14;
constexpr int CHANGE_SLOTS = 13;  // the tile-by-tile animations leave slot 13

// The display's cast, found once per frame from the skill in play.
struct kouka_cast {
    mjbtlteam* owner = nullptr;
    mjgamechr* own = nullptr;
    seat_rec* own_seat = nullptr;
    mjgamechr* other = nullptr;
    seat_rec* other_seat = nullptr;
    uint32_t outcome = 0;  // battle-log outcome, 0 when the record is not present
};

bool g_applied = false;

kouka_cast cast_of(const waza_rec* w)
{
    kouka_cast c;
    if (!w)
        return c;
    const member_key key{w->member_id, w->team_id};
    c.owner = team_by_member(&key);
    if (!c.owner)
        return c;
    c.own = mjgamechr_by_team(c.owner);
    c.own_seat = seat_by_team(c.owner);
    if (const mjbtlteam* o = team_other_get(c.owner)) {
        c.other = mjgamechr_by_team(o);
        c.other_seat = seat_by_team(o);
    }
    c.outcome = c.owner->log.shown ? c.owner->log.result : 0;
    return c;
}

// The hands the skill leaves behind, written once per display.
void apply_once()
{
    if (g_applied)
        return;
    g_applied = true;
    waza_kouka_apply();
}

void hand_from(seat_rec* seat, const uint8_t* copy)
{
    if (seat)
        std::memcpy(seat->hai, copy, HAND_SLOTS);
}

void draw_hand(mjgamechr* a)
{
    if (a)
        hand_draw(a);
}

void face_down(mjgamechr* a)
{
    if (a)
        hand_back_draw(a);
}

seat_rec* client_seat_at(int32_t pos)
{
    ru3_sys* t = g_mj_client_sys;
    if (!t || pos < 0 || pos >= 4)
        return nullptr;
    return &t->seat[t->seki_map[pos] & 3];
}

bool answering_a_call()
{
    const int32_t phase = g_ser_game ? g_ser_game->skill_phase : 0;
    return phase == 7 || phase == 8 || phase == 9 || phase == 10 || phase == 12;
}

void to_result(int32_t& step)
{
    apply_once();
    step = 20;
}

// A nullified skill shows nothing more.
bool ends_nullified(const kouka_cast& c, int32_t& step)
{
    if (c.outcome != WAZA_LOG_NULLIFIED)
        return false;
    step = -1;
    return true;
}

// The before-copies stay up a while, then `next`.
void show_before(int32_t& step, int32_t next)
{
    g_present.timer = SHOW_BEFORE;
    present_table_redraw();
    step = next;
}

// The hands turn face down with a thud, then `next`.
void turn_down(mjgamechr* a, mjgamechr* b, int32_t& step, int32_t next)
{
    face_down(a);
    face_down(b);
    se_sys_play(SE_DONX);
    g_present.timer = FACE_DOWN;
    step = next;
}

// The final hand turns up with a sound; then `next` (20 the result line,
// -1 the end).
void reveal(mjgamechr* a, int se, int32_t& step, int32_t next)
{
    se_sys_play(se);
    apply_once();
    draw_hand(a);
    present_table_redraw();
    step = next;
}

}  // namespace

int32_t kouka_result_open()
{
    g_present.result_shown = 1;
    const kouka_cast c = cast_of(g_present.waza_cur);
    const char* line = c.owner ? c.owner->log.text : "";
    if (!line[0]) {
        talk_info_draw_off();
        return 1;
    }
    int32_t time = RESULT_TIME;
    if (sys_file.disp_time_on[2]) {
        time = int32_t(sys_file.disp_time[2]) * 16;
        if (time == 0) {
            talk_info_draw_off();
            return 1;
        }
    }
    talk_info_draw_on(line, 10);
    if (g_talk_info.open)
        talk_info_title_set();
    g_present.timer = time;
    return 0;
}

namespace {

// The result steps shared by both displays: 20 opens the line, 25 waits for
// decide or the time. short_form: the short display also turns the speech
// lines off.
int32_t result_steps(int32_t& step, bool short_form)
{
    switch (step) {
    case 20:
    case 2000:
        apply_once();
        if (kouka_result_open()) {
            if (short_form)
                serifu_all_off();
            step = -1;
            return 0;
        }
        step = step == 20 ? 25 : 2005;
        return 0;
    case 25:
    case 2005:
        if ((g_BtnTrigger & BTN_DECIDE) || g_present.timer < 1) {
            talk_info_draw_off();
            if (short_form)
                serifu_all_off();
            step = -1;
        }
        return 0;
    default:
        apply_once();
        if (g_present.result_shown)
            return 1;
        step = 2000;
        return result_steps(step, short_form);
    }
}

}  // namespace

int32_t waza_kouka_mng_draw(int32_t init)
{
    int32_t& step = g_present.step;
    if (init) {
        step = 0;
        g_present.waza_cur = waza_cur_get();
        g_present.result_shown = 0;
        g_applied = false;
    }
    present_timer_tick();
    const waza_rec* w = g_present.waza_cur;
    const kouka_cast c = cast_of(w);
    const bool timer_out = g_present.timer <= 0;
    switch (step) {
    case 0:
        if (!w) {
            step = -1;
            return 0;
        }
        if (c.outcome == WAZA_LOG_UNUSABLE) {
            present_table_redraw();
            to_result(step);
            return 0;
        }
        switch (w->kind) {
        case 8: step = 300; break;
        case 9: step = 400; break;
        case 10: step = 450; break;
        case 27: step = 350; break;
        case 12: case 13: step = 100; break;
        case 17: case 23: case 25: case 26: case 29: step = answering_a_call() ? 220 : 200; break;
        default:
            switch (w->kouka_type) {
            case 65: step = 520; break;
            case 71: step = 530; break;
            case 89: case 155: case 156: step = 500; break;
            case 90: step = 510; break;
            case 160: step = 540; break;
            default:
                present_table_redraw();
                to_result(step);
                return 0;
            }
        }
        return 0;

    // Kinds 12 and 13: the own hand redealt.
    case 100:
        hand_from(c.own_seat, c.own_seat ? c.own_seat->hai_sub : nullptr);
        show_before(step, 110);
        return 0;
    case 110:
    case 310:
    case 512:
    case 522:
        if (!timer_out)
            return 0;
        turn_down(c.own, nullptr, step, step == 110 ? 120 : step == 310 ? 320 : step == 512 ? 515 : 525);
        return 0;
    case 120:
    case 505:
    case 515:
    case 525:
        if (!timer_out)
            return 0;
        reveal(c.own, SE_DONX, step, 20);
        return 0;

    // Skills that strike a seat: its hit line.
    case 200:
    case 220: {
        ru3_sys* t = g_mj_client_sys;
        seat_rec* seat = t ? client_seat_at(step == 200 ? t->agari_no : t->naki_no) : nullptr;
        mjgamechr* a = seat ? mjgamechr_by_seat(seat) : nullptr;
        if (a)
            serifu_set_waza_dam(a);
        serifu_ctrl_step(1);
        step = step == 200 ? 210 : 230;
        return 0;
    }
    case 210:
    case 230:
        if (serifu_ctrl()) {
            serifu_all_off();
            present_table_redraw();
            step = 20;
        }
        return 0;

    // Kind 8: the own tiles that changed vanish, then the new hand.
    case 300:
        if (c.outcome == WAZA_LOG_NULLIFIED || !c.own_seat) {
            step = -1;
            return 0;
        }
        for (int i = 0; i < HAND_SLOTS; ++i)
            c.own_seat->hai[i] = c.own_seat->hai_sub[i] == c.own_seat->hai_after[i] ? c.own_seat->hai_sub[i] : 0;
        show_before(step, 310);
        return 0;
    case 320:
        if (!timer_out)
            return 0;
        reveal(c.own, SE_DONX, step, -1);
        return 0;

    // Kinds 9 and 10: the other seat's marked tiles vanish one by one.
    case 400:
    case 450: {
        const bool nine = step == 400;
        if (nine && c.outcome == WAZA_LOG_GUARDED) {
            to_result(step);
            return 0;
        }
        if (!nine)
            g_present.timer = SHOW_BEFORE;
        if (ends_nullified(c, step))
            return 0;
        if (!c.other_seat) {  // no single other seat (four seats)
            to_result(step);
            return 0;
        }
        hand_from(c.other_seat, c.other_seat->hai_sub);
        g_present.tile_i = 0;
        show_before(step, nine ? 401 : 451);
        return 0;
    }
    case 401:
    case 451:
        if (c.other_seat && g_present.tile_i >= 0 && g_present.tile_i < CHANGE_SLOTS &&
            c.other_seat->slot_mark[g_present.tile_i])
            c.other_seat->hai[g_present.tile_i] = 0;
        g_present.timer = 1;
        draw_hand(c.other);
        ++step;
        return 0;
    case 402:
    case 452:
        if (!timer_out)
            return 0;
        ++g_present.tile_i;
        step = g_present.tile_i < CHANGE_SLOTS ? step - 1 : step == 402 ? 410 : 460;
        return 0;
    case 410:
    case 460:
    case 542:
        if (!timer_out)
            return 0;
        turn_down(c.other, nullptr, step, step == 410 ? 420 : step == 460 ? 470 : 545);
        return 0;
    case 420:
    case 470:
        if (!timer_out)
            return 0;
        reveal(c.other, SE_DONX, step, -1);
        return 0;

    // Kind 27: the riichi sound.
    case 350:
        if (ends_nullified(c, step))
            return 0;
        if (c.outcome != WAZA_LOG_GUARDED) {
            g_present.timer = SHOW_BEFORE;
            se_sys_play(SE_RITI);
        }
        to_result(step);
        return 0;

    // Effect types 89, 155, 156: both hands turn over.
    case 500:
        if (ends_nullified(c, step))
            return 0;
        if (!c.other_seat || !c.own_seat) {
            present_table_redraw();
            to_result(step);
            return 0;
        }
        hand_from(c.own_seat, c.own_seat->hai_sub);
        hand_from(c.other_seat, c.other_seat->hai_sub);
        show_before(step, 502);
        return 0;
    case 502:
        if (!timer_out)
            return 0;
        turn_down(c.own, c.other, step, 505);
        return 0;

    // Effect type 90: the own hand turns over.
    case 510:
    // Effect types 65 and 71: the own hand from its other before-copy.
    case 520:
    case 530:
        if (ends_nullified(c, step))
            return 0;
        if (step != 510 && c.outcome == WAZA_LOG_NO_EFFECT) {
            to_result(step);
            return 0;
        }
        if (c.own_seat)
            hand_from(c.own_seat, step == 510 ? c.own_seat->hai_sub : c.own_seat->reserved172);
        show_before(step, step == 510 ? 512 : step == 520 ? 522 : 535);
        return 0;
    case 535:
        if (!timer_out)
            return 0;
        reveal(c.own, SE_TUMORU, step, 20);
        return 0;

    // Effect type 160: the other hand empties slot by slot.
    case 540:
        if (ends_nullified(c, step))
            return 0;
        if (!c.other_seat) {
            to_result(step);
            return 0;
        }
        hand_from(c.other_seat, c.other_seat->hai_sub);
        g_present.tile_i = 0;
        show_before(step, 541);
        return 0;
    case 541:
        if (g_present.tile_i >= 0 && g_present.tile_i < CHANGE_SLOTS && c.other_seat)
            c.other_seat->hai[g_present.tile_i] = 0;
        g_present.timer = 1;
        draw_hand(c.other);
        if (++g_present.tile_i >= CHANGE_SLOTS)
            step = 542;
        return 0;
    case 545:
        if (!timer_out)
            return 0;
        reveal(c.other, SE_DONX, step, 20);
        return 0;

    default:
        return result_steps(step, false);
    }
}

int32_t waza_kouka_mng_draw2(int32_t init)
{
    int32_t& step = g_present.step;
    if (init) {
        step = 0;
        g_present.waza_cur = waza_cur_get();
        g_present.result_shown = 0;
        g_applied = true;  // the short display changes no hand
    }
    present_timer_tick();
    const waza_rec* w = g_present.waza_cur;
    switch (step) {
    case 0: {
        if (!w) {
            // nothing in play: no battle-log line either
            g_present.result_shown = 1;
            step = -1;
            return 0;
        }
        const kouka_cast c = cast_of(w);
        if (c.outcome == WAZA_LOG_UNUSABLE) {
            present_table_redraw();
            step = 20;
            return 0;
        }
        switch (w->kind) {
        case 6: case 17: case 18: case 23: case 25: case 26: case 27: case 29:
            step = 100;
            return 0;
        default:
            // every other kind, hand-changing ones included, shows its line
            present_table_redraw();
            step = 20;
            return 0;
        }
    }
    case 100:
        step = 20;
        return 0;
    case 20:
    case 25:
        return result_steps(step, true);
    default:
        return 1;
    }
}
