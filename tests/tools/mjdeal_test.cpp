// mjdeal: the sweep over layouts and deal luck keeps every invariant and
// raises the dealt hands' progress with the luck; repeat runs agree byte for
// byte; the options reach the deal; bad arguments are refused.
#include "tools/lib/mjdeal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<double> means(const std::string& out)
{
    std::vector<double> v;
    const size_t p = out.find("\"mean_progress\":[");
    if (p == std::string::npos)
        return v;
    const char* s = out.c_str() + p + 17;
    while (*s && *s != ']') {
        char* end = nullptr;
        v.push_back(std::strtod(s, &end));
        s = *end == ',' ? end + 1 : end;
    }
    return v;
}

std::vector<std::string> lines_of(const std::string& out)
{
    std::vector<std::string> v;
    size_t p = 0;
    while (p < out.size()) {
        const size_t e = out.find('\n', p);
        v.push_back(out.substr(p, e - p));
        p = e == std::string::npos ? out.size() : e + 1;
    }
    return v;
}

class MjdealSweep : public ::testing::TestWithParam<int> {};

// How many tiles a hand lacks to be ready (0 ready, 1 one tile from ready):
// the least over four sets and a pair, seven pairs and thirteen orphans.
// `c` counts 34 kinds: three suits of nine, then the seven honours.
struct Distance {
    int c[34] = {};
    int best = 8;
    void cut(int i, int sets, int partials, int pair)
    {
        while (i < 34 && c[i] == 0)
            ++i;
        if (i == 34) {
            best = std::min(best, 8 - 2 * sets - std::min(partials, 4 - sets) - pair);
            return;
        }
        const bool suited = i < 27;
        const int n = i % 9;
        const auto take = [&](std::initializer_list<int> at, int s, int p, int h) {
            for (int k : at)
                --c[k];
            cut(i, sets + s, partials + p, pair + h);
            for (int k : at)
                ++c[k];
        };
        if (c[i] >= 3)
            take({i, i, i}, 1, 0, 0);
        if (suited && n <= 6 && c[i + 1] && c[i + 2])
            take({i, i + 1, i + 2}, 1, 0, 0);
        if (c[i] >= 2 && !pair)
            take({i, i}, 0, 0, 1);
        if (c[i] >= 2)
            take({i, i}, 0, 1, 0);
        if (suited && n <= 7 && c[i + 1])
            take({i, i + 1}, 0, 1, 0);
        if (suited && n <= 6 && c[i + 2])
            take({i, i + 2}, 0, 1, 0);
        take({i}, 0, 0, 0);
    }
    int of()
    {
        cut(0, 0, 0, 0);
        int pairs = 0, kinds = 0, orphans = 0, orphan_pair = 0;
        for (int k = 0; k < 34; ++k) {
            pairs += c[k] >= 2;
            kinds += c[k] > 0;
            if (k >= 27 || k % 9 == 0 || k % 9 == 8) {
                orphans += c[k] > 0;
                orphan_pair |= c[k] >= 2;
            }
        }
        best = std::min(best, 6 - pairs + std::max(0, 7 - kinds));
        return std::min(best, 13 - orphans - orphan_pair);
    }
};

int distance_of(const std::string& tiles)
{
    Distance d;
    for (size_t i = 0; i + 1 < tiles.size(); i += 2)
        ++d.c[std::string("mspz").find(tiles[i + 1]) * 9 + size_t(tiles[i] - '1')];
    return d.of();
}

// Per seat, how many dealt hands lie at each distance (0..6 and over).
std::vector<std::vector<int>> distances(const std::string& out, int seats)
{
    std::vector<std::vector<int>> by_seat(static_cast<size_t>(seats), std::vector<int>(7));
    for (size_t p = out.find("\"tiles\":\""); p != std::string::npos; p = out.find("\"tiles\":\"", p + 1)) {
        const size_t seat = out.rfind("\"seat\":", p);
        const int s = std::atoi(out.c_str() + seat + 7);
        ++by_seat.at(size_t(s)).at(size_t(std::min(6, distance_of(out.substr(p + 9, 26)))));
    }
    return by_seat;
}

}  // namespace

