// One deal (shuffle, target hands stacked into the wall, plain deal) at zero
// luck for four and two seats, and one luck-steered draw at zero luck and
// with every luck at 100 on a tenpai hand.
#include "app/rand.h"
#include "mahjong/hai.h"
#include "mahjong/rand_deck.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/tumo_luck.h"
#include "mahjong/yama.h"
#include "mahjong/yamamake.h"
#include "match/team_rec.h"
#include "platform/seed.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Starts from a newly allocated table whatever ran before: a table left over is freed, and the new
// one gets its layout before the seats are numbered.
void table_make(int seats)
{
    seed_set(7);
    rand_reset();
    if (ru3_sys_cur)
        ru3_sys_free();
    ru3_sys_alloc();
    ru3_sys_init(seats == 2 ? MJ_LAYOUT_VS : MJ_LAYOUT_P4);
    for (int r = 0; r < 4; ++r)
        ru3_sys_cur->seat[r].seat_id = static_cast<uint8_t>(r);
    seki_set(0, 1);
    yamamake_static_reset();
}

// Seat 0 holds the kinds of `text` (copy 0), seat 1 nine bamboos; every
// other code lies hidden in the wall with `next_kind` at the draw position.
void draw_table(const std::string& text, int next_kind)
{
    table_make(2);
    ru3_sys* t = ru3_sys_cur;
    // Indexed by tile code: 0 is a tile still in the wall, 1 and 2 are tiles held by seat 0 and
    // seat 1. The last loop takes one off to get the owner.
    uint8_t held[256] = {};
    int i = 0;
    std::vector<int> digits;
    for (char ch : text) {
        if (ch >= '1' && ch <= '9') {
            digits.push_back(ch - '0');
            continue;
        }
        // Digits wait for their letter, which gives the kind they count from: 258p becomes 20, 23
        // and 26, and 7z becomes 34. All are copy 0, so a kind can stand in the text once.
        const int base = ch == 'm' ? 0 : ch == 's' ? 9 : ch == 'p' ? 18 : 27;
        for (int d : digits) {
            const hai_code c = hai_make(base + d, 0);
            t->seat[0].hai[i++] = c;
            held[c] = 1;
        }
        digits.clear();
    }
    for (int j = 0; j < 9; ++j) {
        // Copy 1 keeps these apart from seat 0's copy 0 even where both hold the same kind, as
        // with 369s.
        t->seat[1].hai[j] = hai_make(10 + j, 1);
        held[hai_make(10 + j, 1)] = 2;
    }
    int p = 0;
    // Copy 2 is dealt to neither seat, so the chosen tile is free for the wall whatever the hand
    // is.
    const hai_code next = hai_make(next_kind, 2);
    t->yama[p++] = {next, YAMA_HIDDEN, YAMA_OWNER_WALL, 0};
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        for (int c = 0; c < 4; ++c) {
            const hai_code code = hai_make(k, c);
            if (code != next && !held[code])
                t->yama[p++] = {code, YAMA_HIDDEN, YAMA_OWNER_WALL, 0};
        }
    // The held tiles follow the hidden ones: with 13 and 9 tiles held, 114 entries are hidden and
    // 22 taken, 136 in all.
    for (int c = 0; c < 256; ++c)
        if (held[c])
            t->yama[p++] = {static_cast<hai_code>(c), YAMA_TAKEN, static_cast<uint8_t>(held[c] - 1), 0};
    t->tumo_pos = 0;
    t->dead_pos = 126;
}

}  // namespace

static void BM_deal(benchmark::State& state)
{
    const int seats = static_cast<int>(state.range(0));
    table_make(seats);
    mj_default_set();
    mjbtlteam* teams[TEAM_MAX] = {};
    for (int t = 0; t < seats; ++t) {
        teams[t] = &g_mj_team[t];
        teams[t]->team_no = t;
        teams[t]->cpu_flag = 1;
    }
    for (auto _ : state) {
        for (int t = 0; t < seats; ++t) {
            // Set before every deal, so nothing an earlier pass left in these values reaches this
            // one.
            std::memset(teams[t]->luck, 0, sizeof teams[t]->luck);
            teams[t]->tend[1] = teams[t]->tend[2] = 50;
        }
        kyoku_init();
        yama_reset();
        benchmark::DoNotOptimize(yamamake_try(teams, seats));
        haipai_kubari();
    }
}
BENCHMARK(BM_deal)->Arg(4)->Arg(2)->Unit(benchmark::kMicrosecond);

static void tumo_luck_run(benchmark::State& state, const char* hand, int32_t luck)
{
    draw_table(hand, 34);
    auto team = std::make_unique<mjbtlteam>();
    mjgamechr chr{};
    chr.team = team.get();
    chr.seat = &ru3_sys_cur->seat[0];
    // The wall as built, copied back before each draw so that a draw which moves tiles leaves the
    // next one the same start. The copying is part of the time measured.
    yama_ent wall[136];
    std::memcpy(wall, ru3_sys_cur->yama, sizeof wall);
    for (auto _ : state) {
        std::memcpy(ru3_sys_cur->yama, wall, sizeof wall);
        team->luck[1] = team->luck[2] = team->luck[3] = luck;
        benchmark::DoNotOptimize(tumo_luck(&chr));
    }
}

static void BM_tumo_luck_zero(benchmark::State& state) { tumo_luck_run(state, "147m258p369s1357z", 0); }
BENCHMARK(BM_tumo_luck_zero);

// Three runs of characters, 123p and a lone 5p: the hand waits for a second 5p, whose other three
// copies lie in the wall.
static void BM_tumo_luck_full_tenpai(benchmark::State& state) { tumo_luck_run(state, "123456789m1235p", 100); }
BENCHMARK(BM_tumo_luck_full_tenpai)->Unit(benchmark::kMicrosecond);
