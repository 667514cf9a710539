// The game's own 16-bit random generator: twelve words mixed by additions,
// rotations and an exclusive-or, stirred once per frame with the runtime's
// rand(), the frame rate and the tick count (all through the seeded source
// of platform/seed.h).
#pragma once

#include <cstdint>

struct rand_state {
    uint16_t V;   // the value
    uint16_t C;   // step counter
    uint16_t L;   // rotated left
    uint16_t R;   // rotated right
    uint16_t S0, S1, S2;  // running sums
    uint16_t N;   // call counter
    uint16_t P1, P2, P3, P4;  // the last four values (P1 the most recent)
};
static_assert(sizeof(rand_state) == 24);

extern rand_state g_rand;

// The last four values move down one place and the current value becomes P1
// (every draw and every stir).
inline void rand_shift_history(rand_state& s)
{
    s.P4 = s.P3;
    s.P3 = s.P2;
    s.P2 = s.P1;
    s.P1 = s.V;
}

// The next value (16 bits) of a state. Inline: the deal and the computer
// players draw hundreds of values a hand, and a call per value showed in the
// profile. A loop that draws many values works on a local copy of g_rand
// (rand_next(copy), then g_rand = copy): the copy stays in registers where
// the global would be written back after every store the loop makes.
inline uint32_t rand_next(rand_state& s)
{
    s.S1 = static_cast<uint16_t>(s.S1 + s.C);
    s.N = static_cast<uint16_t>(s.N + 1);
    s.S2 = static_cast<uint16_t>(s.S2 + s.L);
    rand_shift_history(s);
    const uint16_t x = static_cast<uint16_t>(static_cast<uint16_t>(s.V + s.L + s.R + s.C) ^ s.V);
    s.S0 = static_cast<uint16_t>(s.S0 + x);
    s.R = static_cast<uint16_t>((s.R >> 1) | (s.R << 15));
    s.L = static_cast<uint16_t>((s.L << 1) | (s.L >> 15));
    s.V = static_cast<uint16_t>(x + 1);
    s.C = static_cast<uint16_t>(s.C + 1);
    return s.V;
}

// The next value of the game's generator.
inline uint32_t rand_get() { return rand_next(g_rand); }

// The per-frame stir, with the measured frame rate (0 or >= 55 counts as 60,
// below 15 as 12). Reads crt_rand() and seed_tick_count().
void rand_stir(int frame_rate);
// Back to the all-zero start state (program start; tests and replays).
void rand_reset();
