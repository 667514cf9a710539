// The save record on the real file layer: a slot write (write, flush,
// rename) and a slot load with its checks, per call; the checks alone; and
// a mode change's work besides the save (party totals and default skills).
#include "app/file_io.h"
#include "app/gameflag.h"
#include "app/sys_file.h"
#include "flow/chr_prog.h"
#include "flow/save.h"
#include "tools/lib/save_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct save_folder {
    std::string dir;
    save_folder()
    {
        char pattern[] = "/tmp/tav_save_bench_XXXXXX";
        dir = mkdtemp(pattern);
        game_folder_set(dir.c_str());
        sys_file_defaults_fill(sys_file);
        gameflag_clear();
        gameflag_init();
        gameflag_set_buf(save_static_rec());
        save_slot_no = 1;
        save_ptr_set();
        const bytes_t rec = save_writer::started("Bench", 1).bytes();
        std::copy(rec.begin(), rec.end(), reinterpret_cast<uint8_t*>(save_rec));
    }
    ~save_folder()
    {
        save_ptr_clear();
        save_slot_no = -1;
        game_folder_set("");
        std::system(("rm -rf " + dir).c_str());
    }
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
