// CRC-32 by folding: the block is reduced sixty-four bytes at a time with
// carry-less multiplications by x^k mod P, which keeps its remainder; the
// last sixteen folded bytes and the tail then go four bytes at a time
// through the tables. Short blocks (the trace's state words) take the table alone,
// long ones without the instruction take zlib (see crc32_fast.h).
#include "tools/lib/crc32_fast.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CRC32_FAST_X86 1
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t POLY = 0xedb88320u;  // reflected

// v[0] the byte table; v[k][b] carries byte b k more bytes on, so that
// four bytes take one step.
struct byte_tables {
    uint32_t v[4][256];
    constexpr byte_tables() : v()
    {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t c = b;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? (c >> 1) ^ POLY : c >> 1;
            v[0][b] = c;
        }
        for (int k = 1; k < 4; ++k)
            for (uint32_t b = 0; b < 256; ++b)
                v[k][b] = (v[k - 1][b] >> 8) ^ v[0][v[k - 1][b] & 0xff];
    }
};
constexpr byte_tables TABLES;

// The remainder itself (no complement on either side) carried over n bytes.
inline uint32_t crc_bytes(uint32_t r, const unsigned char* p, size_t n)
{
    for (; n >= 4; p += 4, n -= 4) {
        r ^= static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
             static_cast<uint32_t>(p[3]) << 24;
        r = TABLES.v[3][r & 0xff] ^ TABLES.v[2][(r >> 8) & 0xff] ^ TABLES.v[1][(r >> 16) & 0xff] ^ TABLES.v[0][r >> 24];
    }
    for (; n > 0; --n)
        r = TABLES.v[0][(r ^ *p++) & 0xff] ^ (r >> 8);
    return r;
}

uint32_t crc_zlib(uint32_t crc, const unsigned char* p, size_t n)
{
    // zlib takes at most 4 GB a call
    while (n > 0) {
        const uInt part = n > 0x40000000u ? 0x40000000u : static_cast<uInt>(n);
        crc = static_cast<uint32_t>(crc32(crc, p, part));
        p += part;
        n -= part;
    }
    return crc;
}

#ifdef CRC32_FAST_X86

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

inline __m128i load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// n >= 64. The reflected constants: x^(512+32) and x^(512-32) mod P for the
// four-lane fold, x^(128+32) and x^(128-32) mod P for the one-lane fold.
__attribute__((target("pclmul,sse2"))) uint32_t crc_fold(uint32_t crc, const unsigned char* p, size_t n)
{
    const __m128i k4 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
    const __m128i k1 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
    // the running remainder enters as the first four bytes' complement
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x0 = fold(x0, k4, load(p));
        x1 = fold(x1, k4, load(p + 16));
        x2 = fold(x2, k4, load(p + 32));
        x3 = fold(x3, k4, load(p + 48));
    }
    __m128i x = fold(fold(fold(x0, k1, x1), k1, x2), k1, x3);
    for (; n >= 16; p += 16, n -= 16)
        x = fold(x, k1, load(p));
    // The sixteen bytes left stand for the whole block read so far: their
    // remainder from zero goes on into the tail.
    alignas(16) unsigned char rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
    return ~crc_bytes(crc_bytes(0, rest, 16), p, n);
}

bool folds_here()
{
    static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return yes;
}

#else

bool folds_here() { return false; }

#endif

}  // namespace

bool crc32_fast_folds() { return folds_here(); }

uint32_t crc32_fast(uint32_t crc, const void* data, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (n < 64)
        return ~crc_bytes(~crc, p, n);
#ifdef CRC32_FAST_X86
    if (folds_here())
        return crc_fold(crc, p, n);
#endif
    return crc_zlib(crc, p, n);
}
