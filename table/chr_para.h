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

// Where the two-seat team gauge of screen position `pos` (0 near, 1 far)
// shows its digits, each w x h: a two-digit gauge's tens at (x, y) and its
// units `step` right of them, a one-digit gauge half a step right of x.
// False for another position.
struct para_gauge_place {
    int x, y, step, w, h;
};
bool para_gauge_at(int pos, para_gauge_place& out);

// The charge log's card face of character c: its 41 x 61 cell's corner in
// CID_CARD_SD_B. False for an id with no face there.
bool para_card_face_cell(int c, int& u, int& v);

void chr_para_draw(mjgamechr* a);
void chr_para_draw_all();
void member_panel_draw(mjgamechr* a, int k);
