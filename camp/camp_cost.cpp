// The camp's answer step of the yes/no box.
#include "camp/camp_cost.h"

#include "app/se.h"
#include "menus/yesno.h"

int camp_cost_poll()
{
    const int r = yesno_poll();
    if (r < 0)
        return 0;
    se_sys_play(0);
    yesno_close();
    return r == 1 ? 1 : -1;
}
