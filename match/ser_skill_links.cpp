// Weak stand-ins for the skill calls of the hand states (see
// ser_skill_links.h): no skill is ever available, and the effects change
// nothing.
#include "match/ser_skill_links.h"

__attribute__((weak)) waza_rec* skill_avail(mjbtlteam*, int) { return nullptr; }
__attribute__((weak)) waza_rec* counter_avail() { return nullptr; }
__attribute__((weak)) void waza_ref_take(waza_rec*, bool) {}
__attribute__((weak)) bool dealskill_find(int) { return false; }
__attribute__((weak)) void haipai_team(int) {}
__attribute__((weak)) waza_rec* cpu_deal_waza() { return nullptr; }
__attribute__((weak)) waza_rec* cpu_deal_waza2() { return nullptr; }
__attribute__((weak)) void waza_use_book() {}
__attribute__((weak)) bool naki_guard_chk(int) { return false; }
__attribute__((weak)) void naki_use_clear(mjbtlteam*) {}
__attribute__((weak)) void team_dora_gauge(mjbtlteam*, hai_code) {}
__attribute__((weak)) void card_sute_set(mjbtlteam*, seat_rec*, hai_code) {}
__attribute__((weak)) void team_gauge_charge(mjbtlteam*) {}
__attribute__((weak)) void score_xfer() {}
