// Hand shape analysis over random 13-tile hands, and the waits of a tenpai
// hand with their values (34 valuations per call).
#include "mahjong/mati_ten.h"
#include "mahjong/shape.h"
#include "tools/lib/mjhand_eval.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

static void BM_hand_shape(benchmark::State& state)
{
    // The fixed seed gives the same 64 hands each time the function is entered, so timings from
    // different runs can be compared.
    std::mt19937 rng(1);
    std::vector<seat_rec> seats(64);
    for (seat_rec& s : seats) {
        std::memset(&s, 0, sizeof s);
        std::vector<int> deck;
        // Dealing the first 13 tiles of a shuffled deck with four copies of each kind means no
        // hand can hold a fifth copy.
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            for (int c = 0; c < 4; ++c)
                deck.push_back(hai_make(k, c));
        std::shuffle(deck.begin(), deck.end(), rng);
        for (int i = 0; i < 13; ++i)
            s.hai[i] = static_cast<hai_code>(deck[i]);
    }
    shape_rec out;
    size_t i = 0;
    for (auto _ : state) {
        // The hands are taken in rotation, call 64 returning to hand 0, so the timing averages
        // over many shapes.
        hand_shape(&seats[i++ % seats.size()], out);
        benchmark::DoNotOptimize(out.progress);
    }
}
BENCHMARK(BM_hand_shape);

static void BM_mati_ten_get(benchmark::State& state)
{
    static ru3_sys table;
    std::string error;
    int winner = 0;
    if (!mjhand_setup_text(R"({"shoupai":"m1112345678999","param":{"zhuangfeng":0,"menfeng":1}})", table, winner,
                           error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Saved only after the set-up has succeeded, so the early return above has nothing to restore.
    ru3_sys* saved = ru3_sys_cur;
    ru3_sys_cur = &table;
    uint32_t points[MATI_TABLE];
    for (auto _ : state)
        benchmark::DoNotOptimize(mati_ten_get(&table.seat[winner], points));
    // Later benchmarks in the same process must not find the global still pointing at this table.
    ru3_sys_cur = saved;
}
BENCHMARK(BM_mati_ten_get);
