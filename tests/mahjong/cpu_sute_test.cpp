// The computer's discard chain: riichi, reading other seats' waits, the
// hand plans, the fall-back away from marked and barred tiles, and the
// discard wait table against a plain count of the winning arrangements.
#include "mahjong/agari.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/tumo.h"
#include "cpu_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

class CpuSute : public CpuTest {
protected:
    // Record 1 waits on 1m-4m-7m, record 2 on 2p-5p-8p; record 0 holds only
    // those kinds and is tenpai only through discarding 8p.
    void every_tile_a_wait()
    {
        use_actors(3);
        hand(1, "23456m123456s99s");
        hand(2, "34567p789s11122z");
        hand(0, "111m44m777m22p555p8p");
    }
    // The chain's choice without changing the random sources.
    int dry_choice(mjgamechr* a)
    {
        const rand_state r = g_rand;
        const rand_deck d = g_rand_deck_a;
        cpu_sute_sel(a);
        g_rand = r;
        g_rand_deck_a = d;
        return a->sute_sel;
    }
};

}  // namespace

TEST_F(CpuSute, RiichiDiscardsTheDrawnTile)
{
    seat_rec* s = hand(0, "123m456p789s1122z5z");
    s->riti = 1;
    EXPECT_EQ(cpu_sute(&actors[0]), 13);
    meld(0, NAKI_ANKAN, "7777p");
    hand(0, "123m456p1122z5z");
    EXPECT_EQ(cpu_sute(&actors[0]), 10);
}

TEST_F(CpuSute, ReadingTeamAvoidsOtherSeatsWaits)
{
    every_tile_a_wait();
    // Without reading, tenpai is kept by throwing 8p, another seat's wait.
    const int slot = cpu_sute(&actors[0]);
    EXPECT_EQ(hai_kind_of(ru3_sys_cur->seat[0].hai[slot]), 26);
    EXPECT_EQ(actors[0].cpu.read_flag, 0);

    // Reading, every tile of the hand is some seat's wait: the last slot.
    reads(0);
    EXPECT_EQ(cpu_sute(&actors[0]), 13);
    EXPECT_EQ(actors[0].cpu.read_flag, 1);
    for (int k : {1, 4, 7, 20, 23, 26})
        EXPECT_EQ(actors[0].cpu.ata_other[k], 1) << k;
    EXPECT_EQ(actors[0].cpu.ata_other[2], 0);
}

TEST_F(CpuSute, SeeThroughReadsOnlyAtTwoSeats)
{
    every_tile_a_wait();
    g_mj_team[0].member[0].bonus[30] = 1;
    cpu_sute(&actors[0]);
    EXPECT_EQ(actors[0].cpu.read_flag, 0);  // four-seat table
    ru3_sys_cur->mode = MJ_LAYOUT_VS;
    cpu_sute(&actors[0]);
    EXPECT_EQ(actors[0].cpu.read_flag, 1);
}

// The fall-back when the chosen slot is marked by a skill or holds a barred
// tile: the drawn tile, else the lowest free slot, the drawn tile again only
// when nothing is free.
TEST_F(CpuSute, MarkedOrBarredChoiceFallsBack)
{
    seat_rec* s = hand(0, "3m19m19p19s1234567z");
    mjgamechr* a = &actors[0];
    const int chosen = dry_choice(a);
    ASSERT_GE(chosen, 0);
    ASSERT_NE(chosen, 13);
    struct Case {
        const char* name;
        std::vector<int> marked;
        int barred;  // slot whose tile is barred, -1 none
        int expect;  // -1: the chain's own choice
    };
    const Case cases[] = {
        {"nothing marked", {}, -1, -1},
        {"choice marked", {chosen}, -1, 13},
        {"choice barred", {}, chosen, 13},
        {"choice and drawn tile marked", {chosen, 13}, -1, chosen == 0 ? 1 : 0},
        {"choice marked, drawn tile barred", {chosen}, 13, chosen == 0 ? 1 : 0},
        {"all but slot 5", {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}, -1, chosen == 5 ? -1 : 5},
        {"every slot", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, -1, 13},
    };
    for (const Case& c : cases) {
        std::memset(s->slot_mark, 0, sizeof s->slot_mark);
        s->ban_cnt = 0;
        for (int m : c.marked)
            s->slot_mark[m] = 1;
        if (c.barred >= 0) {
            s->ban_cnt = 1;
            s->ban_hai[0] = s->hai[c.barred];
        }
        const rand_state r = g_rand;
        const rand_deck d = g_rand_deck_a;
        EXPECT_EQ(cpu_sute(a), c.expect < 0 ? chosen : c.expect) << c.name;
        g_rand = r;
        g_rand_deck_a = d;
    }
}

