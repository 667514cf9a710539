// The numbers of the automation options: digits alone, within their range.
#include "platform/test_options.h"

#include <gtest/gtest.h>

TEST(TavNumber, DigitsAloneWithinTheRange)
{
    // Both ends of a range count: 4294967295 equals its hi and passes, 4294967296 is one past it
    // and fails, and 0 fails where lo is 1. Leading zeros stay decimal, so 0007 gives 7.
    const struct {
        const char* text;
        uint64_t lo, hi;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"60", 1, 0xFFFFFFFFull, true, 60},
        {"4294967295", 1, 0xFFFFFFFFull, true, 4294967295ull},
        {"0007", 0, 255, true, 7},
        {"4294967296", 1, 0xFFFFFFFFull, false, 0},
        {"0", 1, 0xFFFFFFFFull, false, 0},
        {"-18446744073709551615", 1, 0xFFFFFFFFull, false, 0},  // strtoull wraps it to 1
        {"-1", 0, 255, false, 0},
        {"+5", 0, 255, false, 0},
        {" 60", 1, 0xFFFFFFFFull, false, 0},
        {"60 ", 1, 0xFFFFFFFFull, false, 0},
        {"6O", 1, 0xFFFFFFFFull, false, 0},
        {"0x10", 0, 255, false, 0},
        {"", 0, 255, false, 0},
        {"99999999999999999999999", 0, UINT64_MAX, false, 0},  // past 64 bits
        {"18446744073709551615", 0, UINT64_MAX, true, UINT64_MAX},
    };
    for (const auto& c : cases) {
        // No accepted row yields 12345, so the second check shows that a refused text leaves out
        // as it was.
        uint64_t out = 12345;
        EXPECT_EQ(tav_number(c.text, c.lo, c.hi, out), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(out, c.ok ? c.value : 12345u) << '"' << c.text << '"';
    }
    // A null text is refused, as the empty one is.
    uint64_t out = 0;
    EXPECT_FALSE(tav_number(nullptr, 0, 1, out));
}
