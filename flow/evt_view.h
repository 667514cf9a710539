// What the event runner shows: the picture layers (a background, a top
// sprite and 8 slots of a main and two sub-sprites), the choice windows and
// the caption window. The runner's logic calls these; with no layers made
// (evt_play not run) the picture calls do nothing.
#pragma once

// Asks ahead (tex_ahead) for the pictures the event's next lines show, and
// for the glyph sheets of their choices, once per line the runner stands on.
void evt_view_ahead();

// Pictures.
void evt_view_bg(const char* label);
void evt_view_bg_off();
void evt_view_bg_black();
void evt_view_cg(int slot, const char* label);
void evt_view_stand(int slot, const char* label);
// Hides a slot's main sprite; with release its texture goes too.
void evt_view_slot_off(int slot, bool release);
void evt_view_show(int slot);
void evt_view_alpha(int slot, int alpha);
// "CID_SIRO" at full alpha in a slot.
void evt_view_white(int slot);
void evt_view_tint(int slot, int r, int g, int b);
void evt_view_sub_alpha(int slot, int alpha);
void evt_view_sub_off(int slot);
// Slot 3's picture becomes slot 0's.
void evt_view_move_to_bg_slot();
// Every layer recorded in the alpha group.
void evt_view_group_alpha(int alpha);
void evt_view_hide_all();
void evt_view_clear_all();

// Choice windows: kind 0 SEL, 1 VSEL, 2 the extended VSEL.
void evt_sel_open(int kind);
void evt_sel_close();
// The row chosen this frame (decide on an enabled row under the pointer),
// or -1.
int evt_sel_answer();

// The caption.
void evt_cap_open();
void evt_cap_add(const char* line);
// One step of the reveal; true when it has finished.
bool evt_cap_step();
void evt_cap_close();
