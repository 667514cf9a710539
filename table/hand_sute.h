// The discard written from the actor's chosen hand slot.
#pragma once

struct mjgamechr;
struct mjbtlteam;
struct seat_rec;

// The seat's tile to discard := the hand tile at the actor's chosen slot
// (nothing when the slot is negative). Under the team's confusion word, with
// at least two tiles in hand and the seat not in riichi, the slot first
// moves by a random -2..+2 around the occupied slots. Clears the team's
// winning-tile mark of the riichi draw.
void sute_hai_set(mjgamechr* a, mjbtlteam* team, seat_rec* seat);
