// Questions about a team's effects (guards, forced discards, call ability)
// and about a member and its skills; and the bulk effect operations that
// frame a match and a hand.
#pragma once

#include <cstdint>

struct btl_member;
struct mjbtlteam;
struct seat_rec;
struct waza_rec;

int team_kouka_chk(mjbtlteam& team, int type);
int32_t allstop_sum(mjbtlteam& team);
int allstop_chk(mjbtlteam& team);
void allstop_clear(mjbtlteam& team);
int grd_han_limit(mjbtlteam& team);
int grd_cut_pct(mjbtlteam& team);
int grd_low_chk(mjbtlteam& team);
int grd_normal_chk(mjbtlteam& team);
int grd_yakuman_chk(mjbtlteam& team);
int grd_all_chk(mjbtlteam& team);
int kouka47_roll(mjbtlteam& team);
uint32_t naki_waza_chk(seat_rec* seat, mjbtlteam* team);
int team_equip_luck(mjbtlteam& team, const seat_rec* seat);

int waza_taisyo_type(const waza_rec* w);
int member_stop_chk(const btl_member& m);
int waza_tgt_other_chk(int waza_id);
int digit_count(int32_t n);

void kouka_start_set(mjbtlteam& team);
void team_reset_kouka(mjbtlteam* team, seat_rec* seat);
void agari_kouka_clear(mjbtlteam* winner, mjbtlteam* other);
