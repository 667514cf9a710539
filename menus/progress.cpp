// Progress queries of the menus.
#include "menus/progress.h"

#include "flow/save.h"

int expert_chk()
{
    if (!save_rec)
        return 0;
    const gameflag_rec& r = *save_rec;
    if (r.content_a && r.content_b)
        return r.expert_a && r.expert_b ? 1 : 0;
    if (r.content_a)
        return int(r.expert_a);
    if (r.content_b)
        return int(r.expert_b);
    return 0;
}

int sp14_get_a() { return save_rec ? int(save_rec->sp14_a) : 0; }
int sp14_get_b() { return save_rec ? int(save_rec->sp14_b) : 0; }

int sp_unlock_get()
{
    if (!save_rec)
        return 0;
    const gameflag_rec& r = *save_rec;
    const int a = r.prog_flag[PROG_MAP_A];
    const int b = r.prog_flag[PROG_MAP_B];
    if (r.content_b && !r.content_a)
        return b;
    if (r.content_a && r.content_b)
        return b ? b : a;
    return a;
}
