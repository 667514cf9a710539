// The demo master parameter file "DID_VLT_PARA2_DAT": our own skill rows
// (every timing class and cost type, NP levels to 15, a passive row, ids
// below 37 and the rule changer 388) and a few character rows, assembled
// with para2_writer, then the cast and item rows of tools/lib/demo_chr.cpp.
#pragma once

#include <vector>

#include "tools/lib/filectrl_writer.h"
#include "tools/lib/para2_writer.h"

// One demo skill as the rows describe it.
struct demo_skill_info {
    int id;
    int timing_code;  // master timing code 0..20
    int kind;         // master class byte: 0..2 free, 3 and 4 NP, 5+ passive
    int type;         // skill type byte (engine numbering)
    int se_no;        // sound number (SEID_WAZA_SE_<nn>), 1..DEMO_SKILL_SOUNDS
    int line_no;      // speech line number 1..3
};

// The demo skills' sounds are numbered 1..DEMO_SKILL_SOUNDS.
constexpr int DEMO_SKILL_SOUNDS = 12;

const std::vector<demo_skill_info>& demo_skill_list();
// The name of a demo skill row (an opponent's repeated row takes the name
// of the row it repeats); null for an id without a row.
const char* demo_skill_name(int id);
// The opponents' own rows (the free skills their grade rows hold, as skills
// a character learns, so that the skill window lists them).
std::vector<int> demo_opponent_skill_ids();
void demo_skill_rows(para2_writer& w);
// The skills' sounds, one short clip per number, labelled as the table asks.
void demo_skill_sound_items(std::vector<arc_item>& items);
void demo_chr_rows(para2_writer& w);
// The cast and item rows (tools/lib/demo_chr.cpp).
void demo_para2_more_rows(para2_writer& w);
// The whole master file image.
bytes_t demo_para2_image();
