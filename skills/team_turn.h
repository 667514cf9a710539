// What the referee runs for one team at fixed moments of a hand: the
// per-turn step, the seat's ban bytes from the team's seals, the pending
// draw effect before a draw, darkness, and the close of an activation that
// waited for the discard (with the stacked-deal discard swap).
#pragma once

struct mjbtlteam;
struct seat_rec;

void team_turn(mjbtlteam& team, seat_rec* seat);
void seat_seal_set(mjbtlteam* team, seat_rec* seat);
void tumo_kouka_set(mjbtlteam& team);
void kurayami_set(mjbtlteam* team, seat_rec* seat);
int waza_done_set(mjbtlteam& team, seat_rec* seat);
void tumikomi_sute_set(seat_rec& seat, mjbtlteam& team);
