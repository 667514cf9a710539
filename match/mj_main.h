// The match driver's connection of the seats: the referee is created, one
// local endpoint per seat joins it, the game record is reset for the layout,
// every seat registers its team and the teams are seated; the referee then
// reaches hand start.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"

// Steps a handshake wait may take before the set-up gives up.
constexpr int MJ_CONNECT_STEP_MAX = 1000;

// The client table state the seats and the table screen work on.
extern ru3_sys* g_mj_client_sys;
// 1 when team A sits at seat 1 of a two-seat match.
extern int32_t g_mj_seat_swap;

// Creates the referee and the endpoints and completes the handshake for the
// settings' layout (2: four seats, else two), with the four static team
// records as the seats' teams. Returns when the referee has reached hand
// start. A wait that does not finish within MJ_CONNECT_STEP_MAX steps ends
// the program through fatal_error, naming the seat and the phase.
void mj_main_connect(const mj_setting& set);

// One pump of the handshake: every endpoint's channel, then one referee step.
void mj_connect_pump();
