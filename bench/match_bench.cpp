// Whole matches of computer teams through the match driver: set-up with the
// handshake, one frame per referee step (computer seats, dispatchers,
// endpoints, the real referee), the exit; headless, checks off, the seed
// cycling. Reports hands per second (a hand is an entry into state 415).
#include <benchmark/benchmark.h>

#include "match/pkt_block.h"
#include "tools/lib/mjsim.h"

namespace {

void whole_matches(benchmark::State& state, int seats)
{
    mjsim_opts o;
    o.check = false;
    uint32_t seed = 1;
    int64_t hands = 0;
    std::string error;
    const pkt_block_keeper keep;
    for (auto _ : state) {
        mjsim_teams(o, seats, error);
        const mjsim_match m = mjsim_play(o, seats, seed++);
        hands += m.hands;
        benchmark::DoNotOptimize(m.crc_game);
    }
    state.counters["hands_per_second"] = benchmark::Counter(static_cast<double>(hands), benchmark::Counter::kIsRate);
}

void BM_match_four_seats(benchmark::State& state) { whole_matches(state, 4); }
BENCHMARK(BM_match_four_seats)->Unit(benchmark::kMillisecond);

void BM_match_two_seats(benchmark::State& state) { whole_matches(state, 2); }
BENCHMARK(BM_match_two_seats)->Unit(benchmark::kMillisecond);

}  // namespace
