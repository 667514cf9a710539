// The exhaustive draw (draw state 409): the announcer calls the drawn hand,
// every seat in turn shows its tenpai or noten plate and lays its hand open,
// the scores count to their settled values 100 points a frame, and the
// table fades out.
#include "app/fade.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/voice.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "platform/input_words.h"
#include "table/chr_para.h"
#include "table/hand_draw.h"
#include "table/hud.h"
#include "table/present.h"
#include "table/table_blk.h"
#include "table/table_services.h"

namespace {

// Presents a drawn hand as one state machine in g_present.step, called once per frame until it
// returns 1. After the announcement, steps 100, 101 and 110 loop over the actors by seat_i, step
// 200 counts the scores, and steps 1000 and 1001 fade out. The count moves each seat's own ten
// toward ten_new, so the check for a seat without points must come after it. The plate helpers
// draw on each actor's table_blk sprites, using textures shared with the round plate.
constexpr int32_t DRAW_CALL_TIME = 1920;
constexpr int32_t SEAT_SHOW_TIME = 1920;
constexpr int32_t SETTLED_WAIT = 960;
constexpr int SE_TAOSU = 23;
constexpr int32_t PLATE_DRAWN_HAND = 11;

int actor_count()
{
    return g_mjgamechr_cnt < 0 ? 0 : g_mjgamechr_cnt > MJGAMECHR_MAX ? MJGAMECHR_MAX : g_mjgamechr_cnt;
}

// The seats' sprites let go of the shared textures first; only then does rname_draw_off take down
// the round plate that those textures go with.
void plates_off()
{
    for (int i = 0; i < actor_count(); ++i)
        if (g_mjgamechr[i])
            rname_chr_off(g_mjgamechr[i]);
    rname_draw_off();
}

// One frame of the count: true when every seat shows its settled score.
bool count_scores()
{
    bool settled = true;
    for (int i = 0; i < actor_count(); ++i) {
        mjgamechr* a = g_mjgamechr[i];
        if (!a || !a->seat)
            continue;
        // Writes the seat's real score, not a display copy, so ten equals ten_new once the count
        // has settled.
        a->seat->ten = ten_step_toward(a->seat->ten, a->seat->ten_new);
        if (a->seat->ten != a->seat->ten_new)
            settled = false;
    }
    for (int i = 0; i < actor_count(); ++i)
        if (g_mjgamechr[i])
            chr_para_draw(g_mjgamechr[i]);
    return settled;
}

// Two seats: the far seat ended the hand with no points left.
bool far_seat_out()
{
    // Starts at 1 because actor 0 is the near seat. A score of exactly 0 counts as out.
    for (int i = 1; i < actor_count(); ++i)
        if (g_mjgamechr[i] && g_mjgamechr[i]->seat && g_mjgamechr[i]->seat->ten < 1)
            return true;
    return false;
}

}  // namespace

// Moves by 100 and lands exactly on the target when less than 100 is left, so it cannot overshoot:
// 24950 toward 25000 gives 25000 at once, and 25000 toward 26500 takes 15 calls.
int32_t ten_step_toward(int32_t shown, int32_t target)
{
    if (shown < target)
        return target - shown < 100 ? target : shown + 100;
    if (shown > target)
        return shown - target < 100 ? target : shown - 100;
    return shown;
}

// Shows plate cell n at the actor's place on the table; a negative n or an actor without a
// table_blk shows nothing. rname_load comes first because the sprites below use the plate
// textures.
void rname_chr_on(mjgamechr* a, int32_t n)
{
    table_blk* b = table_blk_of(a);
    if (!b || n < 0)
        return;
    rname_load();
    int x = 0, y = 0;
    rname_seat_place(b->layout, b->pos, x, y);
    if (b->plate_frame) {
        spr_set(b->plate_frame, g_hud.plate_frame_tex, x, y, 0, 0, RNAME_FRAME_W, RNAME_FRAME_H, 104);
        b->plate_frame->visible = 1;
    }
    if (b->plate_cell) {
        // Cells are stacked 14 to a column, so n 16 is column 1, row 2. The cell is set in from
        // the frame's corner by RNAME_CELL_IN.
        spr_set(b->plate_cell, g_hud.plate_cell_tex, x + RNAME_CELL_IN, y + RNAME_CELL_IN, RNAME_CELL_W * (n / 14),
                RNAME_CELL_H * (n % 14), RNAME_CELL_W, RNAME_CELL_H, 105);
        b->plate_cell->visible = 1;
    }
}

