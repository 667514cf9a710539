// Replays every fuzz target's seed corpus and a bounded number of random
// mutations of it under the sanitizers, so each reader meets hostile input
// in every test run (the long runs are scripts/fuzz.sh).
#include "tools/lib/fuzz_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One to four edits of the kinds that break readers: flipped bits, bytes
// set to boundary values, 32-bit fields set to extreme values, cuts,
// insertions and duplicated spans.
bytes_t mutate(bytes_t b, std::mt19937& rng)
{
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        size_t n = b.size();
        switch (rng() % 6) {
        case 0:
            if (n)
                b[rng() % n] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1:
            if (n) {
                static const uint8_t v[] = {0, 1, 0x7F, 0x80, 0xFF, 0x20, 0x5C};
                b[rng() % n] = v[rng() % sizeof v];
            }
            break;
        case 2:
            if (n >= 4) {
                static const uint32_t v[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF0u, 64, 4096};
                uint32_t x = v[rng() % 8];
                size_t at = (rng() % (n / 4 + 1)) * 4;
                if (at + 4 > n)
                    at = n - 4;
                std::memcpy(b.data() + at, &x, 4);
            }
            break;
        case 3:
            b.resize(n ? rng() % n : 0);
            break;
        case 4:
            b.insert(b.begin() + static_cast<long>(n ? rng() % n : 0), 1 + rng() % 8, static_cast<uint8_t>(rng()));
            break;
        default:
            if (n > 8) {
                size_t from = rng() % (n - 4), len = 1 + rng() % std::min<size_t>(64, n - from);
                bytes_t span(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + len));
                b.insert(b.begin() + static_cast<long>(rng() % n), span.begin(), span.end());
            }
        }
    }
    return b;
}

// The standard output goes to /dev/null while alive (the readers report
// what they read there) and comes back after, so that a failure is seen.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }

private:
    int saved_;
};

class FuzzReplay : public testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, SeedsAndMutationsAreHandled)
{
    const fuzz_target* t = fuzz_target_named(GetParam());
    ASSERT_NE(t, nullptr);
    const QuietStdout quiet;
    std::vector<bytes_t> seeds = t->seeds();
    ASSERT_FALSE(seeds.empty());
    for (const bytes_t& s : seeds)
        t->run(s.data(), s.size());
    t->run(nullptr, 0);
    std::mt19937 rng(12345);
    // Readers that go through files cost more a round.
    // The save record's target copies a whole record a round.
    // The event scripts' target plays each event for many frames a round.
    // A master file image is some 30 KB, and each sound plays to its end.
    // A slot file is a whole record of 19 MB.
    const int rounds = GetParam() == "slot"                                ? 20
                       : GetParam() == "events"                            ? 150
                       : GetParam() == "save" || GetParam() == "para2"     ? 200
                       : GetParam() == "filectrl" || GetParam() == "pack" ||
                               GetParam() == "sysfile" || GetParam() == "sound" || GetParam() == "gallery" ||
                               GetParam() == "registry"
                                                                           ? 250
                       : GetParam() == "lag"                               ? 1000
                                                                           : 2000;
    for (int i = 0; i < rounds; ++i) {
        bytes_t input = mutate(seeds[rng() % seeds.size()], rng);
        t->run(input.data(), input.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay,
                         testing::Values("lzss", "pack", "filectrl", "token", "texfile", "fontlist", "lag", "lfd", "save", "events", "xfile",
                                         "para2", "sysfile", "picture", "sound", "gallery", "registry", "input",
                                         "slot", "effect", "animkeys"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
