// The labels the screens cannot do without, by the archive of the demo data
// set that holds them: the start refuses a data set that lacks one.
#pragma once

#include "app/filectrl.h"

#include <string>
#include <vector>

std::vector<cls_filectrl_need> game_data_needs();
// Which archives of the data set the list file leaves out, when it names
// any archive of the set beside the engine's own (a list of that alone is a
// bare engine set): "TAV_BOOT.DAT leaves out TAV_TABLE.DAT, which the game
// needs", or empty.
std::string game_data_list_gap(const char* list);
// The pictures the start decodes before the first screen (the table's).
std::vector<std::string> game_picture_needs();
// Whether each of them is a picture container that decodes whole: empty
// when so, else the label, the archive and what is wrong. The archives
// must be open.
std::string game_pictures_fault();
