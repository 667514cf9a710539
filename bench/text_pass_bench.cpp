// The text pass on the OpenGL back end with the demo data's bitmap fonts:
// 127 text objects none of which changed (the cost of every ordinary
// frame), and a redraw-all pass of 32 objects of 250 glyphs each (the
// display switch's). The counter "font_sheet_bytes" gives the texture
// bytes of the font sheets the passes loaded.
#include "bench_text_engine.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/gameflag.h"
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
#include "platform/startup.h"
#include "tools/lib/demodata.h"
#include "tools/lib/font_sheet.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// A text of n level-1 characters, wrapping through the set.
std::string text_of(int n, int from)
{
    static const std::vector<std::string> chars = jis_level1_chars();
    std::string s;
    for (int i = 0; i < n; ++i)
        s += chars[1 + size_t(from + i * 7) % (chars.size() - 1)];
    return s;
}

void make_objects(int count, int glyphs, int per_line, vg_font_rec* font)
{
    for (int i = 0; i < count; ++i) {
        rend_obj* o = rend_new(per_line * 20, (glyphs / per_line + 1) * 20, "r_bench");
        if (!o)
            return;
        rend_text_set(o, font, 0, 0, 20, 20, per_line, text_of(glyphs, i * 31).c_str());
        o->dirty = 1;
    }
}

void BM_TextPassIdle127(benchmark::State& state)
{
    std::string error;
    if (!bench_text_engine_start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    make_objects(127, 12, 12, vg_font20);
    rend_ctrl();  // draws each once; from here on nothing is dirty
    for (auto _ : state)
        rend_ctrl();
    state.counters["font_sheet_bytes"] = double(vg_font_tex_bytes());
    bench_text_engine_stop();
}
BENCHMARK(BM_TextPassIdle127)->Unit(benchmark::kMicrosecond);

void BM_TextPassRedrawAll32x250(benchmark::State& state)
{
    std::string error;
    if (!bench_text_engine_start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    make_objects(32, 250, 25, vg_font20);
    rend_ctrl();
    for (auto _ : state) {
        rend_redraw_all = 1;
        rend_ctrl();
    }
    state.SetItemsProcessed(state.iterations() * 32 * 250);
    state.counters["font_sheet_bytes"] = double(vg_font_tex_bytes());
    bench_text_engine_stop();
}
BENCHMARK(BM_TextPassRedrawAll32x250)->Unit(benchmark::kMillisecond);
}  // namespace
