// The message log view on the OpenGL back end with the demo data: 1000
// story lines, the view open, and one line of scrolling per frame (the
// view lays out the line that comes into sight, every window's text
// object redraws what changed, and the sprite pass draws the frame).
#include "bench_text_engine.h"
#include "app/act_mes.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "d3d9_shim.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/input_words.h"
#include "platform/startup.h"
#include "tools/lib/demodata.h"
#include "tools/lib/font_sheet.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

namespace {

void BM_MesLogScrollOneLinePerFrame(benchmark::State& state)
{
    std::string error;
    if (!bench_text_engine_start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    static const std::vector<std::string> chars = jis_level1_chars();
    mes_log_clear();
    for (int i = 0; i < 1000; ++i) {
        std::string line = chars[1 + size_t(i) % 50] + chars[2 + size_t(i) % 40] + "「";
        for (int c = 0; c < 30; ++c)
            line += chars[1 + size_t(i * 7 + c * 13) % (chars.size() - 1)];
        line += "」";
        if (i % 3 == 0)
            line += "[VID_VLS_C01_A_001]";
        mes_log_add(line.c_str());
    }
    act_mes_init();
    mes_log_open();
    int dir = -1;
    auto frame = [&dir]() {
        if (mes_log_v.pos == 0)
            dir = 1;
        else if (mes_log_v.pos >= mes_log.count - 6)
            dir = -1;
        g_BtnRepeat = dir < 0 ? 0x100000 : 0x200000;  // game buttons 5 and 6
        mes_log_ctrl();
        draw_link.begin_frame();
        rend_ctrl();
        spr_draw_all();
        draw_link.end_frame();
    };
    // The first frames load the font sheets the lines need.
    for (int i = 0; i < 8; ++i)
        frame();
    for (auto _ : state)
        frame();
    g_BtnRepeat = 0;
    mes_log_close();
    bench_text_engine_stop();
}
BENCHMARK(BM_MesLogScrollOneLinePerFrame)->Unit(benchmark::kMillisecond);
}  // namespace
