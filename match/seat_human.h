// The player's seat: which actor the player decides for, and the player's
// branches of the seat handlers. Each branch opens the table's decision
// window for the state, polls it once a frame and turns the choice into the
// handler's answer (seat_act.h). One decision runs at a time, in act_step.
#pragma once

#include <cstdint>

struct mjgamechr;

// Whether the actor's team is the player's: not a computer team, in a match
// that is not computer-only (auto mode aside).
bool seat_is_player(const mjgamechr* a);
// Whether the player decides for the actor now: the player's team and not
// handed to the computer ("おまかせ").
bool seat_is_human(const mjgamechr* a);

// The player's discard choice, once a frame after the turn's lines and
// forced discards: the first call (`open` set) opens the hand cursor (for
// the riichi discard with `riichi` set) and reads no input; then the chosen
// slot once the player decides, else -1. With no slot that may be
// discarded the answer is -2 (the caller chooses otherwise).
int32_t seat_human_sute(mjgamechr* a, int32_t open, int32_t riichi = 0);

// The discard handler's player branch: `sute_human_start` at the start of
// the turn (after the lines and forced discards), `sute_human_step` for
// every call while act_step.step is one of the player's steps (10 and up).
int32_t sute_human_start(mjgamechr* a);
int32_t sute_human_step(mjgamechr* a);
constexpr int32_t SUTE_HUMAN_STEP_FIRST = 10;
// The forced discard chosen by the opponent when the opponent is the
// player: the player picks a tile kind in a tile-choice window; the
// discarding seat lets go of its last tile of that kind, or of its drawn
// tile when it holds none or the player cancels. Answers 0 while the window
// is open (the handler goes on in sute_human_step), or 1 at once when no
// window can open.
int32_t sute_opp_choice_start(mjgamechr* a, mjgamechr* chooser);

// The other handlers' player branches (the handler's first call has run).
int32_t haipai_sel_human(mjgamechr* a);
// The guard windows (kind: the window's kind; set: the answer of a used
// skill). The four-seat table has none: 1 at once.
int32_t guard_human(mjgamechr* a, int kind, int32_t set);
// After the deal (72: kind 16, 104: kind 24): a used skill answers 10000.
int32_t after_deal_human(mjgamechr* a, int kind);
int32_t naki_sel_human(mjgamechr* a);
int32_t tyankan_sel_human(mjgamechr* a);
// The draw (123): the click prompt, then the draw; cancel opens the command
// window of the draw.
int32_t tumo_human(mjgamechr* a);
// The draw choice (134): the tile-choice window of the next draw, opened by
// a skill's chosen draws or by a pending draw-choice effect; the chosen tile
// becomes the draw (a cancel keeps the decided draw).
int32_t tumo_sel_human(mjgamechr* a);
