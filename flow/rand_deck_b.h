// Random pool B: the skills' shuffled deck of 0..99 (rand_deck instance B).
// Percentage rolls of the skills take its next number; every number comes
// once per deck and the first ten of a deck cover the ten decades.
//
// Owns g_rand_deck_b.
#pragma once

#include "mahjong/rand_deck.h"

extern rand_deck g_rand_deck_b;

// Rebuilds the deck from a 16-bit seed; the cursor is 0 afterwards.
void rand_deck_b_make(uint32_t seed);
// The next number. With the cursor at 1..99 the deck's number there (and the
// cursor advances); at 0, or at 100 after a full deck, a new deck is built
// from rand_get() & 0xFFFF and its first number returned (cursor 1).
int rand_deck_b_get();
