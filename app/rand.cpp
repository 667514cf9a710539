// The game's random generator; owns the one rand_state of the process.
#include "app/rand.h"

#include "platform/seed.h"

rand_state g_rand = {};

static uint16_t rotl16(uint16_t v) { return static_cast<uint16_t>((v << 1) | (v >> 15)); }
static uint16_t rotr16(uint16_t v) { return static_cast<uint16_t>((v >> 1) | (v << 15)); }

static void rand_shift_history(rand_state& s)
{
    s.P4 = s.P3;
    s.P3 = s.P2;
    s.P2 = s.P1;
    s.P1 = s.V;
}

uint32_t rand_get()
{
    rand_state& s = g_rand;
    s.S1 = static_cast<uint16_t>(s.S1 + s.C);
    s.N = static_cast<uint16_t>(s.N + 1);
    s.S2 = static_cast<uint16_t>(s.S2 + s.L);
    rand_shift_history(s);
    uint16_t x = static_cast<uint16_t>(static_cast<uint16_t>(s.V + s.L + s.R + s.C) ^ s.V);
    s.S0 = static_cast<uint16_t>(s.S0 + x);
    s.R = rotr16(s.R);
    s.L = rotl16(s.L);
    s.V = static_cast<uint16_t>(x + 1);
    s.C = static_cast<uint16_t>(s.C + 1);
    return s.V;
}

void rand_stir(int frame_rate)
{
    int f = frame_rate;
    if (f == 0 || f >= 55)
        f = 60;
    else if (f < 15)
        f = 12;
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
    if (even > odd)
        s.V = static_cast<uint16_t>(s.V & ~1u);
    else if (odd > even)
        s.V = static_cast<uint16_t>(s.V | 1u);
}

void rand_reset() { g_rand = {}; }
