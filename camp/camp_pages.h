// The routines of the camp's first pages: party (1), abilities with the
// hero's jobs (2) and the featured character (3).
#pragma once

void camp_part_init();
void camp_part_main();
void camp_part_exit();
void camp_waza_init();
void camp_waza_main();
void camp_waza_exit();
void camp_okn_init();
void camp_okn_main();
void camp_okn_exit();

// Marks the camp's character list with the selected character and the
// party badges (camp/camp_rows.cpp).
void camp_list_mark(int chr_id);
void camp_party_badge_set();
// Whether a list entry shows untinted: the lead or an owned companion.
bool camp_list_avail(int chr_id);
