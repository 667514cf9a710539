// The table windows' shared sprites and flags, built at match start and
// released at match end: the three round-wind window highlights (taken
// hidden; the selection windows hide them again when they close), the auto
// button's sprite and picture "CID_MA_HIT_AUTO", and the flags the seats'
// answer step and the auto button read. Owns g_bafu.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;

struct bafu_rec {
    spr_entry* wind_hl[3];
    spr_entry* auto_btn;
    tex_slot* auto_tex;
    int32_t win_open;    // a table window is open: the auto button is not drawn
    int32_t hai_sel_on;  // the hand-tile selection is up
    int32_t push_on;     // the near seat's draw prompt is up: the table waits for a decide
    int32_t card_open;   // the card window is open
    int32_t auto_armed;  // set for one frame by the discard handler
    int32_t auto_hover;
};
extern bafu_rec g_bafu;
