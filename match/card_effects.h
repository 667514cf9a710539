// Card effects of a discard: each member of the discarding seat's team
// carries up to five cards; every card whose suit matches the discard fires
// a small effect (charge, gauge, points back, bonus counters, shorter skill
// waits, the removal of a status effect). A dora discard also feeds the team
// gauge through effect 188.
#pragma once

#include "mahjong/hai.h"

struct mjbtlteam;
struct seat_rec;

constexpr int CARD_IDS = 140;  // the card tables' size; other ids do nothing

// The suit of a card id (hai_suit numbering), -1 for an id outside the four
// blocks of 21 from 27, and its amount.
int card_suit(int id);
int card_amount(int id);

// Fires the cards of every member of the team for the discarded tile.
void card_sute_set(mjbtlteam* team, seat_rec* seat, hai_code tile);
// The team's dora gauge bonus for a discard of a dora kind.
void team_dora_gauge(mjbtlteam* team, hai_code tile);
