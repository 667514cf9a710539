// The table actors: one per seat, each with its own heap copy of the seat's
// team record and a pointer to the seat's record in the client table state;
// the actor list with its count (the seats in play), in seat order.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/ser_mng.h"
#include "match/team_rec.h"

constexpr int MJGAMECHR_MAX = 4;

struct mjgamechr {
    int32_t team_no;    // index of the team in the referee's record
    int32_t disp_idx;   // position in the actor list
    int32_t local;      // 1 for the first actor (the human seat at this machine)
    mjbtlteam* team;    // heap copy of the team record ("mjbtlteam")
    seat_rec* seat;     // the seat's record in the client table state, or null
    int32_t sel_hai;    // chosen discard slot, -1 none

    // endpoint fields
    int32_t pks_seen;   // the pks the act dispatcher last handed to the seat
    int32_t answered;   // 1 once that pks was answered
    pkt_ident ident;    // the seat's referee client slot, slot id in word 6
};

extern mjgamechr* g_mjgamechr[MJGAMECHR_MAX];
extern int g_mjgamechr_cnt;
