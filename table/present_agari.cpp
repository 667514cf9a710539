// The win presented (draw states 400 and 403): the winning hand laid open
// and its yaku rolled into the result window with the announcer's voices,
// then the points and the limit name; the guard plate over the losing team,
// the scores counted 1000 points a frame, the characters' lines and the
// rewards of a win by the player.
#include "app/bgm.h"
#include "app/se.h"
#include "app/voice.h"
#include "mahjong/ru3_sys.h"
#include "match/chr_find.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/agari_d.h"
#include "table/hand_draw.h"
#include "table/hud.h"
#include "table/present.h"
#include "table/serifu.h"
#include "table/table_services.h"
#include "table/table_state.h"

#include <algorithm>

namespace {

// Presents a win through two step machines, agari for the hand and its yaku and agari_ten for the
// scores, lines and rewards. Each is called again and again, returning 0 while it runs and 1 at
// its end, and its first call needs a nonzero init. Both keep their place in g_present.step and
// their waits in g_present.timer, so they cannot run at the same time. They also share g_agari_d:
// agari counts the shown rows in it, and agari_ten notes there who won and who went bust before
// choosing the lines.
constexpr int SE_TEN = 17;
constexpr int SE_TUMO = 18;
constexpr int SE_YAKU = 20;
constexpr int SE_YAKUX = 21;

// The waits are in the timer's units of 1/960 s: 600 is 0.625 s and 960 is one second. COUNT_STEP
// is in points.
constexpr int32_t OPEN_WAIT = 600;
constexpr int32_t ROW_TIME = 900;
constexpr int32_t TOTAL_TIME = 960;
constexpr int32_t PLATE_TIME = 960;
constexpr int32_t COUNT_STEP = 1000;

constexpr int32_t LINE_OPP_BUST = 7;
constexpr int32_t LINE_OWN_BUST = 8;
constexpr int32_t LINE_WON = 9;
constexpr int32_t LINE_LOST = 10;

// The slot of the running count sound, kept so that it can be stopped; null when none plays.
se_slot_t* g_count_se = nullptr;

int actor_count()
{
    // Held to the array size, so loops over g_mjgamechr can use it as their bound.
    return g_mjgamechr_cnt < 0 ? 0 : g_mjgamechr_cnt > MJGAMECHR_MAX ? MJGAMECHR_MAX : g_mjgamechr_cnt;
}

bool four_seats() { return g_mj.set.layout == MJ_LAYOUT_FOUR || actor_count() > 2; }

seat_rec* winner_seat()
{
    ru3_sys* t = g_mj_client_sys;
    if (!t || t->agari_no < 0 || t->agari_no >= 4)
        return nullptr;
    // agari_no is mapped to a table seat, and the mask keeps the index within the four seats.
    return &t->seat[t->seki_map[t->agari_no] & 3];
}

void count_se_stop()
{
    if (g_count_se) {
        se_slot_free(g_count_se);
        // Nulling the pointer makes a second stop harmless.
        g_count_se = nullptr;
    }
}

int32_t count_toward(int32_t shown, int32_t target)
{
    // The last step is cut short so the target is never passed: 24500 toward 27900 shows 25500,
    // 26500, 27500 and then 27900.
    if (shown < target)
        return target - shown < COUNT_STEP ? target : shown + COUNT_STEP;
    if (shown > target)
        return shown - target < COUNT_STEP ? target : shown - COUNT_STEP;
    return shown;
}

// The next row's wait is over: the voice it played ended, or, without a
// voice, its time ran out.
bool row_wait_over()
{
    return g_agari_d && ((g_agari_d->voice_on && voice_is_end()) || (!g_agari_d->voice_on && g_present.timer <= 0));
}

}  // namespace

