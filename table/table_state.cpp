// The presentations' state-changing steps (see table_state.h).
#include "table/table_state.h"

#include "mahjong/cpu_sute.h"
#include "mahjong/tumo.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"

void hand_start_apply()
{
    mj_kyoku_reset();
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        if (mjgamechr* a = g_mjgamechr[i]) {
            a->sute_sel = -1;
            cpu_reset(a);
        }
}

void kubari_st_apply()
{
    ru3_sys* t = g_mj_client_sys;
    if (!t)
        return;
    const int n = t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num;
    for (int r = 0; r < n; ++r)
        hai_sort(t->seat[r].hai);
}

void waza_kouka_apply() {}
