// The discard written from the chosen hand slot (see hand_sute.h).
#include "table/hand_sute.h"

#include "app/rand.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"

void sute_hai_set(mjgamechr* a, mjbtlteam* team, seat_rec* seat)
{
    if (team)
        team->win_mark = 0;
    if (!a || !seat || a->sute_sel < 0 || a->sute_sel >= 14)
        return;
    int slot = a->sute_sel;
    if (team && team->confusion && !seat->riti) {
        // The shuffle moves the choice over the occupied slots only, so an
        // emptied slot is never discarded.
        int occupied[14];
        int count = 0, at = 0;
        for (int i = 0; i < 14; ++i)
            if (seat->hai[i] != 0) {
                if (i == slot)
                    at = count;
                occupied[count++] = i;
            }
        if (count >= 2) {
            const int r = static_cast<int>(rand_get() % 5);
            slot = occupied[(at - 2 + r + count) % count];
            a->sute_sel = slot;
        }
    }
    seat->sute_hai = seat->hai[slot];
}
