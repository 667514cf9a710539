// The featured-character page (camp page 3): the companion list and the
// panel of the character pointed at or chosen; deciding a face makes it the
// save's featured character, which the root menu shows.
#pragma once

void okn_chr_set(int chr_id);
void okn_info_calc();
// The next bond threshold of a level 0..14; 0 for 15 and above.
int okn_bond_next(int level);
