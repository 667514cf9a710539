#pragma once

#include <cstdint>

// Whether `b` opens a two-byte Shift-JIS character (the game's text).
inline bool sjis_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }
