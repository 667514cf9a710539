// The labels the screens cannot do without, by the archive of the demo data
// set that holds them: the start refuses a data set that lacks one.
#pragma once

#include "app/filectrl.h"

#include <string>
#include <vector>

std::vector<cls_filectrl_need> game_data_needs();
// Which archives of the data set the list file leaves out (the game needs
// the whole set: a list naming the engine's archive alone is cut short):
// "TAV_BOOT.DAT leaves out TAV_TABLE.DAT, which the game needs"; else which
// picture of the first screens (the logo, the title and the window frames)
// its archives lack; or empty.
std::string game_data_list_gap(const char* list);
// The table's pictures, which the list check asks of TAV_TABLE.DAT.
std::vector<std::string> game_picture_needs();
// Whether every picture the start decodes or the screens, the table and the
// text may ask for (the table's pictures and every "CID_" label of
// TAV_BASE.DAT, TAV_TABLE.DAT and TAV_FONT.DAT) is a picture container that
// decodes whole, or a picture the engine reads whole: empty when so, else
// the first that is not, with its label, its archive and what is wrong. The
// archives must be open.
std::string game_pictures_fault();
// Whether every font page's character list is whole (vg_font_list_check):
// empty when so, else the first that is not, with its label, its archive
// and what is wrong. The archives must be open.
std::string game_font_lists_fault();
