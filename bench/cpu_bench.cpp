// The computer's play: one discard decision on dealt positions, and whole
// rules-only hands of self-play at four and two seats (zero luck, plain
// shuffle, no invariant checks), counted in hands per second.
#include "app/rand.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/seed.h"
#include "tools/lib/mjself.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Positions after a plain deal and some draws with random discards, seat 0
// to move with its drawn tile; the other seats in the actor list.
struct cpu_position {
    ru3_sys table;
    rand_state rand;
};

}  // namespace

static void BM_cpu_sute(benchmark::State& state)
{
    static cpu_position pos[32];
    static mjgamechr actors[4];
    // The library may call this function several times while it settles the iteration count, and
    // each call deals the positions anew; the fixed seed is set before the generator is reset.
    seed_set(5);
    rand_reset();
    mj_default_set();
    if (!ru3_sys_cur)
        ru3_sys_alloc();
    for (int n = 0; n < 32; ++n) {
        ru3_sys_init(MJ_LAYOUT_P4);
        ru3_sys* t = ru3_sys_cur;
        for (int r = 0; r < 4; ++r)
            t->seat[r].seat_id = static_cast<uint8_t>(r);
        seki_set(0, 1);
        for (int r = 0; r < 4; ++r)
            t->seat[r].ten = 25000;
        rand_stir(60);
        yama_reset();
        haipai_kubari();
        dora_open();
        hai_sort_all();
        // Whole rounds of four turns, so the turn comes back to the seat that began: n = 5 plays
        // 20 discards, n = 11 plays 44, and n = 12 starts again at none.
        const int turns = 4 * (n % 12);
        for (int i = 0; i < turns; ++i) {
            seat_rec* s = turn_seat();
            tumo_set(s);
            const int last = hai_last_used(s);
            // The modulus is taken after the draw, so slots 0 to last can be picked: with last =
            // 13, one of 14 tiles goes.
            sute_set(s, s->hai[rand_get() % static_cast<uint32_t>(last + 1)], 0);
            hai_sort(s->hai);
            t->turn = static_cast<uint8_t>((t->turn + 1) % 4);
        }
        tumo_set(turn_seat());
        pos[n].table = *t;
        pos[n].rand = g_rand;
    }
    // The loop points ru3_sys_cur into the static array. The allocated table must be put back
    // afterwards, or a later ru3_sys_free would act on memory that was never allocated.
    ru3_sys* const saved = ru3_sys_cur;
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cpu_position& p = pos[i++ % 32];
        ru3_sys_cur = &p.table;
        // The generator goes back to its state after the deal, so a position starts from the same
        // random numbers on each visit.
        g_rand = p.rand;
        // The same four actor records are used on every pass, so the list is emptied before they
        // are zeroed and added again.
        mjgamechr_list_clear();
        for (int r = 0; r < 4; ++r) {
            std::memset(&actors[r], 0, sizeof actors[r]);
            actors[r].disp_no = r;
            actors[r].team = &g_mj_team[r];
            actors[r].seat = &p.table.seat[r];
            cpu_reset(&actors[r]);
            mjgamechr_list_add(&actors[r]);
        }
        mjgamechr* a = &actors[p.table.seki_map[p.table.turn & 3] & 3];
        state.ResumeTiming();
        benchmark::DoNotOptimize(cpu_sute(a));
    }
    ru3_sys_cur = saved;
    mjgamechr_list_clear();
}
BENCHMARK(BM_cpu_sute)->Repetitions(5)->ReportAggregatesOnly(true);

static void self_play_hands(benchmark::State& state, int seats)
{
    mjself_opts o;
    o.seats = seats;
    o.hands = 200;
    o.plain = true;
    o.check = false;
    o.types_set = true;
    for (int s = 0; s < 4; ++s)
        o.types[s] = s + 1;
    int64_t hands = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        o.seed = seed++;
        mjself_result r;
        mjself_run(o, r, nullptr);
        // Adds the count the run reports instead of o.hands, so the rate rests on hands played.
        hands += r.hands;
    }
    state.SetItemsProcessed(hands);
    state.counters["hands_per_second"] = benchmark::Counter(static_cast<double>(hands), benchmark::Counter::kIsRate);
}

static void BM_self_play_four_seats(benchmark::State& state) { self_play_hands(state, 4); }
BENCHMARK(BM_self_play_four_seats)->Unit(benchmark::kMillisecond);

static void BM_self_play_two_seats(benchmark::State& state) { self_play_hands(state, 2); }
BENCHMARK(BM_self_play_two_seats)->Unit(benchmark::kMillisecond);
