// The game's random generator: the sequence from the zero state and the stir.
#include "app/rand.h"
#include "platform/seed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(Rand, SequenceFromTheZeroState)
{
    rand_reset();
    EXPECT_EQ(rand_get(), 1u);
    EXPECT_EQ(rand_get(), 4u);
    EXPECT_EQ(rand_get(), 3u);
    EXPECT_EQ(rand_get(), 6u);
    EXPECT_EQ(g_rand.L, 0);
    EXPECT_EQ(g_rand.R, 0);
    EXPECT_EQ(g_rand.N, 4);
    EXPECT_EQ(g_rand.P1, 3);
}

TEST(Rand, StirUsesTheFrameRate)
{
    struct Case {
        int rate;
        uint16_t k;
    } cases[] = {{60, 16}, {0, 16}, {55, 16}, {30, 32}, {15, 64}, {14, 80}, {1, 80}};
    for (const Case& c : cases) {
        seed_set(3);
        rand_reset();
        rand_stir(c.rate);
        EXPECT_EQ(g_rand.C, static_cast<uint16_t>(-c.k)) << c.rate;
        EXPECT_EQ(g_rand.L, c.k) << c.rate;
        EXPECT_EQ(g_rand.N, 1) << c.rate;
    }
}

TEST(Rand, StirParityVote)
{
    // With V, P1, P2 and P3 all even after the stir, V is even; all odd, odd.
    for (uint32_t seed = 0; seed < 200; ++seed) {
        seed_set(seed);
        rand_reset();
        g_rand.V = 2;
        g_rand.P1 = 4;
        g_rand.P2 = 6;
        rand_stir(60);  // P1 := 2, P2 := 4, P3 := 6: all even
        EXPECT_EQ(g_rand.V & 1, 0) << seed;

        rand_reset();
        g_rand.V = 1;
        g_rand.P1 = 3;
        g_rand.P2 = 5;
        rand_stir(60);
        EXPECT_EQ(g_rand.V & 1, 1) << seed;
    }
}

TEST(Rand, SameSeedSameSequence)
{
    auto run = [] {
        seed_set(99);
        rand_reset();
        uint32_t acc = 0;
        for (int frame = 0; frame < 50; ++frame) {
            rand_stir(60);
            seed_tick_frame();
            acc = acc * 31 + rand_get();
        }
        return acc;
    };
    EXPECT_EQ(run(), run());
}

// A loop may draw on a copy of the generator and put it back: the values
// and the state it leaves are those of drawing the generator itself.
TEST(Rand, DrawsOnACopyPutBackAreTheGeneratorsOwn)
{
    seed_set(7);
    rand_reset();
    for (int frame = 0; frame < 5; ++frame)
        rand_stir(60);
    const rand_state start = g_rand;
    std::vector<uint32_t> own;
    for (int i = 0; i < 300; ++i)
        own.push_back(rand_get());
    const rand_state after = g_rand;

    g_rand = start;
    rand_state copy = g_rand;
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(rand_next(copy), own[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(std::memcmp(&g_rand, &start, sizeof start), 0);  // untouched until put back
    g_rand = copy;
    EXPECT_EQ(std::memcmp(&g_rand, &after, sizeof after), 0);
}
