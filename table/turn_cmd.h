// The player's turn command window: what the player may do with the drawn
// tile besides discarding. Up and down move the cursor (wrapping), decide
// chooses, cancel passes. The window shows as the table's info box.
#pragma once

#include <cstdint>

struct mjgamechr;

enum turn_cmd : int {
    TURN_CMD_NONE = 0,
    TURN_CMD_TSUMO = 1,
    TURN_CMD_RIICHI = 2,
    TURN_CMD_KAN = 3,
    TURN_CMD_PASS = 4,  // go on to the discard
};

constexpr int TURN_CMD_MAX = 4;

struct turn_cmd_rec {
    int32_t open;
    int32_t cnt;
    int32_t item[TURN_CMD_MAX];
    int32_t cur;
};
extern turn_cmd_rec g_turn_cmd;

// The commands open to the actor now, in window order, pass always last;
// the count. Tsumo with a winning hand that may win; riichi when the seat
// may declare; kan with a kan candidate (the candidates are filled).
int turn_cmd_list(mjgamechr* a, int32_t out[TURN_CMD_MAX]);
// Opens the window when more than pass is open; false (nothing open) else.
bool turn_cmd_open(mjgamechr* a);
// One frame of the window from this frame's input words: the chosen command
// (the window closes), else TURN_CMD_NONE. With no window open: pass.
int turn_cmd_ctrl();
void turn_cmd_close();
