// One turn's skill work of a team: the per-turn step (team_turn) and the
// usable-skill list of the own turn (waza_list at asked timing 2), for four
// members with eight skills and ten live effects each. The "allocs" counter
// counts heap allocations on the timed path (none expected).
#include <benchmark/benchmark.h>

#include "skills/kouka.h"
#include "skills/team_turn.h"
#include "skills/waza_cpu.h"
#include "mahjong/ru3_sys.h"
#include "skills/schk.h"
#include "skills/waza_kouka.h"
#include "skills/waza_list.h"
#include "table/kouka_draw.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/mjskill.h"
#include "tools/lib/skill_fixture.h"

extern long g_allocs;

static void BM_SkillTurn(benchmark::State& state)
{
    skill_fixture fx(1);
    mjbtlteam& team = fx.team(0);
    // Four members of eight skills, each with ten lasting effects.
    team.member_count = 4;
    for (int s = 2; s < 4; ++s) {
        team.member[s] = team.member[s - 2];
        team.member[s].member_id += 2;
        for (waza_rec& w : team.member[s].waza) {
            w.member_id = team.member[s].member_id;
            w.uniq_id += 1000;
        }
    }
    const int types[10] = {KT_TEN_GUARD, KT_HAN_GUARD, KT_KAIHI, KT_HAIPAI_GUARD, KT_MUTEKI_KANTUU,
                           KT_JAKUTAI_MUKOU, 164, 165, 166, 167};
    for (int s = 0; s < 4; ++s) {
        btl_member& m = team.member[s];
        m.waza_count = 8;
        m.kouka_count = 0;
        for (int t : types)
            kouka_add(m, {}, 0, t, 200, 1, 0);
    }
    fx.bind();
    seat_rec* own = &fx.seat(0);
    const long before = g_allocs;
    for (auto _ : state) {
        kouka_draw_clear();
        team_turn(team, own);
        benchmark::DoNotOptimize(waza_list(2, team, own, &fx.team(1), &fx.seat(1)));
    }
    state.counters["allocs"] = static_cast<double>(g_allocs - before);
}
BENCHMARK(BM_SkillTurn);

// One engine run per demo skill of the first member on the skill table (the
// table keeps changing from run to run, as in play): all four stages (kind,
// effect type, status lines, closing). Goal: median at most 20 us, allocs 0.
static void BM_WazaKoukaRun(benchmark::State& state)
{
    skill_fixture fx(1);
    btl_member& m = fx.member(0, 0);
    const int n = member_waza_limit(m);
    int k = 0;
    const long before = g_allocs;
    for (auto _ : state) {
        waza_rec& w = m.waza[k];
        k = (k + 1) % n;
        cc_set_waza(w, fx.team(0), &fx.team(1), nullptr, 0);
        fx.game().req = fx.team(0).act;
        benchmark::DoNotOptimize(waza_kouka_on());
    }
    state.counters["allocs"] = static_cast<double>(g_allocs - before);
}
BENCHMARK(BM_WazaKoukaRun);

// One computer decision at an asked timing on the demo computer team: the
// computer's list, the pick, and the aim of the chosen skill. The exchange
// skills (kinds 8 and 12), whose aim runs the exchange planning, are left
// out here and measured below.
static void BM_CpuSkillDecision(benchmark::State& state)
{
    const int timing = static_cast<int>(state.range(0));
    skill_fixture fx(1);
    fx.charge(400);
    mjbtlteam& team = fx.team(1);
    for (int s = 0; s < team_member_limit(team); ++s)
        for (waza_rec& w : team.member[s].waza)
            if (w.kind == 8 || w.kind == 12)
                w.timing = 0;
    seat_rec* own = &fx.seat(1);
    seat_rec* other = &fx.seat(0);
    mjgamechr* actor = &fx.actor(1);
    actor->sute_sel = 0;
    long chosen = 0;
    const long before = g_allocs;
    for (auto _ : state) {
        ru3_sys_cur->rule_cnt = 0;
        ru3_sys_cur->rule_mode = 0;
        waza_list_cpu(timing, team, own, &fx.team(0), other);
        waza_rec* w = chk_waza(0);
        if (w) {
            ++chosen;
            cc_set_waza(*w, team, nullptr, nullptr, 0);
            benchmark::DoNotOptimize(cc_waza_set(&team.act.waza, &team, own, &fx.team(0), other, actor));
        }
    }
    state.counters["allocs"] = static_cast<double>(g_allocs - before);
    state.counters["chosen"] = benchmark::Counter(static_cast<double>(chosen), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CpuSkillDecision)->Arg(1)->Arg(2)->Arg(13);

// The aim of an exchange skill: kind 8 (the give-up choice) and kind 12 (the
// river exchange pick), two tiles each.
static void BM_CpuSkillAimExchange(benchmark::State& state)
{
    skill_fixture fx(1);
    mjbtlteam& team = fx.team(1);
    waza_rec w = fx.member(1, 0).waza[0];
    w.waza_id = 3;
    w.kind = static_cast<int16_t>(state.range(0));
    w.kouka_type = 0;
    w.lv_param[5] = 2;
    mjgamechr* actor = &fx.actor(1);
    const long before = g_allocs;
    for (auto _ : state) {
        actor->sute_sel = 0;
        benchmark::DoNotOptimize(cc_waza_set(&w, &team, &fx.seat(1), &fx.team(0), &fx.seat(0), actor));
    }
    state.counters["allocs"] = static_cast<double>(g_allocs - before);
}
BENCHMARK(BM_CpuSkillAimExchange)->Arg(8)->Arg(12);

// mjskill all, one seed: every demo row applied to the seeded table (kept
// and put back before each row). Goal: at least 500 tables per CPU second
// (items_per_second counts tables).
static void BM_MjskillTables(benchmark::State& state)
{
    long tables = 0;
    for (auto _ : state) {
        std::string out, err;
        benchmark::DoNotOptimize(mjskill_run({"all", "--seeds", "1"}, out, err));
        tables += static_cast<long>(demo_skill_list().size());
    }
    state.SetItemsProcessed(tables);
}
BENCHMARK(BM_MjskillTables)->Unit(benchmark::kMillisecond);
