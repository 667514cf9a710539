// The demo data set's character and item rows of the master parameter file:
// the hero (40 and its variant 39), the starting partner, the six starting
// opponents, and a few items. Values are the demo's own.
#pragma once

#include "tools/lib/para2_writer.h"

constexpr int DEMO_PARTNER = 1;
constexpr int DEMO_OPPONENTS[6] = {38, 3, 16, 28, 34, 37};

void demo_chr_rows(para2_writer& w);
void demo_item_rows(para2_writer& w);
// The demo master file until the skill rows join it: character and item
// rows only.
bytes_t demo_para2_image();