TEST_F(CpuSute, PlansFromTheHandShape)
{
    struct Case {
        const char* hand;
        int kouho;   // call candidates held
        int before;  // plan before the decision
        int plan;    // plan after it
    };
    const Case cases[] = {
        {"1133m5577p99s1234z", 0, CPU_PLAN_NORMAL, CPU_PLAN_7TOITU},
        {"1133m5577p99s1234z", 1, CPU_PLAN_NORMAL, CPU_PLAN_NORMAL},  // seven pairs only without candidates
        {"19m19p19s12345z28m5p", 0, CPU_PLAN_NORMAL, CPU_PLAN_KOKUSI},
        {"111m999p555s77z2m4p6s", 0, CPU_PLAN_NORMAL, CPU_PLAN_4ANKO},
        {"111m999p555s77z2m4p6s", 2, CPU_PLAN_NORMAL, CPU_PLAN_4ANKO},  // regardless of candidates
        {"13579m2468p13579s", 0, CPU_PLAN_NORMAL, CPU_PLAN_NORMAL},
        {"1133m5577p99s1234z", 0, CPU_PLAN_NAKI_TOITOI, CPU_PLAN_NAKI_TOITOI},  // a plan stays
        {"19m19p19s12345z28m5p", 0, CPU_PLAN_4ANKO, CPU_PLAN_4ANKO},
    };
    for (const Case& c : cases) {
        pool = CopyPool{};
        seat_rec* s = hand(0, c.hand);
        s->kouho_cnt = c.kouho;
        actors[0].cpu.plan = c.before;
        const int slot = cpu_sute(&actors[0]);
        EXPECT_EQ(actors[0].cpu.plan, c.plan) << c.hand;
        EXPECT_TRUE(slot >= 0 && slot <= 13 && s->hai[slot]) << c.hand;
    }
}

TEST_F(CpuSute, PlanHandlersThrowWhatThePlanDoesNotKeep)
{
    struct Case {
        const char* hand;
        int plan;
        std::vector<int> allowed;  // kinds the handler may throw
    };
    const Case cases[] = {
        // seven pairs: the third copy first, then singles
        {"1133m5577p999s134z", CPU_PLAN_7TOITU, {18}},
        {"1133m5577p99s1234z", CPU_PLAN_7TOITU, {28, 29, 30, 31}},
        // thirteen orphans: simples first
        {"19m19p19s12345z28m5p", CPU_PLAN_KOKUSI, {2, 8, 23}},
        // four concealed triplets: a kind held four times
        {"1111m999p555s77z2m4p", CPU_PLAN_4ANKO, {1}},
    };
    for (const Case& c : cases) {
        pool = CopyPool{};
        seat_rec* s = hand(0, c.hand);
        mjgamechr* a = &actors[0];
        cpu_reset(a);
        a->cpu.plan = c.plan;
        switch (c.plan) {
        case CPU_PLAN_7TOITU: cpu_sute_7toitu(a); break;
        case CPU_PLAN_KOKUSI: cpu_sute_kokusi(a); break;
        default: cpu_sute_4anko(a); break;
        }
        ASSERT_GE(a->sute_sel, 0) << c.hand;
        const int k = hai_kind_of(s->hai[a->sute_sel]);
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), k), c.allowed.end()) << c.hand << " threw " << k;
    }
}

