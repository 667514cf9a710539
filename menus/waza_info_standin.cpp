// First bodies of the skill info window's show routines: they hide the
// window until the panels are filled for real.
#include "menus/waza_info.h"

__attribute__((weak)) void waza_info_show(int, int, int, const chr_rec*) { waza_info_hide(); }
__attribute__((weak)) void waza_info_show_unit(int, int) { waza_info_hide(); }
__attribute__((weak)) void waza_info_show_sel(int) { waza_info_hide(); }
__attribute__((weak)) void waza_bonus_show(int) {}
__attribute__((weak)) void waza_panel_height(waza_panel&) {}
__attribute__((weak)) void waza_panel_height_short(waza_panel&) {}
__attribute__((weak)) void waza_panel_height_wrap(waza_panel&, int) {}
__attribute__((weak)) void waza_panel_show(int, waza_panel&) {}
__attribute__((weak)) void waza_panel_draw(rend_obj*) {}
__attribute__((weak)) void waza_bonus_draw(rend_obj*) {}