TEST_P(MjdealSweep, InvariantsHoldAndProgressRisesWithDealLuck)
{
    const int seats = GetParam();
    std::vector<double> prev;
    for (int luck : {0, 20, 50}) {
        mjdeal_opts o;
        o.seats = seats;
        o.deals = 1000;
        o.seed = static_cast<uint32_t>(1000 + luck + seats);
        for (int s = 0; s < seats; ++s)
            o.seat[s].luck[0] = luck;
        std::string out;
        ASSERT_EQ(mjdeal_run(o, out), 0) << lines_of(out).back();
        const std::vector<double> m = means(out);
        ASSERT_EQ(m.size(), static_cast<size_t>(seats));
        if (!prev.empty()) {
            EXPECT_GT(m[0], prev[0] + 0.3) << "player's team at luck " << luck;
            EXPECT_GT(m[1], prev[1] + 0.3) << "computer team at luck " << luck;
        }
        prev = m;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MjdealSweep, ::testing::Values(2, 4));

// The deal steering holds hands back at low deal luck: the correction keeps
// each further random tile from touching a hand whose progress reached its
// threshold, so hands one or two tiles from ready are far rarer than in
// deals taken straight from a shuffled wall (no luck: 13 random tiles).
// High deal luck (50 for the player's team: the helping correction and six
// planned blocks) turns it round: such hands come more often than at random.
TEST(MjdealTest, DealLuckSteersHowFarHandsAreFromReady)
{
    const int deals = 400;
    // Deals straight from the shuffled wall, for comparison.
    std::mt19937 rng(7);
    std::vector<int> wall;
    for (int k = 0; k < 136; ++k)
        wall.push_back(k / 4);
    std::vector<int> random_at(7);
    for (int d = 0; d < deals * 4; ++d) {
        std::shuffle(wall.begin(), wall.end(), rng);
        Distance h;
        for (int i = 0; i < 13; ++i)
            ++h.c[wall[size_t(i)]];
        ++random_at[size_t(std::min(6, h.of()))];
    }
    const auto near = [](const std::vector<int>& at) { return at[0] + at[1] + at[2]; };

    mjdeal_opts o;
    o.seats = 4;
    o.deals = deals;
    o.seed = 11;
    std::string low;
    ASSERT_EQ(mjdeal_run(o, low), 0);
    const std::vector<std::vector<int>> steered = distances(low, 4);
    std::vector<int> computer(7);
    for (int s = 1; s < 4; ++s)
        for (int k = 0; k < 7; ++k)
            computer[size_t(k)] += steered[size_t(s)][size_t(k)];
    // Rates per hand, compared as cross products: the random deals are
    // 4 x deals hands, the computer seats 3 x deals, the player's seat deals.
    // At deal luck 0 hands within two tiles of ready come at most a quarter
    // as often as at random (about 0.3 % and 1 % against 10 %), and no
    // computer hand is dealt ready or one tile from it.
    EXPECT_LT(near(computer) * 4 * 4, near(random_at) * 3) << "computer teams at deal luck 0";
    EXPECT_LT(near(steered[0]) * 4 * 4, near(random_at)) << "the player's team at deal luck 0";
    EXPECT_EQ(computer[0] + computer[1], 0);
    EXPECT_GT(near(random_at), deals * 4 / 20) << "the random deals";

    o.seat[0].luck[0] = 50;
    std::string high;
    ASSERT_EQ(mjdeal_run(o, high), 0);
    const std::vector<std::vector<int>> helped = distances(high, 4);
    // Deal luck 50: the player's hands come near at more than twice the
    // random rate (about two in three).
    EXPECT_GT(near(helped[0]) * 4, near(random_at) * 2) << "the player's team at deal luck 50";
}

TEST(MjdealTest, RepeatsByteForByte)
{
    const std::vector<std::string> args = {"--seats", "4", "--deals", "1000", "--seed", "1"};
    std::string a, b, err;
    ASSERT_EQ(mjdeal_main(args, a, err), 0) << err;
    ASSERT_EQ(mjdeal_main(args, b, err), 0) << err;
    EXPECT_EQ(a, b);
    EXPECT_EQ(lines_of(a).size(), 1001u);
}

TEST(MjdealTest, OptionsReachTheDeal)
{
    std::string base, lucky, err;
    ASSERT_EQ(mjdeal_main({"--seats", "4", "--deals", "300", "--seed", "5"}, base, err), 0);
    ASSERT_EQ(mjdeal_main({"--seats", "4", "--deals", "300", "--seed", "5", "--luck", "0:deal=50"}, lucky, err), 0);
    EXPECT_GT(means(lucky)[0], means(base)[0] + 1.0);

    // The chosen tiles are in seat 1's hand; the stacking list is used up.
    std::string out;
    ASSERT_EQ(mjdeal_main({"--seats", "2", "--deals", "20", "--seed", "9", "--stack", "1:1m1m7z"}, out, err), 0);
    for (const std::string& l : lines_of(out)) {
        if (l.find("\"deal\"") == std::string::npos)
            continue;
        const size_t p = l.find("{\"seat\":1,\"tiles\":\"");
        ASSERT_NE(p, std::string::npos);
        const std::string tiles = l.substr(p + 19, 26);
        EXPECT_EQ(tiles.rfind("1m1m", 0), 0u) << tiles;
        EXPECT_NE(tiles.find("7z"), std::string::npos) << tiles;
    }

    // Level 41 at two seats: thirteen orphans or four concealed triplets,
    // with the forced winning draw.
    ASSERT_EQ(mjdeal_main({"--seats", "2", "--deals", "40", "--seed", "3", "--deal-skill", "0:41"}, out = "", err),
              0);
    int orphans = 0, triplets = 0;
    for (const std::string& l : lines_of(out)) {
        if (l.find("\"deal\"") == std::string::npos)
            continue;
        const size_t p = l.find("\"seat\":1");
        const std::string seat0 = l.substr(0, p);
        EXPECT_NE(seat0.find("\"mode\":200"), std::string::npos) << l;
        orphans += seat0.find("\"pattern\":37") != std::string::npos;
        triplets += seat0.find("\"pattern\":38") != std::string::npos;
    }
    EXPECT_EQ(orphans + triplets, 40);
    EXPECT_GT(orphans, 0);
    EXPECT_GT(triplets, 0);
}

TEST(MjdealTest, BadArgumentsGiveUsage)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--seats", "3"},
        {"--seats", "4", "--deal-skill", "0:41"},
        {"--seats", "2", "--deal-skill", "0:48"},
        {"--seats", "2", "--deal-skill", "2:41"},
        {"--seats", "2", "--luck", "2:deal=10"},
        {"--luck", "0:deal=x"},
        {"--luck", "0:speed=5"},
        {"--stack", "0:8z"},
        {"--stack", "0:m"},
        {"--stack", "0:11111111111111m"},
        {"--deals", "0"},
        {"--seed", "-1"},
        {"--seats"},
        {"--colour", "red"},
    };
    for (const auto& args : cases) {
        std::string out, err;
        EXPECT_EQ(mjdeal_main(args, out, err), 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_NE(err.find("usage: mjdeal"), std::string::npos);
        EXPECT_TRUE(out.empty());
    }
}
