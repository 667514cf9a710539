// The player's seat (see seat_human.h).
#include "match/seat_human.h"

#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "table/haisel.h"

bool seat_is_human(const mjgamechr* a)
{
    if (!a || !a->team || !a->seat)
        return false;
    return a->team->cpu_flag == 0 && !g_mj.set.cpu_only && !a->sw.auto_play;
}

int32_t seat_human_sute(mjgamechr* a, int32_t open, int32_t riichi)
{
    // The frame that opens the cursor reads no input: the decide that chose
    // a command never chooses a tile too.
    if (open)
        return haisel_open(a, riichi) ? -1 : -2;
    return haisel_ctrl(a);
}
