// Match members and teams from character records: a record becomes a match
// member, an opponent becomes the computer team, the current party becomes
// the player's team.
#pragma once

#include "flow/chr_rec.h"

struct btl_member;
struct mjbtlteam;

// Fills the member from record c; returns 0.
int chr_member_make(const chr_rec& c, btl_member& m);
// Builds a computer member of chr_id at difficulty d on the work record tmp.
void cpu_chr_make(chr_rec& tmp, int chr_id, int d, btl_member& m, int level, int job_lv, int stat_a,
                  int stat_b, int grade, int unit_id, int np_lv);
// The computer team of an opponent (a character or a unit) at difficulty d.
void team_make_cpu(mjbtlteam& team, int opponent, int d);
// The player's team from the current party led by lead.
void team_make_player(mjbtlteam& team, int lead);
