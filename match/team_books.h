// The referee's books on the teams: the reset between hands and the per-turn
// countdown of the members' turn counters, the seal counters and the team
// counters.
#pragma once

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"

// Resets the team between hands; the seat may be null (a registration).
void team_reset(mjbtlteam* team, seat_rec* seat);
// The per-turn countdown; returns 1.
int team_count_down(mjbtlteam* team);

// --- Skill bookkeeping around every use --------------------------------
struct seat_rec;
struct waza_rec;

// 1 when the skill named by the game record's skill request exists.
int waza_req_chk();
// Books the use of the requested skill: use count, the computer's interval
// and wait (waza_cooldown_set), the charge spent unless the skill keeps it,
// the owner's values raised to 0. 1 when done or nothing to do (the
// request's argument word is set), 0 when the skill is not found.
int waza_use_set();
// The computer's interval for the skill's id and the team's general wait,
// by the team's interval class word (random within the class's range).
void waza_cooldown_set(mjbtlteam& team, const waza_rec& w);
// The team's computer list for timing 16 (24) against its opponent is not
// empty: 1, else 0. Always 0 at four seats.
int cpu_deal_waza(mjbtlteam* team);
int cpu_deal_waza2(mjbtlteam* team);
// 1 when the usable-skill list of the team at the timing, against its
// opponent, is not empty. Always 0 at four seats.
int team_cpu_list(mjbtlteam* team, int timing);
// team_cpu_list for the team opposing the seat's team.
int skill_avail(const seat_rec* seat, int timing);
// The guard-timing list of the team against a pending request (its result
// is always 0: the list is left in the skills' second list).
int grd_chk_team(mjbtlteam* team);
// grd_chk_team for the team opposing the user of skill-event slot A.
int counter_avail();
// The skills' computer-pick word (0 after a list was built).
int cpu_pick_state();
// Skill-event slots of the server table. The list setters leave the slots
// unchanged when the usable-skill list is empty.
void waza_ev_user_set(const mjbtlteam* team);
void waza_ev_cpu_set();
void waza_ev_rev_set();
void waza_ev_set(const waza_rec& w);
void waza_ev_counter_set();
// Uses up the call ability of the seat's team (and its forced-call effect).
void naki_waza_use(const seat_rec* seat);
// The opponent's evasion (effect 110) seals the seat's chi, pon, open kan
// or ron: 1 when it fired.
int naki_block_tii(seat_rec* seat);
int naki_block_pon(seat_rec* seat);
int naki_block_kan(seat_rec* seat);
int naki_block_ron(seat_rec* seat);
// The game record's counter-pending word := 0 (nothing at four seats).
void counter_pending_clear();
