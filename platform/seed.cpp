// The determinism seam: runtime rand() and the stirred tick count.
#include "platform/seed.h"

#include "platform/test_options.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>

namespace {
struct SeedSource {
    bool fixed = false;
    uint32_t rand_state = 1;  // the runtime's rand() state (srand(1) at start)
    uint32_t tick_base = 0;
    uint64_t frames = 0;
};
SeedSource g_seed;
}  // namespace

void seed_set(uint32_t seed)
{
    g_seed.fixed = true;
    g_seed.rand_state = seed;
    g_seed.tick_base = seed * 2654435761u;
    g_seed.frames = 0;
}

bool seed_init_from_env()
{
    const char* text = std::getenv("TAV_SEED");
    bool ok = true;
    if (text && *text) {
        // A seed is a number of 0 to 4294967295 in decimal digits alone, as
        // every other number of the options: "010" is ten, "0x10" is refused.
        uint64_t v = 0;
        if (tav_number(text, 0, 0xFFFFFFFFull, v)) {
            seed_set(static_cast<uint32_t>(v));
            return true;
        }
        ok = false;
    }
    g_seed.fixed = false;
    g_seed.rand_state = static_cast<uint32_t>(std::time(nullptr)) ^ GetTickCount();
    return ok;
}

bool seed_fixed() { return g_seed.fixed; }

int crt_rand()
{
    g_seed.rand_state = g_seed.rand_state * 214013u + 2531011u;
    return static_cast<int>((g_seed.rand_state >> 16) & 0x7fff);
}

void crt_srand(uint32_t seed) { g_seed.rand_state = seed; }

uint32_t seed_tick_count()
{
    if (!g_seed.fixed)
        return GetTickCount();
    return g_seed.tick_base + static_cast<uint32_t>(g_seed.frames * 1000 / 60);
}

void seed_tick_frame() { ++g_seed.frames; }
