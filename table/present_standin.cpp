// Stand-ins for the presentations of the referee's draw states, until the
// table's own presentations replace them (strong definitions elsewhere win
// over these weak ones). Each runs the state-changing step, redraws the
// table and finishes; the deal shows the dora stacks and the remaining tiles, and the
// seats' speech lines are spoken through the speech-line controller.
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "table/hand_draw.h"
#include "table/hud.h"
#include "table/serifu.h"
#include "table/table_services.h"
#include "table/table_state.h"

#define TAV_WEAK __attribute__((weak))

namespace {

void table_redraw()
{
    hand_draw_all();
    river_draw_all();
    chr_para_draw_all();
    para_draw_set();
}

int32_t redraw_done(int32_t init)
{
    if (init)
        table_redraw();
    return 1;
}

mjgamechr* actor_of(const seat_rec* seat)
{
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        if (g_mjgamechr[i] && seat && g_mjgamechr[i]->seat == seat)
            return g_mjgamechr[i];
    return nullptr;
}

}  // namespace

TAV_WEAK int32_t kubari_st_ctrl(int32_t init)
{
    if (init) {
        kubari_st_apply();
        g_hud.dora_on = 1;
        g_hud.nokori_on = 1;
    }
    return redraw_done(init);
}

TAV_WEAK int32_t tumo_draw_ctrl(int32_t init) { return redraw_done(init); }
TAV_WEAK int32_t sute_draw_ctrl(int32_t init, int32_t) { return redraw_done(init); }
TAV_WEAK int32_t waza_serifu_ctrl(int32_t init) { return redraw_done(init); }

TAV_WEAK int32_t waza_kouka_mng_draw(int32_t init)
{
    if (init)
        waza_kouka_apply();
    return redraw_done(init);
}

TAV_WEAK int32_t seat_serifu_ctrl(int32_t init, seat_rec* seat, int32_t line)
{
    if (init) {
        table_redraw();
        mjgamechr* a = actor_of(seat);
        if (!a)
            return 1;
        serifu_set_A(a, line);
        return serifu_ctrl_step(1);
    }
    return serifu_ctrl();
}

TAV_WEAK int32_t naki_kaihi_ctrl(int32_t init, int32_t) { return redraw_done(init); }
TAV_WEAK int32_t agari(int32_t init) { return redraw_done(init); }
TAV_WEAK int32_t agari_ten(int32_t init) { return redraw_done(init); }
TAV_WEAK int32_t agari_exit_ctrl(int32_t init) { return redraw_done(init); }
