// The random deck: the given vectors, refill behaviour and the band rule.
#include "mahjong/rand_deck.h"
#include "app/rand.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RandDeck, KnownOrders)
{
    struct Case {
        uint32_t seed;
        std::vector<int> head;
    } cases[] = {
        {0, {0, 32, 65, 99, 28, 57, 87, 19, 44, 77, 88, 1, 13, 26, 40, 55, 71, 89, 7, 27}},
        {12345, {45, 77, 10, 80, 6, 35, 64, 96, 28, 53, 63, 74}},
    };
    for (const Case& c : cases) {
        rand_deck d;
        rand_deck_make(d, c.seed);
        for (size_t i = 0; i < c.head.size(); ++i)
            EXPECT_EQ(d.value[i], c.head[i]) << "seed " << c.seed << " position " << i;
        EXPECT_EQ(d.cursor, 0);
    }
}

TEST(RandDeck, EverySeedGivesAPermutationWithTenBands)
{
    // Every deck of every seed, in order, folded into one FNV-1a value: the
    // games' random streams depend on each position of each deck.
    uint64_t every_deck = 1469598103934665603ull;
    for (uint32_t seed = 0; seed <= 0xFFFF; ++seed) {
        rand_deck d;
        rand_deck_make(d, seed);
        for (int v : d.value)
            every_deck = (every_deck ^ static_cast<uint64_t>(v)) * 1099511628211ull;
        bool seen[100] = {};
        bool band[10] = {};
        for (int i = 0; i < 100; ++i) {
            ASSERT_GE(d.value[i], 0);
            ASSERT_LT(d.value[i], 100);
            ASSERT_FALSE(seen[d.value[i]]) << "seed " << seed;
            seen[d.value[i]] = true;
            if (i < 10) {
                ASSERT_FALSE(band[d.value[i] / 10]) << "seed " << seed;
                band[d.value[i] / 10] = true;
            }
        }
    }
    EXPECT_EQ(every_deck, 0x74171ec88f006953ull);
}

TEST(RandDeck, InstanceASkipsPositionZeroThenRefills)
{
    rand_reset();
    rand_deck_a_make(0);
    rand_deck made = g_rand_deck_a;
    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(rand_deck_a_get(), made.value[i]);
    // The wrap rebuilds from rand_get(): from the zero state that is 1.
    rand_deck fresh;
    rand_deck_make(fresh, 1);
    EXPECT_EQ(rand_deck_a_get(), fresh.value[0]);
    EXPECT_EQ(g_rand_deck_a.cursor, 0);
}
