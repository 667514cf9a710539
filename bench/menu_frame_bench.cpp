// The menu screens on the OpenGL back end (llvmpipe, two threads), in
// process with the demo data and a started game: process CPU time of one
// frame of the root menu and of a guide page (screen step, hotspot update,
// text pass, sprite pass, present), and the skill info window filled for a
// demo character as every hover preview fills it.
// Also the opponent board: a frame with the rank panel open, and building
// the board (stand-in faces, icons, the pixel hit map painted from the
// masks) as entering mode 0 does.
// Goals: a frame at most 25 % of 16.7 ms; the skill info fill's median
// under 1 ms; the board built in under 100 ms. The text object and picture
// load benchmarks follow the two steps that cost most of that build.
#include "bench_folder.h"
#include "bench_menu_screen.h"

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/scene.h"
#include "menus/guide.h"
#include "menus/sel_scene.h"
#include "menus/vs_scene.h"
#include "menus/setu_info.h"
#include "menus/waza_info.h"
#include "platform/input_words.h"
#include "tools/lib/save_writer.h"

#include <benchmark/benchmark.h>

namespace {

// A started game, as the menus see it after the new game's first steps.
bytes_t started_record() { return save_writer::started(kBenchHero, 1).bytes(); }

void BM_MenuRootFrame(benchmark::State& state)
{
    bench_menu_screen f;
    if (!f.start_or_skip(state, started_record()))
        return;
    f.enter(MENU_ROOT);
    for (auto _ : state)
        f.frame();
    state.counters["sprites"] = double(spr_use_count);
}
BENCHMARK(BM_MenuRootFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_MenuGuidePageFrame(benchmark::State& state)
{
    bench_menu_screen f;
    if (!f.start_or_skip(state, started_record()))
        return;
    f.enter(MENU_FAQ);
    if (!setu_state || setu_state->topic_count == 0) {
        state.SkipWithError("the guide lists no topic");
        return;
    }
    setu_topic_open(setu_state->topic[0]);
    f.frame();
    if (!setu_info) {
        state.SkipWithError("no page opened");
        return;
    }
    for (auto _ : state)
        f.frame();
    state.counters["sprites"] = double(spr_use_count);
}
BENCHMARK(BM_MenuGuidePageFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The hover preview's fill of the skill info window (two record
// recomputations, the measures and the panels' placing), without drawing.
void BM_WazaInfoShow(benchmark::State& state)
{
    bench_menu_screen f;
    if (!f.start_or_skip(state, started_record()))
        return;
    f.enter(MENU_ROOT);
    waza_info_build();
    int c = 1;
    for (auto _ : state) {
        waza_info_show(c, 0, 0, nullptr);
        c = c == 1 ? 40 : 1;
    }
    waza_info_free();
}
BENCHMARK(BM_WazaInfoShow)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VsBoardRankPanelFrame(benchmark::State& state)
{
    bench_menu_screen f;
    if (!f.start_or_skip(state, started_record()))
        return;
    f.enter(MENU_VS);
    // The news the board shows first is paged away with decide.
    for (int i = 0; i < 600 && vs_state != SEL_INPUT; ++i) {
        g_BtnTrigger = i % 10 == 9 ? BTN_DECIDE : 0;
        f.frame();
    }
    g_BtnTrigger = 0;
    if (vs_state != SEL_INPUT) {
        state.SkipWithError("the board never took input");
        return;
    }
    vs_state = SEL_RANK_OPEN;
    f.frame();
    f.frame();
    if (vs_state != SEL_RANK_POLL) {
        state.SkipWithError("the rank panel did not open");
        return;
    }
    for (auto _ : state)
        f.frame();
    state.counters["sprites"] = double(spr_use_count);
}
BENCHMARK(BM_VsBoardRankPanelFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The two steps that dominate building the board: a text object (its
// render target made and cleared, as the skill info window makes 13) and a
// full-screen picture loaded (decoded, written into its texture).
void BM_MenuTextObjectMake(benchmark::State& state)
{
    bench_menu_screen f;
    if (!f.start_or_skip(state, started_record()))
        return;
    f.enter(MENU_ROOT);
    for (auto _ : state) {
        rend_obj* o = rend_new(512, 512, "bench");
        if (!o) {
            state.SkipWithError("no text object");
            return;
        }
        rend_free(o);
    }
}
BENCHMARK(BM_MenuTextObjectMake)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_MenuPictureLoad(benchmark::State& state)
{
    bench_menu_screen f;
    if (!f.start_or_skip(state, started_record()))
        return;
    f.enter(MENU_ROOT);
    for (auto _ : state) {
        tex_slot* t = tex_load("CID_CHRSEL_BG_CV");
        if (!t) {
            state.SkipWithError("no picture CID_CHRSEL_BG_CV");
            return;
        }
        tex_free(t);
    }
}
BENCHMARK(BM_MenuPictureLoad)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Entering mode 0 and its first frame (the build); leaving is not timed.
void BM_VsBoardBuild(benchmark::State& state)
{
    bench_menu_screen f;
    if (!f.start_or_skip(state, started_record()))
        return;
    f.enter(MENU_ROOT);
    for (auto _ : state) {
        menu_mode_change(MENU_VS);
        menu_mode = MENU_VS;
        menu_shell->cur_mode = MENU_VS;
        menu_mode_main();
        state.PauseTiming();
        if (!vs_work)
            state.SkipWithError("no board");
        menu_mode_change(MENU_ROOT);
        menu_mode = MENU_ROOT;
        menu_shell->cur_mode = MENU_ROOT;
        rend_ctrl();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VsBoardBuild)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
