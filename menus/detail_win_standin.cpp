// First bodies of the detail windows' show and open routines: nothing is
// shown until they are filled for real.
#include "menus/detail_win.h"

__attribute__((weak)) void para_view_show(int) {}
__attribute__((weak)) chr_view_t* chr_view_open(int, int, int, int, int, int, const chr_rec*) { return nullptr; }
__attribute__((weak)) void chr_view_draw(rend_obj*) {}
__attribute__((weak)) void item_view_open(int, int, int, int, int, int, const void*) {}
__attribute__((weak)) void item_view_draw(rend_obj*) {}
