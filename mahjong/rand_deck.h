// The random deck: percentage rolls take the next number of a shuffled deck
// of 0..99, so over every hundred draws each value comes up exactly once and
// the first ten of every deck lie in ten different bands of ten. Instance A
// serves the rules and the computer play; the game flow keeps instance B.
#pragma once

#include <cstdint>

struct rand_deck {
    int32_t value[100];  // 0..99 in drawn order
    int32_t cursor;
};
static_assert(sizeof(rand_deck) == 404);

extern rand_deck g_rand_deck_a;

// Fills a deck from a 16-bit seed; cursor 0.
void rand_deck_make(rand_deck& deck, uint32_t seed);
// Advances the cursor; at the wrap the deck is first rebuilt from rand_get().
int rand_deck_get(rand_deck& deck);

// Instance A, the rules' deck.
void rand_deck_a_make(uint32_t seed);
int rand_deck_a_get();
