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

// The next value (16 bits).
uint32_t rand_get();
// The per-frame stir, with the measured frame rate (0 or >= 55 counts as 60,
// below 15 as 12). Reads crt_rand() and seed_tick_count().
void rand_stir(int frame_rate);
// Back to the all-zero start state (program start; tests and replays).
void rand_reset();
