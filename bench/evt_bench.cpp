// The demo story's tour on the null device: the CPU time of one frame of
// the game's event loop (the play list's step, the message window, the
// effect queue, the fade, the text pass and the sprite pass), decide
// pressed every second frame, the tour started again when it ends. The
// median and the worst frame (a 1280x720 picture load) are reported as
// counters in milliseconds.
#include "bench_text_engine.h"
#include "app/act_mes.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/fade.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/game_main.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/waku.h"
#include "d3d9_shim.h"
#include "flow/data_label.h"
#include "flow/evt_content.h"
#include "flow/evt_run.h"
#include "flow/evt_state.h"
#include "flow/mes_dat.h"
#include "flow/save.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/input_words.h"
#include "platform/startup.h"
#include "test_paths.h"
#include "tools/lib/demodata.h"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double cpu_ms()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool start(std::string& error)
{
    if (!bench_text_engine_start(error, false))
        return false;
    sys_file.mes_instant = 1;
    waku_init();
    fade_init();
    act_mes_init();
    evt_content_fill();
    if (!mes_dat_init(data_label_read, error))
        return false;
    game_frame_fps = 60;
    return true;
}

void stop()
{
    evt_stop();
    mes_dat_free();
    bench_text_engine_stop();
}

void BM_EventTourFrame(benchmark::State& state)
{
    std::string error;
    if (!start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    static std::vector<uint8_t> record(GAMEFLAG_REC_SIZE);
    save_rec = reinterpret_cast<gameflag_rec*>(record.data());
    g_MouseX = 600;
    g_MouseY = 270;
    auto begin = [] {
        evt_list_clear();
        evt_list_add(EVT_NO_DEMO_TOUR);
        evt_list_init();
    };
    begin();
    std::vector<double> times;
    long frame = 0;
    for (auto _ : state) {
        const double t0 = cpu_ms();
        g_BtnTrigger = ++frame % 2 ? BTN_DECIDE : 0;
        if (evt_sel_win && evt_sel_win->hit)
            evt_sel_win->hit->current = 0;
        if (evt_list_main() == 1000)
            begin();
        act_mes_ctrl();
        evt_fx_step();
        fade_ctrl();
        draw_link.begin_frame();
        rend_ctrl();
        spr_draw_all();
        draw_link.end_frame();
        times.push_back(cpu_ms() - t0);
    }
    g_BtnTrigger = 0;
    if (!times.empty()) {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        state.counters["median_ms"] = sorted[sorted.size() / 2];
        state.counters["worst_ms"] = sorted.back();
    }
    save_rec = nullptr;
    stop();
}
BENCHMARK(BM_EventTourFrame)->Unit(benchmark::kMillisecond)->Iterations(1500);

}  // namespace
