// The camp's second half in the demo data: a ship weapon's item row (60;
// the game's own candidate table offers no weapon in this build), and the "camp2" preset of mksave: companions at bond
// levels 10 and 9, money for one seal, owned weapons with one worn, owned
// item-table rows, an unlocked job and a bought ship.
#pragma once

#include <string>

#include "tools/lib/save_writer.h"

class para2_writer;

constexpr int CAMP2_SHIP_WEAPON_ROW = 60;
constexpr int CAMP2_SHIP_WEAPON_PRICE = 500;
// Seal 117 (slot 4's first row) costs exactly the preset's money.
constexpr int CAMP2_PRESET_EMBERS = 2000;
constexpr int CAMP2_PRESET_QP = 5000;
constexpr int CAMP2_BOND10 = 38;  // the companion whose seal slots are open
constexpr int CAMP2_BOND9 = 3;

void demo_camp2_rows(para2_writer& w);
save_writer save_camp2_preset(const std::string& hero_name_cp932);