TEST_F(CpuSute, ResetClearsTheScratch)
{
    mjgamechr* a = &actors[0];
    a->cpu.plan = CPU_PLAN_KOKUSI;
    a->cpu.read_flag = 1;
    a->cpu.ata_other[5] = 1;
    a->cpu.mati_sute[0] = 1;
    cpu_reset(a);
    EXPECT_EQ(a->cpu.plan, CPU_PLAN_NORMAL);
    EXPECT_EQ(a->sute_sel, -1);
    EXPECT_EQ(a->cpu.read_flag, 0);
    EXPECT_EQ(a->cpu.ata_other[5], 0);
    EXPECT_EQ(a->cpu.mati_sute[0], 0);
    cpu_reset(nullptr);
    EXPECT_EQ(cpu_sute(nullptr), 0);
}

// The discard wait table runs the quick shape test before the full count of
// arrangements; on random hands, with and without melds, every row equals a
// plain count of agari_list over every kind.
TEST_F(CpuSute, WaitTableMatchesPlainCount)
{
    std::mt19937 gen(5);
    int tenpai_rows = 0;
    for (int round = 0; round < 300; ++round) {
        seat_rec* s = &ru3_sys_cur->seat[0];
        std::memset(s->hai, 0, sizeof s->hai);
        s->naki_cnt = 0;
        std::vector<hai_code> all;
        for (int c = 0; c < 136; ++c)
            all.push_back(hai_make(1 + c % 34, c / 34));
        std::shuffle(all.begin(), all.end(), gen);
        const int melds = static_cast<int>(gen() % 3);
        size_t next = 0;
        for (int m = 0; m < melds; ++m) {
            // a pon of the next tile's kind, built from fresh copies
            const int kind = hai_kind_of(all[next]);
            naki_rec& n = s->naki[s->naki_cnt++];
            n = {NAKI_PON, 1, 3, hai_make(kind, 0), {hai_make(kind, 0), hai_make(kind, 1), hai_make(kind, 2), 0}};
            all.erase(std::remove_if(all.begin(), all.end(),
                                     [&](hai_code c) { return hai_kind_of(c) == kind && hai_copy_of(c) < 3; }),
                      all.end());
        }
        // Bias half the hands toward tenpai: runs of one suit.
        const int tiles = 14 - 3 * melds;
        if (round % 2) {
            std::sort(all.begin(), all.begin() + 60);
        }
        for (int i = 0; i < tiles; ++i)
            s->hai[i] = all[next++];
        hai_sort(s->hai);
        uint8_t table[MATI_SUTE_SIZE];
        agari_list_cnt = 7;
        std::memset(&s->agari_sel, 0x5A, sizeof s->agari_sel);
        mati_sute_tbl(s, table);
        // What the table leaves behind is what the last full test leaves.
        const int cnt_left = agari_list_cnt;
        const agari_rec sel_left = s->agari_sel;
        bool any = false;
        for (int slot = 0; slot <= tumo_slot(s); ++slot) {
            const hai_code saved = s->hai[slot];
            bool row_any = false;
            for (int k = 1; k <= HAI_KIND_MAX; ++k) {
                s->hai[slot] = static_cast<hai_code>(k);
                const bool wins = agari_list(s) > 0;
                row_any = row_any || wins;
                ASSERT_EQ(mati_sute_row(table, slot)[k], wins ? 1 : 0) << round << " slot " << slot << " kind " << k;
            }
            s->hai[slot] = saved;
            EXPECT_EQ(table[1 + slot], row_any ? 1 : 0);
            any = any || row_any;
            tenpai_rows += row_any;
        }
        EXPECT_EQ(table[0], any ? 1 : 0);
        EXPECT_EQ(cnt_left, agari_list_cnt) << round;
        EXPECT_EQ(std::memcmp(&sel_left, &s->agari_sel, sizeof sel_left), 0) << round;
    }
    EXPECT_GT(tenpai_rows, 20);  // the sample reaches tenpai hands
}
