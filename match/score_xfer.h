// The points of a two-seat win move with the losing team's guards and
// effects: cancelled, halved, cut, doubled or paid at a fixed amount.
#pragma once

// Works on the current table state after the win was paid (the referee makes
// its own table current around it); rewrites both seats' ten_new and the
// loser's hit code. Nothing at four seats.
void score_xfer();
