// The presets of mksave that leave news, a wars clear or a four-player
// result for the menus: each starts from the "started" game.
//   news       a new opponent (16), the release of 28, a CLV cap of 3 at
//              difficulty 1 and a bond level of the partner
//   kindK      the progress notice of kind K (K one of the listed kinds)
//   ending1, ending2  an ending pending, with the follow-up of opponent 3
//   wars_clear the first wars clear of character 5 at difficulty 2
//   p4         the last four-player match's seats and ranks (the result
//              screen shows them once p4_result_pending is set)
#pragma once

#include <string>

class save_writer;

// False for a name that is none of these.
bool save_news_preset(const std::string& name, const std::string& hero_name_cp932, save_writer& out);
// The preset names, for the usage line.
const char* save_news_preset_names();
