// The per-draw charge of a seat's team (tnp: charge cards, the draw decided
// by tumo_luck, every member charged, the gauge), as every draw of every seat
// runs it. The "allocs" counter counts heap allocations on the timed path
// (none expected).
#include <benchmark/benchmark.h>

#include "match/mjgamechr.h"
#include "match/skill_charge.h"
#include "table/kouka_draw.h"
#include "tools/lib/skill_fixture.h"

extern long g_allocs;

static void BM_Tnp(benchmark::State& state)
{
    skill_fixture fx(1);
    mjgamechr chr{};
    chr.team = &fx.team(0);
    chr.seat = &fx.seat(0);
    for (int s = 0; s < 2; ++s) {
        btl_member& m = fx.member(0, s);
        m.card_num[0] = m.card_num[1] = m.card_num[2] = 5;
        m.equip_kouka[0] = 28;
        m.equip_kouka[1] = 112;
        m.bonus[BONUS_CHARGE_MAN] = 1;
    }
    const long before = g_allocs;
    for (auto _ : state) {
        kouka_draw_clear();
        fx.charge(0);
        tnp(&chr);
        // keep the log drawing: give the cards back
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 3; ++k)
                fx.member(0, s).card_num[k] = 5;
    }
    state.counters["allocs"] = static_cast<double>(g_allocs - before);
}
BENCHMARK(BM_Tnp);
