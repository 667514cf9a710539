// The random deck builder and instance A.
#include "mahjong/rand_deck.h"

#include "app/rand.h"

rand_deck g_rand_deck_a = {};

void rand_deck_make(rand_deck& deck, uint32_t seed)
{
    bool used[100] = {};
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
            while (used[i])
                i = (i + 1) % 100;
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
        used[i] = true;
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
