// The skill calls the referee's hand states make that the skills module has
// not built yet. Each has a weak stand-in in match/ser_skill_links.cpp that
// changes nothing: without skills every exchange goes straight to its exit.
#pragma once

#include <cstdint>

#include "mahjong/hai.h"
// The pending skill applied, missed or nullified, and the exchanges' guards.
#include "skills/waza_kouka.h"

struct mjbtlteam;
struct seat_rec;
struct waza_rec;

// Skill availability of the situation: the first team other than the event
// seat's team with a usable skill at the timing, its first usable skill
// (none when no team has one).
waza_rec* skill_avail(mjbtlteam* team, int timing);
// Whether the target side can answer the pending skill with a counter, and
// its first usable counter skill.
waza_rec* counter_avail();
// The skill request becomes the team's activation (the skill-user or counter
// reference taken from a usable-list entry).
void waza_ref_take(waza_rec* w, bool counter);
// Deal-time passes: whether any team has a skill at the timing, and the
// order of the teams that use one.
bool dealskill_find(int timing);
void haipai_team(int timing);
// The computer's deal-time skill choices for the team at the deal cursor.
waza_rec* cpu_deal_waza();
waza_rec* cpu_deal_waza2();
// Booking of a use (cooldown and use counts).
void waza_use_book();
// Whether the other team's guard against a call or the ron holds (two seats).
bool naki_guard_chk(int kind);
// Clears the team's call-ability use.
void naki_use_clear(mjbtlteam* team);
// Discard side effects: dora gauge, card effects, the riichi gauge charge.
void team_dora_gauge(mjbtlteam* team, hai_code tile);
void card_sute_set(mjbtlteam* team, seat_rec* seat, hai_code tile);
void team_gauge_charge(mjbtlteam* team);
// The points of a won hand move with the skill modifiers.
void score_xfer();
