// mjdeal: the sweep over layouts and deal luck keeps every invariant and
// raises the dealt hands' progress with the luck; repeat runs agree byte for
// byte; the options reach the deal; bad arguments are refused.
#include "tools/lib/mjdeal.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
