// The landing chance of a harmful effect, and the changers of a member's
// SP, C gauge and stop and drain counters (single member and whole team).
#pragma once

#include <cstdint>

struct btl_member;
struct mjbtlteam;

int32_t kouka_rate(btl_member* caster, btl_member* target, int type);

void sp_add(btl_member& m, int n);
void sp_sub(btl_member& m, int n);
void sp_cut(btl_member& m, int percent);
void cg_cut(btl_member& m, int percent);
void team_sp_add(mjbtlteam& team, int n);
void team_sp_sub(mjbtlteam& team, int n);
void team_sp_cut(mjbtlteam& team, int percent);
void team_val_b_cut(mjbtlteam& team, int percent);
void stop_set(btl_member& m, int n);
void team_stop_set(mjbtlteam& team, int n);
void drain_set(btl_member& m, int n);
void team_stop_clear(mjbtlteam& team);
void team_drain_clear(mjbtlteam& team);
