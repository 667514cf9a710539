// The engine's angle convention: 65536 units make a full turn. g_SinTable
// holds the sine of every angle; the cosine of angle n is entry
// (n + 16384) & 0xFFFF. FloatSqrt is the square root the geometry code uses.
#pragma once

#include <cstdint>

extern const float* const g_SinTable;

inline float SinOfAngle(int32_t angle) { return g_SinTable[static_cast<uint32_t>(angle) & 0xFFFF]; }
inline float CosOfAngle(int32_t angle) { return g_SinTable[(static_cast<uint32_t>(angle) + 0x4000) & 0xFFFF]; }

// Square root computed in double precision, returned as float.
float FloatSqrt(float value);
