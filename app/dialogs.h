// The game's Win32 dialogs and the choices they turn into settings.
#pragma once

#include <cstdint>

// What the screenshot dialog's OK makes of its fields: the stored prefix
// (its first four bytes, cut on a character boundary, with characters that
// would leave the game folder or are not allowed in a file name made "_"),
// the file "<prefix><number, 4 digits>.png", and the number stored for the
// next shot (raised by one with automatic numbering, 9999 wrapping to 0).
struct shot_choice {
    char prefix[8];
    uint32_t number;
    uint32_t next;
    char file[32];
};
shot_choice shot_choice_make(const char* prefix_edit, uint32_t number, bool auto_number);
