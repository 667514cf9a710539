#include "tools/lib/crc32_fast.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

uint32_t zlib_crc(uint32_t crc, const unsigned char* p, size_t n)
{
    return static_cast<uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
}

std::vector<unsigned char> noise(size_t n, uint32_t seed)
{
    std::mt19937 r(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v)
        b = static_cast<unsigned char>(r());
    return v;
}

TEST(Crc32Fast, TheCheckValueAndTheEmptyBlock)
{
    static const char nine[] = "123456789";
    EXPECT_EQ(crc32_fast(0, nine, 9), 0xcbf43926u);
    EXPECT_EQ(crc32_fast(0, nine, 0), 0u);
    EXPECT_EQ(crc32_fast(0x12345678u, nullptr, 0), 0x12345678u);
}

// Every length around the fold's steps (16 and 64 bytes), at every offset in
// a 16-byte line, from several running values: the same as zlib's.
TEST(Crc32Fast, EveryLengthAndOffsetGivesZlibsValue)
{
    const std::vector<unsigned char> buf = noise(4096 + 64, 1);
    const uint32_t starts[] = {0, 1, 0xffffffffu, 0x80000000u, 0xdeadbeefu};
    int checked = 0;
    for (size_t off = 0; off < 16; ++off)
        for (size_t n = 0; n <= 600; ++n)
            for (uint32_t c : starts) {
                const uint32_t want = zlib_crc(c, buf.data() + off, n);
                const uint32_t got = crc32_fast(c, buf.data() + off, n);
                if (got != want) {
                    ADD_FAILURE() << "offset " << off << " length " << n << " from " << std::hex << c << ": "
                                  << got << " instead of " << want;
                    return;
                }
                ++checked;
            }
    EXPECT_EQ(checked, 16 * 601 * 5);
}

// Large blocks (a match record is megabytes), zero runs and all-ones runs
// that a wrong constant could cancel, and a block hashed in pieces.
TEST(Crc32Fast, LargeBlocksAndPiecesChainLikeZlib)
{
    struct block {
        size_t n;
        int fill;  // -1 noise, else the byte
    };
    const block cases[] = {{1 << 20, -1}, {(1 << 21) + 37, -1}, {1 << 20, 0}, {65536 + 5, 0xff}, {100003, 0x01}};
    uint32_t seed = 7;
    for (const block& b : cases) {
        std::vector<unsigned char> v = b.fill < 0 ? noise(b.n, seed++) : std::vector<unsigned char>(b.n, b.fill);
        v[b.n / 3] ^= 0x40;
        const uint32_t want = zlib_crc(0, v.data(), v.size());
        EXPECT_EQ(crc32_fast(0, v.data(), v.size()), want) << b.n;
        std::mt19937 r(seed);
        uint32_t c = 0;
        for (size_t at = 0; at < v.size();) {
            const size_t part = std::min<size_t>(v.size() - at, r() % 5000);
            c = crc32_fast(c, v.data() + at, part);
            at += part;
        }
        EXPECT_EQ(c, want) << "in pieces, " << b.n;
    }
#if defined(__x86_64__)
    if (!crc32_fast_folds())
        GTEST_LOG_(INFO) << "this processor has no carry-less multiply: zlib's path was tested";
#endif
}

}  // namespace
