// The seats' status panels: marks (dealer, seat wind, riichi stick),
// points, the team gauge, the four-seat panel with face, frame and name
// plate, and the two-seat member panels (window, battle picture, tag). The
// panels are redrawn from the client table state and the actor's team copy.
#pragma once

#include <cstdint>

struct mjgamechr;

// Largest points a two-seat panel shows: seven digits and the sign fill its
// eight digit sprites.
constexpr int32_t PARA_POINTS_MAX = 9999999;

void chr_para_draw(mjgamechr* a);
void chr_para_draw_all();
void member_panel_draw(mjgamechr* a, int k);
