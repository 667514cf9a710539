// Weak stand-ins for the hand's states until their own modules land: a state
// without an action does nothing, a jump or a default only sets mst, and a
// draw completion adds nothing to the general one.
#include "match/ser_main.h"

__attribute__((weak)) void ser_state_action(int32_t) {}
__attribute__((weak)) int32_t ser_jump_enter(int32_t answer) { return answer; }
__attribute__((weak)) int32_t ser_default_enter(int32_t, int32_t dflt) { return dflt; }
__attribute__((weak)) void ser_draw_done_pre(int32_t) {}