int32_t agari(int32_t init)
{
    int32_t& step = g_present.step;
    // Only the step is reset; step 0 sets the timer itself.
    if (init)
        step = 0;
    present_timer_tick();
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    switch (step) {
    case 0:
        bgm_fadeout();
        se_sys_play(SE_TUMO);
        agari_d_ahead();
        g_present.timer = OPEN_WAIT;
        step = 101;
        return 0;
    case 101: {
        if (g_present.timer > 0)
            return 0;
        seat_rec* seat = winner_seat();
        mjgamechr* w = seat ? mjgamechr_by_seat(seat) : nullptr;
        // Without a winner found no hand is opened and no teams are noted, but the sequence still
        // goes on.
        if (w)
            hand_open_draw(w, 1);
        g_agari_skip = 0;
        agari_d_init();
        if (w) {
            g_present.win_team = w->team;
            g_present.lose_team = team_other_get(w->team);
        }
        dora_draw();
        if (w && actor_count() > 0 && w == g_mjgamechr[0])
            suka_init(w);
        agari_d_draw();
        step = 1;
        return 0;
    }
    case 1: {
        if (g_present.timer > 0 || !g_agari_d)
            return 0;
        seat_rec* seat = winner_seat();
        const agari_rec* r = seat ? &seat->agari_sel : nullptr;
        const int rows = r ? std::min<int>(r->yaku_cnt, AGARI_ROWS) : 0;
        // Also taken at once when there is no winner, since rows is then 0.
        if (g_agari_d->rows_shown >= rows) {
            step = 10;
            return 0;
        }
        g_agari_d->voice_on = 0;
        // A press here is remembered, and step 2 acts on it at the next call.
        if (decide)
            g_agari_skip = 1;
        const yaku_ent& y = r->yaku[g_agari_d->rows_shown];
        const int32_t v = agari_yaku_voice(y.id, y.fan);
        // A negative number means no voice; voice_on stays 0 and the row then waits on its timer.
        g_agari_d->voice_on = v >= 0 ? mj_voice(v) : 0;
        g_present.timer = ROW_TIME;
        se_sys_play(SE_YAKU);
        // Raised before the redraw so the new row is part of it.
        ++g_agari_d->rows_shown;
        agari_d_draw();
        step = 2;
        return 0;
    }
    case 2:
        if (!g_agari_d)
            return 0;
        if (decide || g_agari_skip) {
            // Clearing the flag keeps one press from skipping the totals as well. All rows are
            // marked shown and the timer is zeroed, so step 1 goes straight on to the totals.
            g_agari_skip = 0;
            g_present.timer = 0;
            seat_rec* seat = winner_seat();
            g_agari_d->rows_shown = seat ? std::min<int>(seat->agari_sel.yaku_cnt, AGARI_ROWS) : 0;
            agari_d_draw();
            step = 1;
        } else if (row_wait_over()) {
            // A voice can end before ROW_TIME does; without this, step 1 would wait out the rest.
            g_present.timer = 0;
            step = 1;
        }
        return 0;
    case 10: {
        // Cuts off a row's voice that may still be playing before the limit name is announced.
        voice_stop();
        if (!g_agari_d) {
            step = 20;
            return 0;
        }
        g_agari_d->totals_shown = 1;
        seat_rec* seat = winner_seat();
        const int32_t v = seat ? agari_limit_voice(seat->agari_sel.limit_level) : -1;
        g_agari_d->voice_on = v >= 0 ? mj_voice(v) : 0;
        se_sys_play(SE_YAKUX);
        g_present.timer = TOTAL_TIME;
        agari_d_draw();
        step = 11;
        return 0;
    }
    case 11:
        if (decide || g_agari_skip) {
            g_agari_skip = 0;
            g_present.timer = 0;
            step = 20;
        } else if (row_wait_over()) {
            step = 20;
        }
        return 0;
    case 20:
        step = 30;
        return 0;
    case 30:
        step = 100;
        return 0;
    // Step 100 has no case of its own and ends here.
    default:
        voice_stop();
        return 1;
    }
}

