// The strengthening page (camp page 7): the owned characters in a face grid
// and the chosen character's seven mahjong stats as rows, each raised level
// by level with the plus/minus button and paid from the character's own
// embers through the cost dialog.
#pragma once

constexpr int CAMP_MJ_STATS = 7;

// The row kind (its hit id) of stat s, and the stat of a row kind (-1 none).
int camp_mj_kind(int s);
int camp_mj_stat(int kind);

void camp_mj_chr_set(int chr_id);
void camp_mj_row_set();
// Which half of the plus/minus button x is on: -1, 1, or 0 off the button.
int camp_mj_pm_get(int x);
// 1 when the row's pending increase changed.
int camp_mj_pending_add(int kind, int delta);
// The need of the pending levels into the cost dialog fields; true when the
// confirmation may go on (sound 2 when refused).
bool camp_mj_cost_chk();
void camp_mj_apply();

// The values the rows show: the stat's figure as it stands and with the
// pending levels applied (the record recomputed).
int camp_mj_before(int s);
int camp_mj_after(int s);
int camp_mj_step();
