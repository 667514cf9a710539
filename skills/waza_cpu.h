// The computer team's skill use: how useful a usable skill is now and whom
// it aims at (waza_cpu_score), the pick from the usable-skill list
// (chk_waza), the aim that fills the team's skill parameter words
// (cc_waza_set), and the whole use at one asked timing (vlt_waza_list_set).
//
// Random numbers come from the game's generator (rand_get) in a fixed order,
// with the percentage deck (pool B) where noted, so one seed replays one
// choice.
#pragma once

#include <cstdint>

struct mjbtlteam;
struct mjgamechr;
struct seat_rec;
struct waza_rec;

// Verdicts of waza_cpu_score.
constexpr int WAZA_CPU_REJECT = 0;
constexpr int WAZA_CPU_USE = 1;
constexpr int WAZA_CPU_URGENT = 100;  // 100 or more passes the computer's pause

// How useful the skill is now: 0 reject, 1 use, 100 or more use even while
// the team's pause after a skill runs. May write the skill's cpu_tgt.
int waza_cpu_score(waza_rec& w, mjbtlteam& own, seat_rec* own_seat, mjbtlteam* other, seat_rec* other_seat);

// Picks one entry of the usable-skill list (g_waza_list, built for the
// asked timing of waza_list_ctx); bonus is added to every entry's chance.
// Null when nothing is chosen or the list is empty.
waza_rec* chk_waza(int bonus);

// Aims the chosen skill (the copy in the team's activation record): fills
// the team's skill parameter words. 1 when the skill may be used now, 0 when
// it should not be (or when what it needs is missing).
int cc_waza_set(waza_rec* w, mjbtlteam* team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat,
                mjgamechr* chr);

// The computer's whole skill use at one asked timing for a two-seat table:
// list, pick and record the activation. 1 when a skill was recorded.
int vlt_waza_list_set(mjbtlteam* team, int timing);
