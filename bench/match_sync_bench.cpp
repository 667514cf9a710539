// The two copies between the referee's record and the seats' side that every
// request and answer of a match makes (ser_to_chr_sync, chr_to_ser_sync):
// the table state and every team record, about 1 MB at four seats. The
// match is connected before timing; the timed path allocates nothing.
#include "app/mem_tag.h"
#include "match/mj_main.h"
#include "match/mjgamepkt.h"
#include "match/ser_mng.h"

#include <benchmark/benchmark.h>

namespace {

void connect(int layout)
{
    mj_default_set();
    g_mj_setting.layout = layout;
    mj_main_connect(g_mj_setting);
}

void release()
{
    mjgamechr_free_all();
    mjgamepkt_free_all();
    ser_mng_free();
    while (ru3_sys_stack.depth > 0)
        ru3_sys_pop();
    if (ru3_sys_cur)
        ru3_sys_free();
    g_mj_client_sys = nullptr;
}

void BM_SyncRequestAndAnswer(benchmark::State& state)
{
    connect(static_cast<int>(state.range(0)));
    const uint32_t blocks = mem_tag_count();
    for (auto _ : state) {
        ser_to_chr_sync();
        chr_to_ser_sync();
        benchmark::DoNotOptimize(g_ser_game->team[0].pks);
    }
    state.counters["allocs"] = static_cast<double>(mem_tag_count() - blocks);
    state.SetBytesProcessed(state.iterations() * 2 *
                            static_cast<int64_t>(sizeof(ru3_sys) + g_ser_game->team_cnt * sizeof(mjbtlteam)));
    release();
}
BENCHMARK(BM_SyncRequestAndAnswer)->Arg(1)->Arg(2);

}  // namespace
