// The table actors' list and the base record's resets.
#include "match/mjgamechr.h"

mjgamechr* g_mjgamechr[MJGAMECHR_MAX];
int32_t g_mjgamechr_cnt;

bool mjgamechr_list_add(mjgamechr* chr)
{
    if (!chr || g_mjgamechr_cnt < 0 || g_mjgamechr_cnt >= MJGAMECHR_MAX)
        return false;
    chr->disp_no = g_mjgamechr_cnt;
    g_mjgamechr[g_mjgamechr_cnt++] = chr;
    return true;
}

void mjgamechr_list_clear()
{
    for (mjgamechr*& c : g_mjgamechr)
        c = nullptr;
    g_mjgamechr_cnt = 0;
}

void mjgamechr_draw_reset(mjgamechr* chr)
{
    if (!chr)
        return;
    chr->sute_sel = -1;
    for (int32_t& r : chr->plain_req)
        r = 0;
    chr->skill_draw_mode = 0;
    chr->riichi_bonus_flag = 0;
    chr->pref_suit = 0;
}
