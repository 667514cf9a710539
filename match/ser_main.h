// The referee step: one call per frame advances the hand state machine by at
// most one state and services the packet layer. A state is a step (its
// action names the successor), an act (a team's seat is asked for a
// decision: request 31, answered in the client slot) or a draw (the local
// display presents it: request 28, acknowledged in the client slot).
#pragma once

#include <cstdint>

constexpr int32_t MST_MAX = 428;
constexpr int32_t PKS_NONE = 30;

// One referee step.
void ser_main();

// The tables of the machine: the default successor of an act state, the
// successor of a draw state (and whether its entry leaves the teams' pks
// alone), and the answers taken as jumps in any act state.
bool ser_act_state(int32_t s, int32_t* dflt);
bool ser_draw_state(int32_t s, int32_t* next, bool* keeps_pks);
bool ser_jump_answer(int32_t answer);

// Every team's pks := 30, then the team at the turn seat of the server table
// gets the state.
void single(int32_t state);
// The same for the pending skill's user team (skill-event slot A) and for
// the team answering it (slot B).
void mng_waza(int32_t state);
void mng_rev_waza(int32_t state);

// Hooks of the hand's states, filled in by the hand's own modules: the
// state's action (run on every step while the state waits), what a jump
// answer or a taken default does besides setting mst (they answer the mst to
// set), and what a draw completion does before the general completion.
void ser_state_action(int32_t s);
int32_t ser_jump_enter(int32_t answer);
int32_t ser_default_enter(int32_t s, int32_t dflt);
void ser_draw_done_pre(int32_t next);
