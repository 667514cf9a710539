// The save record on the real file layer: a slot write (write, flush,
// rename) and a slot load with its checks, per call; the checks alone; and
// a mode change's work besides the save (party totals and default skills);
// and the party application of a match set-up.
#include "bench_folder.h"

#include "app/file_io.h"
#include "app/gameflag.h"
#include "app/sys_file.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/hensei.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/save_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct save_folder : bench_folder {
    save_folder() : bench_folder("save", save_writer::started(kBenchHero, 1).bytes()) {}
};

}  // namespace

static void BM_save_slot_write(benchmark::State& state)
{
    save_folder f;
    for (auto _ : state)
        benchmark::DoNotOptimize(save_slot_write());
}
BENCHMARK(BM_save_slot_write)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_save_slot_load(benchmark::State& state)
{
    save_folder f;
    save_slot_write();
    for (auto _ : state)
        benchmark::DoNotOptimize(save_slot_load());
}
BENCHMARK(BM_save_slot_load)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_save_rec_check(benchmark::State& state)
{
    save_folder f;
    std::string why;
    for (auto _ : state)
        benchmark::DoNotOptimize(save_rec_check(*save_rec, why));
}
BENCHMARK(BM_save_rec_check)->Unit(benchmark::kMicrosecond);

static void BM_hensei_calc_all_and_default_set(benchmark::State& state)
{
    save_folder f;
    for (auto _ : state) {
        hensei_calc_all();
        waza_default_set();
    }
}
BENCHMARK(BM_hensei_calc_all_and_default_set)->Unit(benchmark::kMicrosecond);

// A match set-up's party application: four records recomputed (skill lists,
// job part, bonuses) and the row's totals, on the demo master file.
static void BM_hensei_set_four_members(benchmark::State& state)
{
    save_folder f;
    const bytes_t image = demo_para2_image();
    std::string err;
    if (!para2_load_buffer(image.data(), image.size(), err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    for (int id : {40, 3, 16, 28})
        chr_rec_make(id);
    party_rec p = *party_cur_get();
    p.member[0] = 3;
    p.member[1] = 16;
    p.member[2] = 28;
    p.hero = 40;
    for (auto _ : state)
        hensei_set(&p);
    para2_unload();
}
BENCHMARK(BM_hensei_set_four_members)->Unit(benchmark::kMicrosecond);
