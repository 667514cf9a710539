// The match table's frame on the OpenGL back end (llvmpipe, two threads),
// in process with the demo data: process CPU time (every thread) of one
// frame that redraws a mid-hand two-seat table (full rivers, melds,
// four-member teams), a four-seat table, and a frame that also redraws every
// panel; and the table's set-up to its first frame.
#include "bench_text_engine.h"

#include "app/draw_link.h"
#include "app/fade.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/demo_match.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/game3d.h"
#include "app/hit.h"
#include "table/dam_mng.h"
#include "table/hand_draw.h"
#include "table/selwin.h"
#include "table/selwin_win.h"
#include "table/hud.h"
#include "table/table_blk.h"
#include "table/table_services.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>

// The program's allocation count (bench/ten_bench.cpp counts them).
extern long g_allocs;

namespace {

struct table_fixture {
    mjgamechr actors[4] = {};
    int seats = 0;

    bool start(int layout, std::string& error)
    {
        if (!bench_screen_engine_start(error))
            return false;
        demo_match_build(g_mj_setting, g_mj_team, layout, 1);
        ru3_sys_alloc();
        ru3_sys_init(layout);
        seats = layout == MJ_LAYOUT_FOUR ? 4 : 2;
        mjgamechr_list_clear();
        for (int i = 0; i < seats; ++i) {
            mjgamechr& a = actors[i];
            a = {};
            a.team = &g_mj_team[i];
            a.seat = &ru3_sys_cur->seat[i];
            a.seat->seat_id = uint8_t(i);
            a.seat->ten = 25000 - 3000 * i;
            a.sute_sel = -1;
            a.disp_no = i;
            mjgamechr_list_add(&a);
        }
        fill_mid_hand();
        g_mj_table_live = 1;
        return true;
    }
    // Every seat: 7 concealed tiles and two melds (a closed kan), a full
    // river with a riichi discard, a called tile and a removed one.
    void fill_mid_hand()
    {
        ru3_sys& t = *ru3_sys_cur;
        int n = 0;
        for (int i = 0; i < 40 * seats && n < 136; ++i) {
            const int s = i % seats;
            t.sute_log[n++] = {uint8_t(hai_make(1 + i % 34, i / 34 & 3)), uint8_t(i % 17 == 5 ? 3 : 0), uint8_t(s), 0};
        }
        t.sute_cnt = n;
        for (int s = 0; s < seats; ++s) {
            seat_rec& st = t.seat[s];
            st.naki_cnt = 2;
            st.naki[0] = {NAKI_ANKAN, uint8_t(s), 4, hai_make(5, 0),
                          {hai_make(5, 0), hai_make(5, 1), hai_make(5, 2), hai_make(5, 3)}};
            st.naki[1] = {NAKI_PON, 1, 3, hai_make(28, 0), {hai_make(28, 0), hai_make(28, 1), hai_make(28, 2), 0}};
            for (int k = 0; k < 8; ++k)
                st.hai[k] = hai_make(10 + k, 0);
            st.riti = 1;
            st.riti_sute = s;
        }
        t.dora_cnt = 2;
        t.riti_bou = 3;
        t.tumo_max = 122;
        t.tumo_cnt = 80;
    }
    void build()
    {
        table_tex_load(seats == 4 ? MJ_LAYOUT_FOUR : MJ_LAYOUT_TWO);
        para_draw_init();
        for (int i = 0; i < seats; ++i)
            mjgamechr_draw_init(&actors[i]);
        g_hud.dora_on = g_hud.nokori_on = 1;
    }
    void stop()
    {
        para_draw_end();
        table_screen_release();
        mjgamechr_list_clear();
        g_mj_table_live = 0;
        while (ru3_sys_stack.depth > 0)
            ru3_sys_pop();
        if (ru3_sys_cur)
            ru3_sys_free();
        bench_screen_engine_stop();
    }
};

void draw_frame()
{
    rend_ctrl();
    bench_sprite_pass_present();
}

// Process CPU time (every thread), seconds.
double cpu_now()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The area the visible sprites cover, in pixels (what the rasteriser fills).
double sprite_pixels()
{
    double sum = 0;
    for (const spr_entry& s : spr_pool)
        if (s.in_use && s.visible)
            sum += double(s.w) * double(s.h);
    return sum;
}

// The resident memory of the process now, kB.
long rss_kb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// The pixels the texture slots hold (textures at four bytes a pixel and the
// slots' own in-memory pictures), bytes.
double texture_bytes()
{
    double sum = 0;
    for (const tex_slot& t : tex_slots)
        if (t.in_use)
            sum += double(t.width) * double(t.height) * 4 + double(t.tga_bytes);
    return sum;
}

void table_frame(benchmark::State& state, int layout, bool panels)
{
    table_fixture f;
    std::string error;
    if (!f.start(layout, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    f.build();
    // Where the frame goes: the drawers (table code), the sprite pass's
    // submission, and the present (the rasteriser finishing the frame);
    // process CPU milliseconds per frame. allocs: the program's allocations
    // per frame in the drawers (none allowed) and in the sprite pass.
    double drawers = 0, submit = 0, present = 0;
    long drawer_allocs = 0, pass_allocs = 0;
    for (auto _ : state) {
        const double t0 = cpu_now();
        const long a0 = g_allocs;
        hand_draw_all();
        river_draw_all();
        para_draw_set();
        if (panels) {
            chr_para_draw_all();
            v4_ten_sort();
            v4_ten_draw();
        }
        const double t1 = cpu_now();
        const long a1 = g_allocs;
        rend_ctrl();
        if (draw_link.begin_frame()) {
            spr_draw_all();
            fade_draw();
            draw_link.end_frame();
        }
        const double t2 = cpu_now();
        const long a2 = g_allocs;
        Game3D::Present();
        present += cpu_now() - t2;
        drawers += t1 - t0;
        submit += t2 - t1;
        drawer_allocs += a1 - a0;
        pass_allocs += a2 - a1;
    }
    const double n = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["drawers_ms"] = drawers * 1e3 / n;
    state.counters["submit_ms"] = submit * 1e3 / n;
    state.counters["present_ms"] = present * 1e3 / n;
    state.counters["drawer_allocs"] = double(drawer_allocs) / n;
    state.counters["pass_allocs"] = double(pass_allocs) / n;
    state.counters["sprites"] = double(spr_use_count);
    state.counters["Mpixels"] = sprite_pixels() / 1e6;
    f.stop();
}

void BM_TableFrameTwoSeatsMidHand(benchmark::State& state) { table_frame(state, MJ_LAYOUT_TWO, false); }
void BM_TableFrameFourSeats(benchmark::State& state) { table_frame(state, MJ_LAYOUT_FOUR, false); }
void BM_TableFramePanelsRedrawn(benchmark::State& state) { table_frame(state, MJ_LAYOUT_FOUR, true); }
BENCHMARK(BM_TableFrameTwoSeatsMidHand)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableFrameFourSeats)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableFramePanelsRedrawn)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The table's set-up (textures, blocks, HUD) to its first drawn frame.
void BM_TableSetUpToFirstFrame(benchmark::State& state)
{
    table_fixture f;
    std::string error;
    if (!f.start(MJ_LAYOUT_TWO, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        timespec t0{}, t1{};
        clock_gettime(CLOCK_MONOTONIC, &t0);
        f.build();
        hand_draw_all();
        river_draw_all();
        para_draw_set();
        draw_frame();
        clock_gettime(CLOCK_MONOTONIC, &t1);
        state.SetIterationTime(double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9);
        para_draw_end();
        table_screen_release();
        rend_ctrl();
        rend_ctrl();
    }
    f.stop();
}
BENCHMARK(BM_TableSetUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The match's set-up with the effect textures too (the 72 table textures,
// the 145 effect textures, the cast's pictures) to the first table frame;
// peak_rss_MB: the process's peak resident memory after it. Where the time
// goes, in process CPU milliseconds per set-up: the table's textures
// (tex_ms), the member panels (para_ms), the seats' blocks and pictures
// (seats_ms), the effect textures (effects_ms) and the first frame
// (frame_ms); tex_MB: the texture slots' pixels held after the set-up;
// rss_growth_MB: the resident memory the set-up added (its first run).
void BM_MatchSetUpWithEffects(benchmark::State& state)
{
    table_fixture f;
    std::string error;
    if (!f.start(MJ_LAYOUT_TWO, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double tex = 0, para = 0, seats = 0, effects = 0, frame = 0, tex_bytes = 0;
    long rss_growth = -1;
    for (auto _ : state) {
        const long rss0 = rss_kb();
        timespec t0{}, t1{};
        clock_gettime(CLOCK_MONOTONIC, &t0);
        double c0 = cpu_now();
        table_tex_load(MJ_LAYOUT_TWO);
        double c1 = cpu_now();
        tex += c1 - c0;
        para_draw_init();
        c0 = cpu_now();
        para += c0 - c1;
        for (int i = 0; i < f.seats; ++i)
            mjgamechr_draw_init(&f.actors[i]);
        g_hud.dora_on = g_hud.nokori_on = 1;
        c1 = cpu_now();
        seats += c1 - c0;
        dam_mng_init();
        c0 = cpu_now();
        effects += c0 - c1;
        hand_draw_all();
        river_draw_all();
        para_draw_set();
        draw_frame();
        c1 = cpu_now();
        frame += c1 - c0;
        clock_gettime(CLOCK_MONOTONIC, &t1);
        state.SetIterationTime(double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9);
        tex_bytes = texture_bytes();
        if (rss_growth < 0)
            rss_growth = rss_kb() - rss0;
        dam_mng_end();
        para_draw_end();
        table_screen_release();
        rend_ctrl();
        rend_ctrl();
    }
    const double n = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["tex_ms"] = tex * 1e3 / n;

    state.counters["para_ms"] = para * 1e3 / n;
    state.counters["seats_ms"] = seats * 1e3 / n;
    state.counters["effects_ms"] = effects * 1e3 / n;
    state.counters["frame_ms"] = frame * 1e3 / n;
    state.counters["tex_MB"] = tex_bytes / 1048576.0;
    state.counters["rss_growth_MB"] = double(rss_growth) / 1024.0;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MB"] = double(ru.ru_maxrss) / 1024.0;
    f.stop();
}
BENCHMARK(BM_MatchSetUpWithEffects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// --- The player's turn window: the frame that opens it on the two-seat
// table with every skill of the demo team (labels, icons, NP figures, member
// panels), drawn, then closed again.
namespace {

void BM_TurnWindowOpenFrame(benchmark::State& state)
{
    table_fixture f;
    std::string error;
    if (!f.start(MJ_LAYOUT_TWO, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    f.build();
    if (!hit_pool)
        hit_init();
    int items = 0;
    for (auto _ : state) {
        tumo_waza_init(&f.actors[0]);
        items = g_selwin ? g_selwin->cnt : 0;
        draw_frame();
        selwin_end();
    }
    state.counters["items"] = items;
    f.stop();
}
BENCHMARK(BM_TurnWindowOpenFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
