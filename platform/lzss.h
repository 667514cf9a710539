// The LZSS coding of the engine's compressed files and of LAG pictures: a
// 4096-byte ring, all zero at the start, written from position 4080; flag
// bytes read least significant bit first (1: one literal byte; 0: a
// reference of two bytes, a 12-bit ring position and a length of 3 to 18).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t LZSS_RING_SIZE = 4096;
constexpr uint32_t LZSS_RING_START = 0xFF0;
constexpr uint32_t LZSS_MIN_MATCH = 3;
constexpr uint32_t LZSS_MAX_MATCH = 18;

// Decodes a headerless stream into exactly out_size bytes. Never reads past
// in_size bytes of input nor writes past out_size bytes of output; false when
// the stream ends before out_size bytes were produced (what was produced
// stays in the output). A fresh ring for every call.
bool lzss_decode_stream(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size);

// The most bytes a stream of in_size bytes can produce: a decoded size above
// it cannot be honest, and is refused before anything is allocated.
constexpr uint64_t lzss_max_decoded(uint64_t in_size)
{
    // Best case: a flag byte and eight 2-byte references of 18 bytes each.
    return (in_size / 17 + 1) * 8 * LZSS_MAX_MATCH;
}
