// What the referee's actions and the skills ask of the game record: the
// pairing of the referee's teams with their seats for the effect module, the
// seat, team, member and skill lookups over ser_game's team copies, and the
// dora switches of the server table.
//
// Every lookup answers null when there is no referee (g_ser_game null).
#pragma once

#include "mahjong/ru3_sys.h"
#include "match/ser_mng.h"

// Pairs each team of the game record with the seat record whose record index
// is its seat word in the current table state (none when no table state is
// current) and hands the pairs to kouka_team_set.
void ser_team_bind();
// The same with the server table made current for the call.
void ser_team_bind_ctx();
// The same as ser_team_bind_ctx; answers 0.
int ser_team_bind_ctx0();
// Makes the server table current and restores the previous one.
void ser_sys_touch();

// The team's seat record in the server table; null without a referee or for a
// seat word outside 0..3.
seat_rec* ser_seat_get(const mjbtlteam* team);
// The first team of the game record with another team id.
mjbtlteam* ser_team_other(const mjbtlteam* team);
// The team that holds the member among its first seven member slots.
mjbtlteam* ser_team_by_member(const member_key* key);
// The member that owns the skill: its 36 entries and its first two extra
// entries are searched. A key with team id 0 names nothing.
btl_member* ser_member_by_waza(const waza_key* key);
// The skill entry itself, searched the same way.
waza_rec* ser_waza_find(const waza_key* key);
// The team of a team number 0..3, or null.
mjbtlteam* ser_team_get(int team_no);
// The team whose slot id equals the given one, or null.
mjbtlteam* ser_team_by_slot_id(uint32_t slot_id);

// Dora switches of the server table.
void ser_dora_hide_on();
void ser_dora_hide_fix_on();
void ser_dora_hide_off();
void ser_dora_open();
