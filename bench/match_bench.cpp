// Whole matches of computer teams through the match driver: set-up with the
// handshake, one frame per referee step (computer seats, dispatchers,
// endpoints, the real referee), the exit; headless, checks off, the seed
// cycling. Reports hands per second (a hand is an entry into state 415),
// and where the copying goes: team-record copies per hand between the
// referee and the seats, and pages the write watch opened per match.
#include <benchmark/benchmark.h>

#include "match/pkt_block.h"
#include "match/rec_watch.h"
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
    rec_watch_stats_reset();
    int64_t matches = 0;
    for (auto _ : state) {
        mjsim_teams(o, seats, error);
        const mjsim_match m = mjsim_play(o, seats, seed++);
        hands += m.hands;
        ++matches;
        benchmark::DoNotOptimize(m.crc_game);
    }
    state.counters["hands_per_second"] = benchmark::Counter(static_cast<double>(hands), benchmark::Counter::kIsRate);
    const rec_watch_stats st = rec_watch_stats_get();
    if (hands > 0)
        state.counters["team_copies_per_hand"] =
            static_cast<double>(st.short_copies + st.whole_copies) / static_cast<double>(hands);
    if (matches > 0)
        state.counters["pages_opened_per_match"] = static_cast<double>(st.faults) / static_cast<double>(matches);
}

void BM_match_four_seats(benchmark::State& state) { whole_matches(state, 4); }
BENCHMARK(BM_match_four_seats)->Unit(benchmark::kMillisecond);

void BM_match_two_seats(benchmark::State& state) { whole_matches(state, 2); }
BENCHMARK(BM_match_two_seats)->Unit(benchmark::kMillisecond);

}  // namespace
