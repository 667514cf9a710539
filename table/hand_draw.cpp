// Hand drawing of the table screen: the last hand slot in use.
#include "table/hand_draw.h"

#include "match/mjgamechr.h"

int hand_last_slot(const mjgamechr* a)
{
    if (!a || !a->seat)
        return 13;
    const int melds = a->seat->naki_cnt < 0 ? 0 : a->seat->naki_cnt > 4 ? 4 : a->seat->naki_cnt;
    return 13 - 3 * melds;
}
