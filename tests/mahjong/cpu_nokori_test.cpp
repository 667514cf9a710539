// The leftover rules of the discard chain: the group records of a suit and
// an honour, an honour held four times before a single leftover, and a hand
// whose groups leave nothing.
#include "mahjong/cpu_nokori.h"
#include "cpu_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

uint8_t* hist_of(const std::string& text)
{
    static uint8_t h[HAI_TABLE];
    std::memset(h, 0, sizeof h);
    for (int k : kinds_of(text))
        ++h[k];
    return h;
}

class CpuNokori : public CpuTest {};

}  // namespace

TEST_F(CpuNokori, GroupRecords)
{
    struct Case {
        const char* hand;
        int first;  // the group
        int best_left;
        int first_left;  // the first leftover kind of the best order (0 none)
    };
    const Case cases[] = {
        {"123m", 1, 0, 0},
        {"1123m", 1, 0, 0},      // the partials 12 and 13 leave nothing
        {"159m", 1, 3, 1},
        {"1555m", 1, 1, 1},      // a triplet leaves the 1m
        {"2355m", 1, 0, 0},      // partial 23 and pair 55
        {"13p", 19, 0, 0},       // order 4 takes the gap partial
        {"1111z", 28, 1, 28},    // a triplet leaves one copy
        {"11z", 28, 0, 0},
        {"1z", 28, 1, 28},
    };
    for (const Case& c : cases) {
        nokori_rec rec;
        if (c.first >= HAI_TON)
            nokori_jihai(hist_of(c.hand), c.first, &rec);
        else
            nokori_suit(hist_of(c.hand), c.first, &rec);
        EXPECT_EQ(rec.best_left, c.best_left) << c.hand;
        EXPECT_EQ(rec.best_left ? rec.list[rec.best_order][0] : 0, c.first_left) << c.hand;
        for (int o = 0; o < rec.orders; ++o)
            EXPECT_GE(rec.left_cnt[o], rec.best_left) << c.hand;
    }
    nokori_small small;
    nokori_suit_s(hist_of("1123m"), 1, &small);
    EXPECT_EQ(small.left, 1);
    EXPECT_EQ(small.kind, 1);
    nokori_jihai_s(hist_of("1111z"), 28, &small);
    EXPECT_EQ(small.left, 1);
    EXPECT_EQ(small.kind, 28);
}

TEST_F(CpuNokori, HonourHeldFourTimesFirst)
{
    seat_rec* s = hand(0, "1111z123p456p789s5m");
    mjgamechr* a = &actors[0];
    cpu_sute_nokori(a);
    ASSERT_GE(a->sute_sel, 0);
    EXPECT_EQ(hai_kind_of(s->hai[a->sute_sel]), 28);

    // With the east known as a wait the single leftover 5m goes instead.
    a->cpu.read_flag = 1;
    a->cpu.ata_other[28] = 1;
    a->sute_sel = -1;
    cpu_sute_nokori(a);
    ASSERT_GE(a->sute_sel, 0);
    EXPECT_EQ(hai_kind_of(s->hai[a->sute_sel]), 5);
}

TEST_F(CpuNokori, CompleteGroupsLeaveNothing)
{
    hand(0, "123m456m789p234s22z");
    mjgamechr* a = &actors[0];
    a->sute_sel = -1;
    cpu_sute_nokori(a);
    EXPECT_EQ(a->sute_sel, -1);
    cpu_sute_nokori2(a);
    EXPECT_EQ(a->sute_sel, -1);
    cpu_sute_rand_fix(a);
    EXPECT_EQ(a->sute_sel, -1);
}

// Each order's leftovers are the fewest over every place of the pair taken
// (the first place on a tie), worked out here in full with the order's
// removal steps at all nine places for random suits of up to 14 tiles: the
// record must agree in every order's counts, totals and best order.
TEST_F(CpuNokori, EachOrderKeepsItsFewestLeftoversOverEveryPairPlace)
{
    auto sum = [](const uint8_t w[9]) {
        int n = 0;
        for (int i = 0; i < 9; ++i)
            n += w[i];
        return n;
    };
    std::mt19937 gen(5);
    for (int round = 0; round < 20000; ++round) {
        uint8_t hist[HAI_TABLE] = {};
        const int first = round % 3 == 0 ? HAI_MAN1 : round % 3 == 1 ? HAI_SOU1 : HAI_PIN1;
        const int tiles = static_cast<int>(gen() % 15);
        for (int t = 0; t < tiles; ++t) {
            const int k = first + static_cast<int>(gen() % (round % 2 ? 9 : 4));
            if (hist[k] < 4)
                ++hist[k];
        }
        uint8_t want[NOKORI_ORDERS][9];
        int want_n[NOKORI_ORDERS];
        for (int o = 0; o < NOKORI_ORDERS; ++o) {
            want_n[o] = -1;
            for (int p = 0; p < (o == 2 || o == 3 ? 1 : 9); ++p) {
                uint8_t w[9];
                std::memcpy(w, hist + first, 9);
                switch (o) {
                case 0: nokori_take_pair(w, p), nokori_take_triplets(w), nokori_take_runs(w); break;
                case 1: nokori_take_pair(w, p), nokori_take_runs(w), nokori_take_triplets(w); break;
                case 2: nokori_take_triplets(w), nokori_take_runs(w); break;
                case 3: nokori_take_runs(w), nokori_take_triplets(w); break;
                default: nokori_take_partials(w), nokori_take_pair(w, p); break;
                }
                if (want_n[o] < 0 || sum(w) < want_n[o]) {
                    want_n[o] = sum(w);
                    std::memcpy(want[o], w, 9);
                }
            }
        }
        nokori_rec rec;
        nokori_suit(hist, first, &rec);
        int best = 0;
        for (int o = 0; o < NOKORI_ORDERS; ++o) {
            ASSERT_EQ(rec.left_cnt[o], want_n[o]) << round << " order " << o;
            ASSERT_EQ(std::memcmp(rec.left[o], want[o], 9), 0) << round << " order " << o;
            if (want_n[o] < want_n[best])
                best = o;
        }
        ASSERT_EQ(rec.best_order, best) << round;
        ASSERT_EQ(rec.best_left, want_n[best]) << round;
    }
}
