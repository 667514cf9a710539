// The presentations' own work per frame, without the sprite pass: the popup
// manager with 64 popups up (numbers, labels and auras over both seats), a
// frame-list animation and a speech line running; and the win window's
// redraw with a full yaku list and its reward and bond panels.
#include "app/game_main.h"
#include "app/spr.h"
#include "app/tex.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "table/agari_d.h"
#include "table/dam_mng.h"
#include "table/kouka_draw.h"
#include "table/present.h"
#include "table/serifu.h"
#include "table/table_blk.h"
#include "table/table_services.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

// One static slot stands in for every texture pointer here. It is not allocated, so the pointers
// are set back to null before the code that owns them shuts down.
tex_slot bench_tex;

struct present_fixture {
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(2);
    mjgamechr actors[2] = {};

    present_fixture()
    {
        spr_clear_all();
        game_frame_fps = 60;
        g_mj.set = mj_setting{};
        g_mj.table_live = 0;
        dam_mng_init();
        g_mj.table_live = 1;
        for (tex_slot*& t : g_eff_tex)
            t = &bench_tex;
        for (tex_slot*& t : g_table_tex)
            t = &bench_tex;
        ru3_sys_alloc();
        ru3_sys_init(1);
        // The client side shares the referee's record, so what a benchmark writes through
        // ru3_sys_cur is also what g_mj_client_sys shows.
        g_mj_client_sys = ru3_sys_cur;
        mjgamechr_list_clear();
        for (int i = 0; i < 2; ++i) {
            std::memset(&teams[i], 0, sizeof teams[i]);
            // Teams get 3840 and 3841, their members 100 to 103 and 200 to 203; popups_fill builds
            // its targets from the same numbers.
            teams[i].team_id = uint32_t(3840 + i);
            teams[i].member_count = 4;
            for (int m = 0; m < 4; ++m) {
                teams[i].member[m].member_id = 100 * (i + 1) + m;
                teams[i].member[m].team_id = 3840 + i;
            }
            actors[i].team = &teams[i];
            actors[i].seat = &ru3_sys_cur->seat[i];
            mjgamechr_list_add(&actors[i]);
        }
    }
    // The actors point into the ru3_sys record, so their list is cleared before that record is
    // freed. The teams outlive this body, being members.
    ~present_fixture()
    {
        for (tex_slot*& t : g_eff_tex)
            t = nullptr;
        for (tex_slot*& t : g_table_tex)
            t = nullptr;
        g_mj.table_live = 0;
        dam_mng_end();
        serifu_all_off();
        mjgamechr_list_clear();
        g_mj_client_sys = nullptr;
        ru3_sys_free();
    }
    // Keeps 64 popups up: those that ran out come back.
    void popups_fill()
    {
        static const int kinds[] = {2, 3, 4, 11, 12, 13, 14, 15, 16, 17};
        int i = 0;
        // dam_set returning false is the only way out of the loop. The side and the member both
        // follow i, so even values reach 100 and 102, odd ones 201 and 203: i = 5 gives member 201
        // of team 3841, kind 12.
        while (dam_set(1234, {100 * (i % 2 + 1) + i % 4, 3840 + i % 2}, kinds[i % 10], i % 6, 124))
            ++i;
    }
};

void BM_PopupFrame(benchmark::State& state)
{
    present_fixture fx;
    serifu_set_A(&fx.actors[0], 0);
    for (auto _ : state) {
        fx.popups_fill();
        bool anim = false;
        for (const eff_req& r : g_eff_req)
            anim |= r.active != 0;
        // A new animation is requested only once no request is active, so they never pile up. The
        // speech line is set once, before the loop.
        if (!anim)
            eff_req_add(nullptr, 5, 600, 200, 0);
        dam_mng();
        serifu_ctrl();
        benchmark::DoNotOptimize(g_dam_popup[0].x);
    }
}
BENCHMARK(BM_PopupFrame)->Unit(benchmark::kMicrosecond);

void BM_WinWindowRedraw(benchmark::State& state)
{
    present_fixture fx;
    agari_rec& r = ru3_sys_cur->seat[0].agari_sel;
    r.points = 32000;
    r.han = 13;
    r.fu = 40;
    r.yaku_cnt = 10;
    // The first values run from 3 to 12; the loop bound, yaku_cnt and rows_shown below have to
    // agree for the full list.
    for (int i = 0; i < 10; ++i)
        r.yaku[i] = {3 + i, 2};
    g_mj_client_sys->agari_no = 0;
    agari_d_init();
    // g_agari_d is filled in after agari_d_init, with rows and totals already shown, so each pass
    // redraws the finished window and not a stage of its build-up.
    g_agari_d->win_tex = g_agari_d->name_tex = g_agari_d->ten_tex = g_agari_d->result_tex = &bench_tex;
    g_agari_d->rows_shown = 10;
    g_agari_d->totals_shown = 1;
    g_agari_d->reward_mode = 2;
    for (auto _ : state) {
        agari_d_draw();
        agari_reward_draw();
        benchmark::DoNotOptimize(g_agari_d->hand_qp);
    }
    g_agari_d->win_tex = g_agari_d->name_tex = g_agari_d->ten_tex = g_agari_d->result_tex = nullptr;
    agari_d_off();
}
BENCHMARK(BM_WinWindowRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
