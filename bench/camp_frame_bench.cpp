// The camp on the OpenGL back end (llvmpipe, two threads), in process with
// the demo data and the camp's save preset: process CPU time of one frame
// (screen step, hotspot update, text pass, sprite pass, present) of the camp
// entered as the menus enter it, on its first page and on the party page.
// Goal: a frame at most 25 % over 16.7 ms.
#include "bench_folder.h"
#include "bench_menu_screen.h"

#include "app/spr.h"
#include "camp/camp_common.h"
#include "camp/camp_part.h"
#include "camp/camp_shell.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "tools/lib/demo_camp.h"

#include <benchmark/benchmark.h>

namespace {

void camp_frame(benchmark::State& state, int page)
{
    bench_menu_screen f;
    if (!f.start_or_skip(state, save_camp_preset(kBenchHero).bytes()))
        return;
    // The camp builds its page over the first frames.
    f.enter(MENU_WAZ, 10);
    if (camp_state != CAMP_ST_INPUT) {
        state.SkipWithError("the camp did not reach its input state");
        return;
    }
    if (page >= 0) {
        camp_page_set(page);
        for (int i = 0; i < 5; ++i)
            f.frame();
    }
    for (auto _ : state)
        f.frame();
    state.counters["sprites"] = double(spr_use_count);
}

void BM_CampFrameFirstPage(benchmark::State& state) { camp_frame(state, -1); }
void BM_CampFramePartyPage(benchmark::State& state) { camp_frame(state, CAMP_PART); }
BENCHMARK(BM_CampFrameFirstPage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CampFramePartyPage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
