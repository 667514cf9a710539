// The exchange record's small helpers (see waza_xchg.h).
#include "skills/waza_xchg.h"

#include <cstring>

int waza_xchg_count(const waza_xchg_rec& x)
{
    return x.pairs < 0 ? 0 : x.pairs > WAZA_XCHG_MAX ? WAZA_XCHG_MAX : x.pairs;
}

void waza_xchg_clear(waza_xchg_rec& x)
{
    x.pairs = 0;
    std::memset(x.own, 0, sizeof x.own);
    std::memset(x.take, 0, sizeof x.take);
}

bool waza_xchg_push(waza_xchg_rec& x, uint8_t own, uint8_t take)
{
    // The clamped count, not x.pairs, picks the slot: a stored -3 writes entry 0 and leaves the
    // count at 1, while 256 or more is refused before either array is touched.
    const int n = waza_xchg_count(x);
    if (n >= WAZA_XCHG_MAX)
        return false;
    x.own[n] = own;
    x.take[n] = take;
    x.pairs = n + 1;
    return true;
}

bool waza_xchg_taken(const waza_xchg_rec& x, uint8_t c)
{
    if (c == 0)
        return false;
    const int n = waza_xchg_count(x);
    for (int i = 0; i < n; ++i)
        if (x.take[i] == c)
            return true;
    return false;
}
