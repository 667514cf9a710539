// Random pool B (see rand_deck_b.h).
#include "flow/rand_deck_b.h"

#include "app/rand.h"

// Serves one shared deck by cursor: while that is 0 or 100, the next get reshuffles from rand_get
// and returns entry 0.
rand_deck g_rand_deck_b = {};

void rand_deck_b_make(uint32_t seed) { rand_deck_make(g_rand_deck_b, seed & 0xFFFF); }

int rand_deck_b_get()
{
    rand_deck& d = g_rand_deck_b;
    if (d.cursor >= 1 && d.cursor <= 99)
        return d.value[d.cursor++];
    rand_deck_make(d, rand_get() & 0xFFFF);
    d.cursor = 1;
    return d.value[0];
}
