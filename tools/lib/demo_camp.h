// The camp's part of the demo data: master item rows for the EX abilities
// and hero jobs the camp lists, and the "camp" preset of mksave (a started
// game with currencies, companions and abilities to spend them on).
#pragma once

#include <string>

#include "tools/lib/save_writer.h"

class para2_writer;

void demo_camp_rows(para2_writer& w);

// The name of hero job 2..11 or 61..70 (its item row's name; the party
// page's job plate shows the same), "" for any other id. The jobs borrow the
// jobs page's names: 2..11 its first class, 61..70 its third.
const char* demo_hero_job_name(int job);

// The started game with QP 3000 and embers 1500, the demo opponents 3 and
// 38 owned as companions besides the partner, the partner's own EX ability
// owned, job 2 bought and a job skill learned.
constexpr int CAMP_PRESET_QP = 3000;
constexpr int CAMP_PRESET_EMBERS = 1500;
save_writer save_camp_preset(const std::string& hero_name_cp932);
