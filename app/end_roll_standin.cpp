// Stand-ins for the staff rolls until they are in the game: a roll shows
// nothing and reports done on its first step, so an ending goes straight on
// to its follow-up event. Weak: the rolls' own definitions replace these.
#include "app/end_roll.h"

#define TAV_WEAK __attribute__((weak))

TAV_WEAK void end_roll_start() {}
TAV_WEAK int end_roll_ctrl() { return 1; }
TAV_WEAK void end_roll_free() {}
TAV_WEAK void end_roll2_start() {}
TAV_WEAK int end_roll2_ctrl() { return 1; }
TAV_WEAK void end_roll2_free() {}
