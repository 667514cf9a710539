// The wait hint of the hand cursor on a hand where every discard keeps the
// hand ready (the nine gates with a fifth tile): 14 slots valued over every
// kind. Goal: at most 1 ms a call.
#include "table/machi_hint.h"

#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "tools/lib/mjhand_eval.h"

#include <benchmark/benchmark.h>

#include <memory>

static void BM_machi_hint_make(benchmark::State& state)
{
    static ru3_sys table;
    std::string error;
    int winner = 0;
    if (!mjhand_setup_text(R"({"shoupai":"m11123455678999","param":{"zhuangfeng":0,"menfeng":1}})", table, winner,
                           error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ru3_sys* saved = ru3_sys_cur;
    ru3_sys_cur = &table;
    auto team = std::make_unique<mjbtlteam>();
    mjgamechr a{};
    a.seat = &table.seat[winner];
    a.team = team.get();
    for (auto _ : state) {
        machi_hint_make(&a);
        benchmark::DoNotOptimize(g_machi[0].count);
    }
    int slots = 0;
    for (const machi_rec& r : g_machi)
        slots += r.count > 0;
    state.counters["ready_slots"] = slots;
    ru3_sys_cur = saved;
}
BENCHMARK(BM_machi_hint_make)->Unit(benchmark::kMicrosecond);
