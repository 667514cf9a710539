// The hand's states of the referee, one module per phase. Each phase's
// routine runs the action of a state it owns and answers true; the referee
// step (ser_main) calls them through the state hooks of ser_main.h.
#pragma once

#include <cstdint>

#include "match/ser_mng.h"

struct mjbtlteam;
struct seat_rec;
struct waza_rec;

// Hand start, deal and the deal-time skill passes (26..118).
bool hand_start_state(int32_t s);
// A seat's turn: draws, discard choice, discard, riichi (119..191, 255, 257).
bool hand_turn_state(int32_t s);
// Kans, calls on the discard and ron (192..375).
bool hand_call_state(int32_t s);
// Tsumo, win settlement, exhaustive draw, hand end and rollback (376..428).
bool hand_end_state(int32_t s);

// One instance of the skill exchange: a team answers an event with a skill,
// the other side may counter it.
struct skill_exchange {
    int32_t base;     // the act state asking the user
    int32_t timing;   // the skill-availability timing
    int32_t exit;     // taken when no skill is used, or after a counter
    int32_t applied;  // taken when the skill is applied
    int (*guard)();   // guard action run before the skill applies, or null
};
// Runs state s of the exchange when it is one of its steps; answers whether
// it was. The check state (base - 1) is run only when `check` names it.
bool skill_exchange_steps(const skill_exchange& x, int32_t s);
// Every pass of the hand asks; most states lie outside every exchange.
inline bool skill_exchange_step(const skill_exchange& x, int32_t s)
{
    const int32_t d = s - x.base;
    return d >= 1 && d <= 9 && skill_exchange_steps(x, s);
}
// The check: exit, or the user's question when the first team other than
// the event seat's team has a usable skill at the timing.
void skill_exchange_check(const skill_exchange& x, const seat_rec* event_seat);

// Small helpers shared by the phases.
inline ser_game& game() { return *g_ser_game; }
inline void go(int32_t s) { g_ser_game->mst = s; }
inline void phase_mark(int32_t p) { g_ser_game->skill_phase = p; }
void resets();              // slot_req_reset + slot_ans_reset
bool jump_taken();          // a jump state is set: mst := it
// A counter skill takes effect (the short application): then `next`, or the
// jump state it set (416 rolls the hand back).
void counter_apply(int32_t next);
// The counter question was declined: the counter reference leaves the
// target team's activation record, which gets back what it held before.
void counter_declined();
void user_ref_team(mjbtlteam* team);  // the team becomes the skill-user reference
void guard_clear_two_seats();
bool two_seats();
