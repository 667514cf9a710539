// Window frames painted from the shared window picture, the popup window's
// closer, and two small queries of the wars scene.
#pragma once

struct tex_slot;

constexpr int WIN_FRAME_MARGIN = 72;  // a transparent margin on a flagged side
constexpr int WIN_FRAME_SRC_X = 80;   // the frame's corner in "CID_TEX_GAMEWIN"
constexpr int WIN_FRAME_SRC_Y = 80;
constexpr int WIN_FRAME_SIZE = 240;
constexpr int WIN_FRAME_BORDER = 16;

// A window of w x h pixels painted into a new CPU image from the nine parts
// of the frame of menu_shell's window picture, each flagged side with a
// transparent margin; the image is the next powers of two. The caller paints
// more into it if it likes, then uploads it with win_frame_upload and frees
// the slot with tex_free. Null when no slot is free or the size is not
// positive; without the window picture the image stays transparent.
tex_slot* win_frame_make(int w, int h, int top, int bottom, int left, int right);
// Creates the slot's engine texture from its CPU image and drops the CPU
// image. Nothing for a null slot.
void win_frame_upload(tex_slot* slot);

// The popup window is never opened, so this has nothing to release.
void popwin_close();

// 1 with a save record and the system file's older-skill box clear (byte
// 176), else 0.
int waza_new_chk();
// 1 when one of the eight wars ids equals id and its flag is set.
int wars_id_chk(int id);
