/*
 * Holds the wars leave flag and zeroes the save's wars progress on request.
 */
#include "menus/wars_state.h"

#include "flow/save.h"

int wars_leave_flag;

void wars_state_clear()
{
    if (!save_rec)
        return;
    save_rec->wars_head = 0;
    save_rec->wars_cleared = 0;
    save_rec->wars_w90640 = 0;
    save_rec->wars_chr = 0;
    save_rec->wars_open = 0;
}