void rname_chr_off(mjgamechr* a)
{
    table_blk* b = table_blk_of(a);
    if (!b)
        return;
    for (spr_entry* s : {b->plate_frame, b->plate_cell})
        if (s) {
            s->visible = 0;
            spr_tex_set(s, nullptr);  // the shared plate textures go with the round plate
        }
}

int32_t ryu_draw_ctrl(int32_t init)
{
    if (init)
        g_present.step = 0;
    present_timer_tick();
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    switch (g_present.step) {
    case 0:
        g_present.voice_on = mj_voice(VOICE_DRAWN_HAND);
        rname_draw_on(PLATE_DRAWN_HAND);
        g_present.timer = DRAW_CALL_TIME;
        g_present.step = 1;
        return 0;
    case 1:
        // The end of the voice counts only if one started; without it, decide or the timer ends
        // the call.
        if (decide || g_present.timer <= 0 || (g_present.voice_on && voice_is_end())) {
            voice_stop();
            g_present.seat_i = 0;
            g_present.step = 100;
        }
        return 0;
    case 100: {
        mjgamechr* a = g_present.seat_i < actor_count() ? g_mjgamechr[g_present.seat_i] : nullptr;
        // A slot with no actor or no seat goes straight to the next one, so a gap does not stop
        // the loop.
        if (!a || !a->seat) {
            g_present.step = 110;
            return 0;
        }
        const bool tenpai = a->seat->tenpai != 0;
        g_present.timer = SEAT_SHOW_TIME;
        rname_chr_on(a, tenpai ? 1 : 0);
        // The result is not kept: step 101 waits for decide or the time, not for this voice to
        // end.
        mj_voice(tenpai ? VOICE_TENPAI : VOICE_NOTEN);
        se_sys_play(SE_TAOSU);
        hand_open_draw(a, 0);
        g_present.step = 101;
        return 0;
    }
    case 101:
        if (decide || g_present.timer <= 0)
            g_present.step = 110;
        return 0;
    case 110:
        ++g_present.seat_i;
        g_present.step = g_present.seat_i < actor_count() ? 100 : 200;
        return 0;
    case 200:
        // One step of the count per call. Decide is not looked at here, so the count cannot be
        // skipped.
        if (count_scores()) {
            g_present.timer = SETTLED_WAIT;
            g_present.step = 201;
        }
        return 0;
    case 201:
        // Only a two-actor table records a winner and a loser here, and only when the far seat has
        // run out of points.
        if (decide || g_present.timer <= 0)
            g_present.step = actor_count() == 2 && far_seat_out() ? 300 : 1000;
        return 0;
    case 300:
        plates_off();
        // Actor 0 is taken as the winner and actor 1 as the loser, which fits because step 201
        // comes here only when actor 1 has no points left.
        g_present.win_team = g_mjgamechr[0] ? g_mjgamechr[0]->team : nullptr;
        g_present.lose_team = g_mjgamechr[1] ? g_mjgamechr[1]->team : nullptr;
        g_present.step = 310;
        return 0;
    case 310:
        g_present.step = 1000;
        return 0;
    case 1000:
        fade_out();
        g_present.step = 1001;
        return 0;
    case 1001:
        if (fade_state.done) {
            // Waits for the fade to finish so that the plates do not disappear in view. After step
            // 300 they are already off.
            plates_off();
            g_present.step = -1;
        }
        return 0;
    default:
        return 1;
    }
}
