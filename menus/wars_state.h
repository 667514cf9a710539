// The wars progress of the save record and the flag the news sets after it
// has rewarded a cleared wars.
#pragma once

// Set by the news when it has rewarded a cleared wars; the wars scene reads
// it once its news is done, fades out, clears it and goes back to the root.
extern int wars_leave_flag;

// Clears the wars progress of the save in use (bytes 90632, 90636, 90640,
// 90648 and 90652: no wars in progress, not cleared, no wars character,
// seventh opponent not open). Nothing without a record.
void wars_state_clear();
