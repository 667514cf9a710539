// Dora, fu, han and points.
#include "mahjong/ten.h"

int dora_seat_count(const seat_rec* s, int which)
{
    const ru3_sys* t = ru3_sys_cur;
    if (which == 1 && !s->riti)
        return 0;
    int cnt[64] = {};
    for (int i = 0; i < 16; ++i)
        if (s->hai[i])
            ++cnt[s->hai[i] & 63];
    int melds = s->naki_cnt < 0 ? 0 : s->naki_cnt > 4 ? 4 : s->naki_cnt;
    for (int m = 0; m < melds; ++m)
        for (int j = 0; j < 4; ++j)
            if (s->naki[m].tiles[j])
                ++cnt[s->naki[m].tiles[j] & 63];
    int shown = t->dora_cnt < 0 ? 0 : t->dora_cnt > 5 ? 5 : t->dora_cnt;
    int n = 0;
    for (int i = 0; i < shown; ++i) {
        int p = ((t->dead_pos + 2 * i + which) % 136 + 136) % 136;
        int k = t->yama[p].hai & 63;
        if (k >= 1 && k <= HAI_KIND_MAX)
            n += cnt[dora_next[k]];
    }
    return n;
}