int32_t agari_ten(int32_t init)
{
    int32_t& step = g_present.step;
    if (init) {
        step = 0;
        // Done once per win, before step 10 starts comparing ten with ten_new.
        agari_ten_apply();
    }
    present_timer_tick();
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    const int n = actor_count();
    mjgamechr* first = n > 0 ? g_mjgamechr[0] : nullptr;
    mjgamechr* second = n > 1 ? g_mjgamechr[1] : nullptr;
    switch (step) {
    case 0: {
        // Goes on to the count unless a guard plate is found below, which inserts step 1. With
        // four seats the plate is never looked for.
        step = 2;
        if (four_seats())
            return 0;
        seat_rec* seat = winner_seat();
        mjgamechr* w = seat ? mjgamechr_by_seat(seat) : nullptr;
        mjbtlteam* lose = w ? team_other_get(w->team) : nullptr;
        // lose is set only when a winner was found, so seat is not null where it is read here.
        const int32_t plate = lose ? agari_guard_plate(*lose, seat->agari_sel) : -1;
        if (plate >= 0) {
            rname_draw_on(plate);
            g_present.timer = PLATE_TIME;
            step = 1;
        }
        return 0;
    }
    case 1:
        if (decide || g_present.timer <= 0) {
            rname_draw_off();
            step = 2;
        }
        return 0;
    case 2:
        // Frees a slot left from before, as the next line overwrites the pointer.
        count_se_stop();
        g_count_se = se_play("SEID_MA_TEN", 1, SE_KIND_SE);
        step = 10;
        return 0;
    case 10: {
        bool settled = true;
        for (int i = 0; i < n; ++i) {
            seat_rec* s = g_mjgamechr[i] ? g_mjgamechr[i]->seat : nullptr;
            if (!s)
                continue;
            // A press jumps every seat to its final score in the same frame.
            s->ten = decide ? s->ten_new : count_toward(s->ten, s->ten_new);
            // One seat still counting keeps the step running for all.
            settled &= s->ten == s->ten_new;
        }
        chr_para_draw_all();
        if (settled) {
            count_se_stop();
            step = 20;
        }
        return 0;
    }
    case 20: {
        se_one_stop();
        seat_rec* seat = winner_seat();
        mjgamechr* w = seat ? mjgamechr_by_seat(seat) : nullptr;
        if (g_agari_d && first && first->seat) {
            const int32_t mine = first->seat->ten;
            // A missing second actor counts as 1 point, so it is never taken for bust.
            const int32_t theirs = second && second->seat ? second->seat->ten : 1;
            // The two bust flags exclude each other here: if both scores are at 0 or below, only
            // own_bust is set.
            if (mine > 0 && theirs < 1)
                g_agari_d->opp_bust = 1;
            if (mine <= 0)
                g_agari_d->own_bust = 1;
            // The flags are seen from the first actor, so any other winner, or none found, counts
            // as the opponent's win. Rewards are set up only for a win by the first actor outside
            // four-seat play.
            if (w != first)
                g_agari_d->opp_won = 1;
            else if (!four_seats())
                agari_reward_set();
        }
        const agari_d_rec* d = g_agari_d;
        if (four_seats()) {
            if (w)
                serifu_set_A(w, LINE_WON);
        } else if (first && d) {
            // A bust outranks the plain result, so the won and lost lines are used only when
            // neither side is out.
            serifu_set_A(first, d->opp_bust   ? LINE_OPP_BUST
                                : d->own_bust ? LINE_OWN_BUST
                                : d->opp_won  ? LINE_LOST
                                              : LINE_WON);
        }
        // Comes after agari_reward_set, and runs once because the step moves on below.
        agari_rewards_pay();
        serifu_ctrl_step(1);
        step = 21;
        return 0;
    }
    case 21:
        if (serifu_ctrl())
            step = 22;
        return 0;
    case 22: {
        // Four-seat play has only the winner's line, so it ends here.
        if (four_seats()) {
            step = 100;
            return 0;
        }
        const agari_d_rec* d = g_agari_d;
        if (second && d)
            serifu_set_A(second, d->opp_bust   ? LINE_OWN_BUST
                                 : d->own_bust ? LINE_OPP_BUST
                                 : d->opp_won  ? LINE_WON
                                               : LINE_LOST);
        serifu_ctrl_step(1);
        step = 23;
        return 0;
    }
    case 23:
        if (serifu_ctrl()) {
            serifu_all_off();
            step = 24;
        }
        return 0;
    case 24:
        bgm_stop();
        step = 100;
        return 0;
    default:
        // Step 100, set by steps 22 and 24, ends the sequence here.
        return step > 55 ? 1 : 0;
    }
}
