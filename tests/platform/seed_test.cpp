// The determinism seam: a fixed seed fixes rand() and the stirred tick count.
#include "platform/seed.h"
#include "platform/test_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every test here fixes the process's one seeded source; the test puts it
// back as the environment had it, so the tests after it (the frame pacing
// reads the clock it fixes) run as they would alone.
class Seed : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* env = std::getenv("TAV_SEED");
        had_env_ = env != nullptr;
        env_ = env ? env : "";
    }
    void TearDown() override
    {
        if (had_env_)
            setenv("TAV_SEED", env_.c_str(), 1);
        else
            unsetenv("TAV_SEED");
        seed_init_from_env();
    }

private:
    bool had_env_ = false;
    std::string env_;
};

}  // namespace

TEST_F(Seed, FixedSeedRepeatsTheRuntimeSequence)
{
    seed_set(1);
    // The Microsoft runtime's first values after srand(1).
    EXPECT_EQ(crt_rand(), 41);
    EXPECT_EQ(crt_rand(), 18467);
    EXPECT_EQ(crt_rand(), 6334);

    auto run = [](uint32_t seed) {
        seed_set(seed);
        std::vector<uint32_t> out;
        for (int i = 0; i < 5; ++i) {
            out.push_back(static_cast<uint32_t>(crt_rand()));
            out.push_back(seed_tick_count());
            seed_tick_frame();
        }
        return out;
    };
    EXPECT_EQ(run(77), run(77));
    EXPECT_NE(run(77), run(78));
}

TEST_F(Seed, FixedTickAdvancesOnlyWithFrames)
{
    seed_set(5);
    uint32_t t0 = seed_tick_count();
    EXPECT_EQ(seed_tick_count(), t0);
    for (int i = 0; i < 60; ++i)
        seed_tick_frame();
    EXPECT_EQ(seed_tick_count() - t0, 1000u);
}

TEST_F(Seed, EnvironmentVariableFixesTheSource)
{
    setenv("TAV_SEED", "1", 1);
    EXPECT_TRUE(seed_init_from_env());
    EXPECT_TRUE(seed_fixed());
    EXPECT_EQ(crt_rand(), 41);
    // A value that is not a number is refused, so the run can stop instead
    // of playing unseeded while its caller thinks it is fixed.
    setenv("TAV_SEED", "not-a-number", 1);
    EXPECT_FALSE(seed_init_from_env());
    EXPECT_FALSE(seed_fixed());
    std::string why;
    EXPECT_FALSE(test_options_from_env(&why));
    EXPECT_NE(why.find("TAV_SEED"), std::string::npos) << why;
    unsetenv("TAV_SEED");
    EXPECT_TRUE(seed_init_from_env());
    EXPECT_FALSE(seed_fixed());
}

// A seed is decimal digits alone, as every other number of the options:
// leading zeros are decimal, and other notations are refused.
TEST_F(Seed, TheSeedIsReadInDecimalDigitsAlone)
{
    const auto first_values = [](uint32_t seed) {
        seed_set(seed);
        return std::vector<int>{crt_rand(), crt_rand(), crt_rand()};
    };
    const struct {
        const char* text;
        int64_t seed;  // -1: refused
    } cases[] = {
        {"010", 10}, {"08", 8}, {"0", 0}, {"4294967295", 4294967295}, {"0x10", -1}, {"0X10", -1},
        {"4294967296", -1}, {"-1", -1}, {"+1", -1}, {" 1", -1}, {"1 ", -1}, {"1e3", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setenv("TAV_SEED", c.text, 1);
        const bool taken = seed_init_from_env();
        EXPECT_EQ(taken, c.seed >= 0);
        EXPECT_EQ(seed_fixed(), c.seed >= 0);
        if (c.seed < 0)
            continue;
        const std::vector<int> got{crt_rand(), crt_rand(), crt_rand()};
        EXPECT_EQ(got, first_values(uint32_t(c.seed)));
    }
}
