// The skills' deck (instance B) over every seed it can be built from.
#include "flow/rand_deck_b.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(RandDeckB, EverySeedGivesAPermutationWhoseFirstTenCoverTheDecades)
{
    int bad_perm = 0, bad_decades = 0, first_bad = -1;
    for (uint32_t seed = 0; seed < 65536; ++seed) {
        rand_deck_b_make(seed);
        const rand_deck& d = g_rand_deck_b;
        bool seen[100] = {};
        bool ok = d.cursor == 0;
        for (int v : d.value) {
            if (v < 0 || v > 99 || seen[v]) {
                ok = false;
                break;
            }
            seen[v] = true;
        }
        bool decade[10] = {};
        bool ten_ok = true;
        for (int i = 0; i < 10 && ok; ++i) {
            ten_ok = ten_ok && !decade[d.value[i] / 10];
            decade[d.value[i] / 10] = true;
        }
        bad_perm += !ok;
        bad_decades += ok && !ten_ok;
        if ((!ok || !ten_ok) && first_bad < 0)
            first_bad = int(seed);
    }
    EXPECT_EQ(bad_perm, 0) << "first bad seed " << first_bad;
    EXPECT_EQ(bad_decades, 0) << "first bad seed " << first_bad;

    // Only the 16 low bits are the seed, and a seed always gives the same deck.
    rand_deck_b_make(0x12345);
    const rand_deck a = g_rand_deck_b;
    rand_deck_b_make(0x2345);
    EXPECT_EQ(std::memcmp(&a, &g_rand_deck_b, sizeof a), 0);
}
