// Valuing winning hands: arrangements, yaku, fu, han, points and payments
// (agari_best and agari_ten_pay) over the hands of the scored-hands file that
// the game can take. The tables are built before timing; the timed path
// copies a table state and values its hand, with no heap allocation (the
// "allocs" counter counts any made on the path).
#include "test_paths.h"
#include "mahjong/naki.h"
#include "mahjong/ten.h"
#include "tools/lib/json_lite.h"
#include "tools/lib/mjhand_eval.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <time.h>
#include <vector>

// The program's allocation count (the other benchmarks read it too).
long g_allocs = 0;

// Counting every allocation of the program, the nothrow and array forms too, so that
// every new meets its own delete (the engine makes its objects with nothrow new).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n)
{
    ++g_allocs;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    ++g_allocs;
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct Hand {
    ru3_sys table;
    int winner;
};

const std::vector<Hand>& hands()
{
    static std::vector<Hand> list = [] {
        std::vector<Hand> out;
        std::ifstream f(tav_test_shared_file("data/scored-hands/hule.json"), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        json_value all;
        std::string error;
        if (!f || !json_parse(ss.str(), all, error))
            return out;
        for (const json_value& e : all.items) {
            Hand h;
            std::string why;
            if (const json_value* in = e.get("in"); in && mjhand_setup(*in, h.table, h.winner, why))
                out.push_back(h);
        }
        return out;
    }();
    return list;
}

ru3_sys g_table;

// Values the hand of the current table state.
inline int value_current(int winner)
{
    if (!agari_best(&g_table.seat[winner]))
        return 0;
    agari_ten_pay();
    return g_table.seat[winner].agari_sel.points;
}

inline int value_hand(const Hand& h)
{
    g_table = h.table;
    ru3_sys_cur = &g_table;
    return value_current(h.winner);
}

double now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);  // CPU time: other processes do not count
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

}  // namespace

// Mean time per valued hand, cycling through the hands; each step also
// copies the hand's 5600-byte table state into place (about 30 MB of them).
static void BM_agari_value(benchmark::State& state)
{
    const std::vector<Hand>& list = hands();
    if (list.empty()) {
        state.SkipWithError("the scored-hands file was not found");
        return;
    }
    size_t i = 0;
    long allocs = g_allocs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value_hand(list[i]));
        if (++i == list.size())
            i = 0;
    }
    state.counters["allocs"] = static_cast<double>(g_allocs - allocs);
    state.counters["hands"] = static_cast<double>(list.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_agari_value);

// The median over the hands of each hand's valuation time (thread CPU time): the table state
// is put in place first, then valued VALUE_REPEAT times (valuing reads nothing that it
// writes). Reading the thread's CPU clock is a system call of about 1.3 us here, which
// lands in the interval once: over 200 valuations it adds under 0.01 us to each (over 20
// it added 0.07).
constexpr int VALUE_REPEAT = 200;

static void BM_agari_value_median(benchmark::State& state)
{
    const std::vector<Hand>& list = hands();
    if (list.empty()) {
        state.SkipWithError("the scored-hands file was not found");
        return;
    }
    std::vector<double> per_hand(list.size());
    long allocs = g_allocs;
    for (auto _ : state) {
        for (size_t i = 0; i < list.size(); ++i) {
            g_table = list[i].table;
            ru3_sys_cur = &g_table;
            double t0 = now_ns();
            for (int k = 0; k < VALUE_REPEAT; ++k)
                benchmark::DoNotOptimize(value_current(list[i].winner));
            per_hand[i] = (now_ns() - t0) / VALUE_REPEAT;
        }
    }
    long made = g_allocs - allocs;
    std::vector<double> sorted = per_hand;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    state.counters["median_ns"] = sorted[sorted.size() / 2];
    std::sort(sorted.begin(), sorted.end());
    state.counters["p90_ns"] = sorted[sorted.size() * 9 / 10];
    state.counters["allocs"] = static_cast<double>(made);
}
BENCHMARK(BM_agari_value_median)->Iterations(1)->Unit(benchmark::kMillisecond);
