// The protagonist page (camp page 5): the joined companions in a face grid
// and one picture cell for the first member place; deciding a face makes it
// the save's lead and puts it into that place of the current party row.
#pragma once

struct hit_mas;

// The member place the picture cell edits, from the page's selector
// (9, 10, 11 -> places 1, 2, 3; any other value place 0).
int camp_hero_slot(int selector);
// The page's selector (5 on entry; the cell's id once decided).
int camp_hero_selector();
// Puts chr_id into the edited place of the current party row, makes it the
// camp's chosen character and shows it.
void camp_hero_set(int chr_id);
// Makes chr_id the lead: a row not yet set up (mark 0) becomes a row of four
// with the lead in the hero place, then camp_hero_set.
void camp_hero_choose(int chr_id);
// The picture cell's group "SCI"; null while closed.
hit_mas* camp_hero_cells();
