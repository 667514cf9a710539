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

// ---------------------------------------------------------------------------
// Finders of the computer's play: whether an actor may call, and whether a
// team is the second actor's at a two-actor table.

int naki_off_chk(const mjgamechr* a)
{
    if (!a)
        return 1;
    if (a->team && a->team->no_calls)
        return 1;
    const int32_t mode = g_mj_setting.match_mode;
    if ((mode == 4 || mode == 12 || mode == 24 || mode == 41) && a->disp_no == 1)
        return 1;
    if (mode == 5 && (a->disp_no == 0 || a->disp_no == 1))
        return 1;
    return 0;
}

int chr2_team_chk(const mjbtlteam* team)
{
    if (!team || g_mjgamechr_cnt != 2 || !g_mjgamechr[1])
        return 0;
    return g_mjgamechr[1]->team == team ? 1 : 0;
}
