// Table actors: one mjgamechr per seat in play, with its own copy of the
// seat's team record and a pointer to the seat's record in the client table
// state. The rules' draw and the computer's play read the actor; the seat
// handlers and the table screen work through it.
//
// Owns the actor list and its count. This is the base record: the computer's
// scratch, the endpoint and set-up words and the table screen's block are
// added in their own sections below. Not a wire layout: actors never travel.
#pragma once

#include <cstdint>

#include "mahjong/cpu_sute.h"
#include "mahjong/ru3_sys.h"
#include "match/ser_mng.h"
#include "match/team_rec.h"

constexpr int MJGAMECHR_MAX = 4;

// The actor's plain-draw requests, in the order the draw tries them.
enum mjgamechr_plain_req : int {
    PLAIN_REQ_HONOR_BAL = 0,  // honours; also asks the shape draw for a balanced honour
    PLAIN_REQ_MAN = 1,
    PLAIN_REQ_SOU = 2,
    PLAIN_REQ_PIN = 3,
    PLAIN_REQ_HONOR = 4,
    PLAIN_REQ_COUNT = 5,
};

// --- The seats' handlers: the auto words, the handler's own flags.
struct mjgamechr_seat_words {
    int32_t auto_hover;    // the auto-draw button is hovered
    int32_t auto_draw;     // riichi auto-discard: discard the drawn tile after riichi
    int32_t auto_toggle;   // the auto-draw toggle (the system file's option)
    int32_t auto_play;     // the seat plays by itself ("おまかせ")
    int32_t tsumo_said;    // the seat announced a tsumo this hand
    int32_t idle;          // idle timer of the discard choice, in timer units
    uint8_t kan_mark[36];  // by tile kind: a kan candidate of the turn window, to highlight
};

struct mjgamechr {
    int32_t team_no;        // index of the team in the referee's record
    int32_t disp_no;        // position in the actor list, set by the table set-up
    int32_t local;          // 1 for the seat of the player at this machine
    mjbtlteam* team;        // its team record: the referee's where it stands, or its own copy
    void* team_block;       // the block of its own copy (team_block_size bytes)
    seat_rec* seat;         // the seat in the client table state, or null
    int32_t sute_sel;       // chosen discard slot, -1 when none

    // Draw words, cleared at the start of every hand (mjgamechr_draw_reset).
    // Nothing in the game sets them yet; the draw reads them in its order.
    int32_t plain_req[PLAIN_REQ_COUNT];
    int32_t skill_draw_mode;
    int32_t riichi_bonus_flag;
    int32_t pref_suit;      // 0 characters, 1 circles, 2 bamboos

    // Endpoint words: the seat's referee client slot and the act
    // dispatcher's memory of the request it handed the seat.
    pkt_ident ident;        // identity of the seat's client slot, slot id in word 6
    int32_t pks_seen;       // the pks last handed to the seat's handler
    int32_t answered;       // 1 once that pks was answered
    int32_t pks_view;       // the team's pks as the referee's last request to the seat gave it
    // --- The computer's play: its scratch (cleared by cpu_reset at every
    // hand start; the chosen slot is sute_sel above) and its exchange choice.
    cpu_work cpu;
    cpu_chg_choice chg;
    // --- The seats' handlers.
    mjgamechr_seat_words sw;
};

// The actor list, in seat order; the count is the number of seats in play.
extern mjgamechr* g_mjgamechr[MJGAMECHR_MAX];
extern int32_t g_mjgamechr_cnt;

// Appends an actor; false (nothing changed) when the list is full or the
// actor is null. The actor's display index becomes its position.
bool mjgamechr_list_add(mjgamechr* chr);
// Empties the list (the actors themselves belong to their owner).
void mjgamechr_list_clear();
// Clears the actor's draw words and its chosen discard slot (-1).
void mjgamechr_draw_reset(mjgamechr* chr);

// --- The computer's play -------------------------------------------------
// Whether the actor may not call (its team's no-calls word, or a match mode
// that bars its display index): 1 or 0; 1 for a null actor.
int naki_off_chk(const mjgamechr* a);
// With at most two actors: 1 when the second actor's team copy is the team.
int chr2_team_chk(const mjbtlteam* team);

