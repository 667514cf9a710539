// Clearing and copying the small records of the valuation with plain 16-byte
// moves, written out in full: at these sizes the string instructions a
// memset or a record assignment compiles to cost more to start than the
// whole move takes.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace small_move_detail {

using block = unsigned char __attribute__((vector_size(16)));

template <size_t N, size_t... I>
inline void clear(unsigned char* p, std::index_sequence<I...>)
{
    const block z = {};
    ((std::memcpy(p + 16 * I, &z, 16)), ...);
    constexpr size_t at = N / 16 * 16;
    if constexpr (N - at >= 8) {
        const unsigned long long q = 0;
        std::memcpy(p + at, &q, 8);
    }
    if constexpr ((N - at) % 8 >= 4) {
        const unsigned int q = 0;
        std::memcpy(p + at + (N - at) / 8 * 8, &q, 4);
    }
    static_assert(N % 4 == 0);
}

template <size_t N, size_t... I>
inline void copy(unsigned char* d, const unsigned char* s, std::index_sequence<I...>)
{
    ((std::memcpy(d + 16 * I, s + 16 * I, 16)), ...);
    constexpr size_t at = N / 16 * 16;
    if constexpr (N - at >= 8)
        std::memcpy(d + at, s + at, 8);
    if constexpr ((N - at) % 8 >= 4)
        std::memcpy(d + at + (N - at) / 8 * 8, s + at + (N - at) / 8 * 8, 4);
    static_assert(N % 4 == 0);
}

}  // namespace small_move_detail

// Sets every byte of the record to zero (as memset).
template <class T>
inline void small_clear(T& v)
{
    static_assert(std::is_trivially_copyable_v<T>);
    small_move_detail::clear<sizeof(T)>(reinterpret_cast<unsigned char*>(&v),
                                        std::make_index_sequence<sizeof(T) / 16>{});
}

// Copies every byte of one record onto another (the two do not overlap).
template <class T>
inline void small_copy(T& to, const T& from)
{
    static_assert(std::is_trivially_copyable_v<T>);
    small_move_detail::copy<sizeof(T)>(reinterpret_cast<unsigned char*>(&to),
                                       reinterpret_cast<const unsigned char*>(&from),
                                       std::make_index_sequence<sizeof(T) / 16>{});
}
