// The presentations' steps that change the client's state rather than only
// show it. The table screen's presentations call them first; with the table
// screen off (tests, mjsim) the draw dispatcher calls them before it
// acknowledges the state, so windowed and headless matches change alike.
#pragma once

#include <cstdint>

// Hand start (26): the client reset between hands, and every actor's chosen
// discard slot and computer scratch cleared.
void hand_start_apply();
// The deal (67): every seat's hand in play sorted.
void kubari_st_apply();
// A skill's effect display: the hands the display leaves behind (the seats'
// after-copies written into their hands, sorted as the display sorts them),
// by the skill in play's kind or effect type and its battle-log outcome.
void waza_kouka_apply();
// The point transfer of a win (403), two seats: each table team's members
// gain NP from its seat's change d (score before settlement minus after):
// the first actor's team -d / 300 when it won points, else d / 1000; the
// second actor's team -d / 300 when it won points, else d / 2000.
void agari_ten_apply();
// The NP gain of one seat's change d; first: the first actor's seat.
int agari_np_gain(int32_t d, bool first);
