// Draw correction: which kinds are barred in the over case and in the
// correction case, and the suit window's redraws.
#include "mahjong/hosei.h"

#include "deal_fixture.h"
#include "mahjong/shape.h"
#include "mj_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> hand_of(const std::string& text)
{
    std::vector<uint8_t> out;
    for (int k : kinds_of(text))
        out.push_back(hai_make(k, 0));
    return out;
}

int progress_of(const std::vector<uint8_t>& h)
{
    seat_rec s;
    std::memset(&s, 0, sizeof s);
    if (!h.empty())
        std::memcpy(s.hai, h.data(), h.size());
    shape_rec sh;
    hand_shape(&s, sh);
    return sh.progress;
}

// The kinds a pick could take: hosei with a bar-aware masked pick that
// always passes its gate, run once per start kind; the union of the kinds
// picked shows what was barred (nothing is masked, so the masked pick obeys
// the bar).
std::vector<int> reachable(const std::vector<uint8_t>& h, int thr)
{
    std::vector<int> seen(HAI_TABLE, 0);
    for (int start = 1; start <= HAI_KIND_MAX; ++start) {
        deck_script({start, 0, 0});
        mask_pct = 100;
        const hai_code t = hosei(h.data(), static_cast<int>(h.size()), thr);
        seen[t & 63] = 1;
        for (int k = 0; k < 256; ++k)
            EXPECT_EQ(hosei_bar[k], 0) << "a bar outlived the pick";
    }
    return seen;
}

}  // namespace

TEST(HoseiTest, OverCaseBarsTheHandAndItsNeighbours)
{
    pools_clear();
    // Two sets: progress reaches the threshold of 6.
    const auto h = hand_of("123m789p");
    ASSERT_GE(progress_of(h), 6);
    const auto seen = reachable(h, 6);
    for (int k : {1, 2, 3, 4, 26, 25, 27, 24})
        EXPECT_EQ(seen[k], 0) << k;
    EXPECT_EQ(seen[5], 1);
    EXPECT_EQ(seen[19], 1);  // 1 of circles is no neighbour of 9 of circles
    // North bars north and white; red bars red and east.
    const auto honors = hand_of("44z77z123m");
    ASSERT_GE(progress_of(honors), 5);
    const auto s2 = reachable(honors, 5);
    EXPECT_EQ(s2[31] + s2[32] + s2[34] + s2[28], 0);
    EXPECT_EQ(s2[33], 1);
    // Below the threshold nothing is barred.
    const auto low = reachable(hand_of("19m"), 6);
    EXPECT_EQ(low[1], 1);
}

TEST(HoseiTest, CorrectionCaseKeepsToTheWindows)
{
    pools_clear();
    // Seven tiles: 9 of circles opens 7-9 of circles; north opens north,
    // white and green.
    const auto h = hand_of("99p44z123s");
    ASSERT_EQ(h.size(), 7u);
    ASSERT_GE(progress_of(h), static_cast<int>(h.size()) - 3);
    {
        const auto seen = reachable(h, 20);  // the kinds of the windows only
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            const bool open = k == 25 || k == 26 || k == 27 || k == 31 || k == 32 || k == 33 || (k >= 10 && k <= 13);
            if (!open) {
                EXPECT_EQ(seen[k], 0) << k;
            }
        }
        int open_seen = 0;
        for (int k : {25, 26, 27, 31, 32, 33, 10, 11, 12, 13})
            open_seen += seen[k];
        EXPECT_GE(open_seen, 4);
    }
    // Six tiles: no correction whatever the progress.
    const auto six = reachable(hand_of("111222m"), 20);
    int kinds = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        kinds += six[k];
    EXPECT_GT(kinds, 20);
}

// The correction skips the analysis of a hand shorter than its threshold:
// a hand's progress never exceeds its tile count.
TEST(HoseiTest, ProgressNeverExceedsTheTileCount)
{
    std::mt19937 rng(3);
    std::vector<uint8_t> deck;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        for (int c = 0; c < 4; ++c)
            deck.push_back(hai_make(k, c));
    for (int i = 0; i < 3000; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        const int n = static_cast<int>(rng() % 14);
        // Sorted runs of a suit make the hands rich in blocks.
        std::vector<uint8_t> h(deck.begin(), deck.begin() + n);
        if (i % 2)
            std::sort(h.begin(), h.end(), [](uint8_t a, uint8_t b) { return (a & 63) < (b & 63); });
        ASSERT_LE(progress_of(h), n);
    }
    for (const char* text : {"1112223334445m", "1199m1199p1199s", "19m19p19s1234567z", "11223344556677z"})
        EXPECT_LE(progress_of(hand_of(text)), static_cast<int>(kinds_of(text).size())) << text;
}

TEST(HoseiTest, SuitWindowRedrawsAndEmpties)
{
    pools_clear();
    hosei_ring_reset();
    uint8_t hand[13] = {};
    mask_pct = 100;
    // Window {bamboos}: a bamboo pick is redrawn, a character pick taken.
    hosei_ring.cnt = 1;
    hosei_ring.suit[0] = SUIT_SOU;
    deck_script({10, 0, 0, 1, 0, 0});
    EXPECT_EQ(hosei_pick(hand, 0, 5), hai_make(1, 0));
    EXPECT_EQ(hosei_ring.cnt, 2);
    EXPECT_EQ(hosei_ring.suit[1], SUIT_MAN);
    // Sixteen bamboo redraws: the seventeenth tile is taken.
    hosei_ring.cnt = 1;
    hosei_ring.suit[0] = SUIT_SOU;
    deck_script({}, 0);
    for (int i = 1; i < 100; ++i)
        g_rand_deck_a.value[i] = i % 3 == 1 ? 11 : 0;
    const hai_code t = hosei_pick(hand, 0, 5);
    EXPECT_EQ(hai_suit[t & 63], SUIT_SOU);
    EXPECT_EQ(deck_taken(), 17 * 3);
    // The sixth record empties the window; the next pick is not checked.
    hosei_ring.cnt = 5;
    const int suits[5] = {SUIT_SOU, SUIT_MAN, SUIT_PIN, SUIT_JI, SUIT_MAN};
    for (int i = 0; i < 5; ++i)
        hosei_ring.suit[i] = suits[i];
    deck_script({10, 0, 0});
    hosei_pick(hand, 0, 5);
    EXPECT_EQ(deck_taken(), 3);
    EXPECT_EQ(hosei_ring.cnt, 0);
    hosei_ring.suit[1] = SUIT_SOU;  // stale entries are not read
    deck_script({10, 0, 0});
    EXPECT_EQ(hai_suit[hosei_pick(hand, 0, 5) & 63], SUIT_SOU);
    EXPECT_EQ(deck_taken(), 3);
}
