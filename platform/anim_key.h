// Animation key tracks: a fixed pool of scalar tracks of timed keys, each
// read at any time through one of four interpolations (step, linear, the
// Newton polynomial of its coefficient table, cubic Hermite).
#pragma once

#include <cstdint>

struct AnimKey {
    float time;
    float value;
    uint8_t hasTangentIn;
    uint8_t hasTangentOut;
    float tangentIn;
    float tangentOut;
    AnimKey* prev;  // the keys form a ring: key 0's prev is the last key
    AnimKey* next;
};

struct AnimKeyTrack {
    uint8_t inUse;
    float* coefficients;  // Newton coefficients over the key times (mode 2)
    float* spareTable;
    AnimKey* keys;
    uint32_t keyCount;
    float firstTime;
    float lastTime;
};

extern uint32_t g_AnimKeyTrackCount;
extern AnimKeyTrack* g_AnimKeyTracks;

bool InitAnimKeyPool();
void ReleaseAnimKeyPool();
// The index of a fresh track of n keys; -1 when the pool is full, n is
// negative or the keys cannot be allocated.
int32_t CreateAnimKeyTrack(int32_t n);
bool ReleaseAnimKeyTrack(int32_t track);
// Key (index mod keyCount) gets the values; its tangent flags are cleared.
void SetAnimKey(int32_t track, uint32_t index, float time, float value, float tangentIn, float tangentOut);
// Mode 0 step, 1 linear, 2 polynomial, 3 cubic Hermite; fallback for track
// -1, an unknown mode, an empty track or a time no key brackets.
float GetAnimKeyValue(int32_t track, int32_t mode, float time, float fallback);
// The key whose span holds t (first or last key outside the range); null
// when keys out of time order hide it, or for no keys.
AnimKey* FindAnimKey(AnimKey* keys, uint32_t n, float t);
