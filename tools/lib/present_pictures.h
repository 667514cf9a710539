// The demo data set's pictures and voices of the match presentations: the
// result window (yaku names, point and limit digits), the reward and bond
// panels' sheet, the bond portraits of the demo cast, the 145 effect
// textures (frames naming their series and frame), the call cut-ins, the
// damage sheet's label rows and status names, and the announcer's table
// voices of the four voice sets.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/image_io.h"

struct arc_item;

// Every presentation label the set holds, once each (none of the table
// set's own labels).
std::vector<std::string> demo_present_labels();
// The picture of one presentation label (an 8x8 placeholder for others).
image_rgba demo_present_picture(const std::string& label);
// The damage sheet (digit columns, label rows, the status names).
image_rgba demo_damege_sheet();
bool demo_present_items(std::vector<arc_item>& items, std::string& error);
// The table voices "VID_MJ_SYS_<set>_<no>", sets 01..04, numbers 000..089,
// each a short clip whose length follows its number.
void demo_present_voices(std::vector<arc_item>& items);
