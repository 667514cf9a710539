// PROVISIONAL
#include "match/mjgamechr.h"
mjgamechr* mjgamechr_list[4];
int mjgamechr_cnt;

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
    if (!team || mjgamechr_cnt > 2 || mjgamechr_cnt < 2 || !mjgamechr_list[1])
        return 0;
    return mjgamechr_list[1]->team == team ? 1 : 0;
}
