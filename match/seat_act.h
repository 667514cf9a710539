// The seats' answers to the referee's act states: one handler per state,
// called once a frame by the act dispatcher with the table actor and a
// first-call flag until it answers. 0: not decided yet; 1 or 2: the state's
// default; 3..9999: the state to go to; 10000 or more (the skill-use-now
// states): a skill was set.
//
// Computer seats, and human seats in auto mode, decide by the computer's
// play and the computer's skill choice; the player's seat by the table's
// windows (seat_human.h).
#pragma once

#include <cstdint>

struct mjgamechr;

// The one decision in progress (one handler runs at a time).
struct act_step_rec {
    int32_t step;
    int32_t pending;   // the answer waiting for the delay
    int32_t delay;     // frames left; the pending answer goes out when it reaches 0
    int32_t timeout;   // the discard choice's hurry-up line is running
};
extern act_step_rec act_step;

// Frames between a computer's call, ron or chankan decision and its answer.
constexpr int32_t ACT_ANSWER_DELAY = 4;

using seat_handler = int32_t (*)(mjgamechr* a, int32_t init);
// The handler of an act state, or null; `counter` gets the answer that a
// result of 10000 or more stands for (0 when the state has none).
seat_handler seat_handler_for(int32_t pks, int32_t* counter);

// Whether the actor decides by itself (a computer team, or auto mode).
bool seat_is_cpu(const mjgamechr* a);
// The pending answer: set with the delay (step -10), and due once the delay
// has run out (counted down on every call).
void pend(int32_t answer);
bool pending_due(int32_t& out);
// The actor's chosen slot becomes the seat's discard (with the team's
// drawn-tile-chosen word).
void sute_write(mjgamechr* a);
// The computer's skill choice at a timing: binds the actors' teams for the
// skill module and lets the computer pick and record a skill. Nonzero when
// one was recorded.
int seat_skill_choice(mjgamechr* a, int timing);

int32_t haipai_sel_act(mjgamechr* a, int32_t init);
int32_t haipai_wait_act(mjgamechr* a, int32_t init);
int32_t waza_s_act(mjgamechr* a, int32_t init);
int32_t waza_kubari_act(mjgamechr* a, int32_t init);
int32_t waza_kubari2_act(mjgamechr* a, int32_t init);
int32_t waza_ron_grd_act(mjgamechr* a, int32_t init);
int32_t waza_tumo_grd_act(mjgamechr* a, int32_t init);
int32_t waza_riti_grd_act(mjgamechr* a, int32_t init);
int32_t waza_ankan_grd_act(mjgamechr* a, int32_t init);
int32_t waza_naki_grd_act(mjgamechr* a, int32_t init);
int32_t tumo1st_act(mjgamechr* a, int32_t init);
int32_t tumo_act(mjgamechr* a, int32_t init);
int32_t tumo_sel_act(mjgamechr* a, int32_t init);
int32_t tyankan_sel_act(mjgamechr* a, int32_t init);
int32_t naki_sel_act(mjgamechr* a, int32_t init);  // 260 and 267 (the flag from the team's pks)
// The discard (145).
int32_t sute_act(mjgamechr* a, int32_t init);

// The speech-line choosers of the discard: the opening line's speaker (or
// null) and the mid-hand line (-1 none, 0 after a plain roll, 1 after the
// hand-shape analysis). Both roll the game generator whether or not a table
// screen shows the line.
mjgamechr* serifu_line_first();
int32_t serifu_line_pick(mjgamechr* a);
// The choosers' per-hand memory set back (hand start) and the handler state
// cleared (match start).
void serifu_line_reset();
void seat_act_reset();
// Calls a seat's handler. The player's seat keeps its decision's steps in a
// store of its own, so the computers answering in the same frames (which
// start their steps afresh in `act_step`) never reset a window the player
// has open.
int32_t seat_handler_call(seat_handler h, mjgamechr* a, int32_t init);
