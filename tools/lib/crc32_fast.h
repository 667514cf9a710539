// CRC-32 (the zlib/PNG polynomial) of large blocks for the match tools: the
// same values as zlib's crc32, computed by carry-less multiplication where
// the processor has it (checked at run time) and by zlib elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

// zlib's crc32(crc, p, n), value for value: start from 0, chain by passing
// the last result.
uint32_t crc32_fast(uint32_t crc, const void* p, size_t n);

// Whether this processor takes the carry-less multiplication path.
bool crc32_fast_folds();
