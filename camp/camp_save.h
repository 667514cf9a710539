// Saving now, from the camp and from every menu-mode change.
#pragma once

// Autosaves the current slot behind the frames (save_slot_write_behind:
// nothing while no slot is chosen or saving is stopped; only the system file
// while autosave is off), then the image-label list "TAV_FILE.SAV" when it
// is marked changed. 1 when the slot's write was asked for; a failed write
// is said (the save's box) when it ends.
int camp_save_now();
