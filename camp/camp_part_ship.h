// The party page's ship view, its slot id 4 (no slot grid of the page
// offers it): the four ships (an owned one becomes the shown row's ship),
// the six weapon slots of that ship as rows "SCK", and the weapons the
// ship-weapon table offers for the chosen slot; deciding an owned one
// writes it into the row's weapon slot.
#pragma once

#include <cstddef>

// What a weapon slot row of the shown row's ship reads: the weapon's name
// and description; "設定されておりません" for an empty usable slot;
// "設定不可能です" (grey) for a slot not usable; grey too for a weapon not
// owned. Texts are cut at their caps (no NUL needed).
struct part_weapon_text {
    const char* name;
    size_t name_cap;
    const char* desc;  // null: none
    size_t desc_cap;
    bool grey;
};
part_weapon_text part_weapon_row_text(int slot);

// Shows the view (again) for the shown row; hides it; frees it (page exit).
void part_ship_build();
void part_ship_hide();
void part_ship_free();
// One frame of the view's input; true when a decide was taken.
bool part_ship_main(bool decide);
// The weapon slot whose candidates are listed.
int part_ship_slot();
