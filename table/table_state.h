// The presentations' steps that change the client's state rather than only
// show it. The table screen's presentations call them first; with the table
// screen off (tests, mjsim) the draw dispatcher calls them before it
// acknowledges the state, so windowed and headless matches change alike.
#pragma once

// Hand start (26): the client reset between hands, and every actor's chosen
// discard slot and computer scratch cleared.
void hand_start_apply();
// The deal (67): every seat's hand in play sorted.
void kubari_st_apply();
// A skill's effect display: the hands the display leaves behind (the seats'
// after-copies written into their hands, sorted as the display sorts them).
void waza_kouka_apply();
