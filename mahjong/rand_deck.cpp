// The random deck builder and instance A.
#include "mahjong/rand_deck.h"

#include "app/rand.h"

#include <bit>

rand_deck g_rand_deck_a = {};

namespace {

// The values not yet dealt as bits (value v is bit v % 64 of word v / 64).
struct undealt {
    uint64_t w[2] = {~uint64_t{0}, (uint64_t{1} << 36) - 1};

    void take(uint32_t v) { w[v >> 6] &= ~(uint64_t{1} << (v & 63)); }

    // The first value not yet dealt from `i` upwards, past 99 on from 0;
    // at least one is left.
    uint32_t next(uint32_t i) const
    {
        const uint32_t at = i >> 6;
        if (const uint64_t m = w[at] & (~uint64_t{0} << (i & 63)))
            return at * 64 + static_cast<uint32_t>(std::countr_zero(m));
        if (at == 0 && w[1])
            return 64 + static_cast<uint32_t>(std::countr_zero(w[1]));
        if (w[0])
            return static_cast<uint32_t>(std::countr_zero(w[0]));
        return 64 + static_cast<uint32_t>(std::countr_zero(w[1]));
    }
};

}  // namespace

void rand_deck_make(rand_deck& deck, uint32_t seed)
{
    undealt left;
    bool band[10] = {};
    const uint32_t s = seed;
    uint32_t u = s;
    int picks = 0;
    int cursor = 0;
    for (;;) {
        if (u % 4 == 0)
            u ^= s;
        if (u % 4 == 1)
            u |= s;
        uint32_t i = u % 100;
        for (;;) {
            // the first value not dealt from i on, wrapping at 100
            i = left.next(i);
            if (!band[i / 10])
                break;
            u = i + 31;
            i = u % 100;
        }
        ++picks;
        band[i / 10] = true;
        if (picks >= 10)
            for (bool& b : band)
                b = false;
        deck.value[cursor++] = static_cast<int32_t>(i);
        left.take(i);
        if (cursor == 100)
            break;
        u = i + static_cast<uint32_t>(cursor);
    }
    deck.cursor = 0;
}

int rand_deck_get(rand_deck& deck)
{
    deck.cursor = (deck.cursor + 1) % 100;
    if (deck.cursor == 0)
        rand_deck_make(deck, rand_get() & 0xFFFF);
    return deck.value[deck.cursor];
}

void rand_deck_a_make(uint32_t seed) { rand_deck_make(g_rand_deck_a, seed); }

int rand_deck_a_get() { return rand_deck_get(g_rand_deck_a); }
