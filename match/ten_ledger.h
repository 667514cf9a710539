// The match point ledger: every score change made outside the win and
// drawn-hand settlement (per-turn damage and regeneration, the skills' heal,
// absorb and split lines, the cards' points back) goes through ten_set or
// ten_add, which count the net change here. The ledger lives outside every
// record, so a points check can allow exactly the change the skills made:
// the table's points add up to the match-start total plus ten_ledger().
//
// Owns the ledger and its hand-start value.
#pragma once

#include <cstdint>

struct seat_rec;

// Sets the seat's score and counts the change; answers the change made
// (0 for a null seat).
int32_t ten_set(seat_rec* seat, int32_t value);
// Adds to the seat's score (ten_set of ten + delta); answers the change.
int32_t ten_add(seat_rec* seat, int32_t delta);

// Net change since the match started.
int64_t ten_ledger();
// A new match: the ledger and its hand-start value are 0.
void ten_ledger_reset();
// The hand's rollback point was taken: the ledger's value is remembered.
void ten_ledger_hand_mark();
// The hand was rolled back: the ledger returns to its hand-start value.
void ten_ledger_rollback();
