// The determinism seam: the one source of outside randomness and time that
// the game stirs into its own random numbers. It stands in for the runtime
// library's rand() and for the tick count wherever game randomness reads
// them. With TAV_SEED=n in the environment both are fixed by n (the tick
// count then advances a fixed 1/60 s per frame), so the same seed and the
// same input give the same match.
#pragma once

#include <cstdint>

// Reads TAV_SEED once; without it the source is seeded from the clock.
// False when TAV_SEED is set but is not a number (the source is then
// seeded from the clock too).
bool seed_init_from_env();
// Fixes the source to a seed (tests, replays).
void seed_set(uint32_t seed);
// True while the source is fixed by a seed.
bool seed_fixed();

// Stands in for the runtime rand(): 0..32767, the Microsoft runtime's
// sequence for the current seed.
int crt_rand();
// Stands in for srand().
void crt_srand(uint32_t seed);

// The tick count that game randomness stirs in: the real GetTickCount, or
// with a fixed seed a clock that moves only with seed_tick_frame().
uint32_t seed_tick_count();
// Called once per frame by the frame loop: advances the fixed clock.
void seed_tick_frame();
