// The save/load screen opened over four full slots (reading and checking
// each slot file for its preview, and the extra memory the screen keeps),
// and a menu-mode change with its autosave, measured in 60 fps frames.
#include "bench_folder.h"

#include "app/file_io.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mem_tag.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/saveload.h"
#include "flow/scene.h"
#include "tools/lib/save_writer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct menu_folder : bench_folder {
    menu_folder() : bench_folder("menu", save_writer::started(kBenchHero, 1).bytes(), SCREENS)
    {
        slots_write(save_writer::started(kBenchHero, 1).bytes(), 4);
    }
};

long max_rss_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

// Goal: within 200 ms, and under 40 MB kept while the screen is open.
static void BM_saveload_open_four_slots(benchmark::State& state)
{
    menu_folder f;
    const long rss_before = max_rss_kb();
    for (auto _ : state) {
        saveload_init(0);
        saveload_free();
    }
    state.counters["screen_bytes"] = double(sizeof(saveload_t));
    state.counters["peak_rss_growth_kb"] = double(max_rss_kb() - rss_before);
}
BENCHMARK(BM_saveload_open_four_slots)->Unit(benchmark::kMillisecond)->UseRealTime();

// A mode change (old exit, mark, party totals, default skills, autosave of
// the 19.7 MB record, new init), reported in frames of 1/60 s.
static void BM_menu_mode_change_autosave(benchmark::State& state)
{
    menu_folder f;
    save_rec->first_choice = 1;
    menu_shell_init();
    int mode = MENU_ROOT;
    for (auto _ : state) {
        mode = mode == MENU_ROOT ? MENU_VS : MENU_ROOT;
        menu_mode_change(mode);
        menu_mode = mode;
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()) / 60.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_menu_mode_change_autosave)->Unit(benchmark::kMillisecond)->UseRealTime();
