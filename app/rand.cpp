// The game's random generator; owns the one rand_state of the process.
#include "app/rand.h"

#include "platform/seed.h"

// Holds the one state that rand_stir and the header's rand_next both advance, so the values drawn
// depend on the order of draws and stirs.
rand_state g_rand = {};

void rand_stir(int frame_rate)
{
    int f = frame_rate;
    if (f == 0 || f >= 55)
        f = 60;
    else if (f < 15)
        f = 12;
    // f is 12 to 60 here, negative rates included, so k runs from 80 down to 16 and nothing
    // divides by zero.
    const uint16_t k = static_cast<uint16_t>(960 / f);

    rand_state& s = g_rand;
    rand_shift_history(s);
    uint16_t a = static_cast<uint16_t>(s.V + crt_rand() + k);
    s.C = static_cast<uint16_t>(s.C - k);
    s.L = static_cast<uint16_t>(s.L ^ k);
    s.S0 = static_cast<uint16_t>(s.S0 + a);
    s.S1 = static_cast<uint16_t>(s.S1 + s.C);
    s.S2 = static_cast<uint16_t>(s.S2 + s.L);
    s.N = static_cast<uint16_t>(s.N + 1);
    s.V = static_cast<uint16_t>(a + 1);
    s.R = static_cast<uint16_t>(s.R * k);
    s.V = static_cast<uint16_t>(s.V + s.N + (seed_tick_count() & 0xFFFF));

    int odd = (s.V & 1) + (s.P1 & 1) + (s.P2 & 1) + (s.P3 & 1);
    int even = 4 - odd;
    // V's low bit follows the majority among V, P1, P2 and P3; two against two leaves it.
    if (even > odd)
        s.V = static_cast<uint16_t>(s.V & ~1u);
    else if (odd > even)
        s.V = static_cast<uint16_t>(s.V | 1u);
}

void rand_reset() { g_rand = {}; }
