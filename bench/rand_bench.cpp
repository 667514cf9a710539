// The random generator and the random deck.
#include "app/rand.h"
#include "mahjong/rand_deck.h"

#include <benchmark/benchmark.h>

static void BM_rand_get(benchmark::State& state)
{
    // Reset once, outside the timing: the loop then walks on through one sequence.
    rand_reset();
    for (auto _ : state)
        benchmark::DoNotOptimize(rand_get());
}
BENCHMARK(BM_rand_get);

static void BM_rand_deck_make(benchmark::State& state)
{
    rand_deck deck;
    uint32_t seed = 0;
    for (auto _ : state) {
        // The mask keeps seeds within 0 to 65535, so pass 65536 starts again at seed 0.
        rand_deck_make(deck, seed++ & 0xFFFF);
        benchmark::DoNotOptimize(deck.value[99]);
    }
}
BENCHMARK(BM_rand_deck_make);
