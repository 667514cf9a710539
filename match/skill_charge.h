// Skill charge during play: the members' NP (hundredths of a skill level),
// the team's charge log of five cards, the team gauge 0..99, and the level
// refresh of one skill from its master row.
//
// tnp runs at every draw of every seat and allocates nothing.
#pragma once

#include <cstdint>

struct btl_member;
struct mjbtlteam;
struct mjgamechr;
struct seat_rec;
struct waza_rec;

// Charges every skill of the member that has a cost and was not used, after
// the member's gain modifiers (cards, per-meld multiplier with a seat, the
// effects 127 and 128); a negative amount removes charge. Each charge stays
// within 0..maximum level x 100. Answers the gain applied to each skill.
int32_t np_add(const seat_rec* seat, btl_member& member, int32_t amount);
// Records a charge card of kind k (0..2) in the team's log of five, taken
// from the member's bonus counter k; without a member the oldest card
// leaves the log. A kind outside 0..2 records nothing.
void tnp_log_add(mjbtlteam& team, int k, btl_member* member);
// The drawing seat's charge: charge cards into the log, the draw decided by
// tumo_luck, each member charged by its values and the gauge raised.
void tnp(mjgamechr* chr);
// The level refresh of one skill with a cost: level = charge / 100 and the
// parameter block and effect lines of that level from the master row.
void hglv_waza(waza_rec& w);
// The per-draw hook of the seats' draw handlers: the members' draw counters
// of skills with a code-196 line, then tnp.
void tumo_charge(mjgamechr* chr);
