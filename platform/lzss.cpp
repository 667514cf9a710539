// LZSS stream decoder shared by the engine file layer and the LAG loader.
#include "platform/lzss.h"

bool lzss_decode_stream(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size)
{
    uint8_t ring[LZSS_RING_SIZE] = {};
    uint32_t pos = LZSS_RING_START;
    size_t ip = 0;
    size_t op = 0;
    while (op < out_size) {
        if (ip >= in_size)
            return false;
        uint32_t flags = in[ip++];
        // Output can fill up in the middle of a flag byte; the flags left over are then ignored
        // and the call succeeds.
        for (int bit = 0; bit < 8 && op < out_size; ++bit, flags >>= 1) {
            if (flags & 1) {
                if (ip >= in_size)
                    return false;
                uint8_t c = in[ip++];
                out[op++] = c;
                ring[pos] = c;
                pos = (pos + 1) & (LZSS_RING_SIZE - 1);
            } else {
                if (in_size - ip < 2)
                    return false;
                uint32_t b0 = in[ip];
                uint32_t b1 = in[ip + 1];
                ip += 2;
                // The position is absolute in the ring, not a distance back: bytes 0x12 and 0x34
                // give position 0x312 and length 4 + 3 = 7.
                uint32_t from = b0 | ((b1 & 0xF0) << 4);
                uint32_t length = (b1 & 0x0F) + LZSS_MIN_MATCH;
                // Copied byte by byte because a reference may reach into bytes it is itself
                // writing: from = pos - 1 repeats the last byte.
                for (uint32_t k = 0; k < length && op < out_size; ++k) {
                    uint8_t c = ring[(from + k) & (LZSS_RING_SIZE - 1)];
                    out[op++] = c;
                    ring[pos] = c;
                    pos = (pos + 1) & (LZSS_RING_SIZE - 1);
                }
            }
        }
    }
    return true;
}
