// The mksave preset of the selection menus ("menus"): a started game with
// the wars and the four-player match open, the starting opponents entered
// for the hero (one still NEW, one beaten at rank 0) and two companions.
#pragma once

#include <string>

#include "tools/lib/save_writer.h"

constexpr int MENUS_PRESET_NEW = 3;       // the one opponent still marked NEW
constexpr int MENUS_PRESET_BEATEN = 16;   // the one opponent beaten (rank 0)
constexpr int MENUS_PRESET_COMPANIONS[2] = {34, 38};

save_writer save_menus_preset(const std::string& hero_name_cp932);
