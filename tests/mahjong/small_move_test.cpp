// The small-record moves clear and copy exactly the record's bytes, the
// 16-byte blocks and the 8- and 4-byte tails, and not one byte around it.
#include "mahjong/small_move.h"
#include "mahjong/ru3_sys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

template <size_t N>
struct rec {
    uint8_t b[N];
};

// The record sits between guard bytes inside a larger buffer, at an odd
// offset so that no move may count on alignment.
template <size_t N>
void check_size()
{
    constexpr size_t guard = 19;
    uint8_t to_buf[N + 2 * guard], from_buf[N + 2 * guard];
    for (size_t i = 0; i < sizeof to_buf; ++i) {
        to_buf[i] = static_cast<uint8_t>(0xA5 ^ i);
        from_buf[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    rec<N> to, from;
    std::memcpy(&from, from_buf + guard, N);
    std::memcpy(&to, to_buf + guard, N);
    small_copy(to, from);
    EXPECT_EQ(std::memcmp(&to, &from, N), 0) << N;
    small_clear(to);
    for (size_t i = 0; i < N; ++i)
        ASSERT_EQ(to.b[i], 0) << N << " byte " << i;

    // In place inside the guarded buffer: the bytes around stay as they were.
    uint8_t before[sizeof to_buf];
    std::memcpy(before, to_buf, sizeof to_buf);
    auto* inside = reinterpret_cast<rec<N>*>(to_buf + guard);
    small_copy(*inside, from);
    EXPECT_EQ(std::memcmp(to_buf, before, guard), 0) << N;
    EXPECT_EQ(std::memcmp(to_buf + guard + N, before + guard + N, guard), 0) << N;
    EXPECT_EQ(std::memcmp(to_buf + guard, &from, N), 0) << N;
    small_clear(*inside);
    EXPECT_EQ(std::memcmp(to_buf, before, guard), 0) << N;
    EXPECT_EQ(std::memcmp(to_buf + guard + N, before + guard + N, guard), 0) << N;
    for (size_t i = 0; i < N; ++i)
        ASSERT_EQ(to_buf[guard + i], 0) << N << " byte " << i;
}

}  // namespace

TEST(SmallMove, ClearsAndCopiesExactlyTheRecord)
{
    check_size<4>();
    check_size<8>();
    check_size<12>();
    check_size<16>();
    check_size<20>();
    check_size<24>();
    check_size<28>();
    check_size<44>();
    check_size<sizeof(agari_rec)>();
}
