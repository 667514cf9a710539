// Saving now, from the camp and from every menu-mode change.
#pragma once

// Autosaves the current slot (save_slot_write: nothing while no slot is
// chosen or saving is stopped; only the system file while autosave is off),
// then writes the image-label list "TAV_FILE.SAV" when it is marked changed.
// Answers what save_slot_write answers: 1 when the slot file was written.
int camp_save_now();
