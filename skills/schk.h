// Skill state (schk) and the usability rules of the situation
// (waza_use_chk); the team's skill activation record (cc_set_waza) and the
// test whether a team can act at all.
#pragma once

#include <cstdint>

struct btl_member;
struct mjbtlteam;
struct seat_rec;
struct waza_key;
struct waza_rec;

// States of schk.
enum schk_state : int {
    SCHK_COST = 0,     // the cost cannot be paid now, or the skill is sealed
    SCHK_OK = 1,
    SCHK_BLOCKED = 2,  // the owner is stopped, the skill disabled or its cost sealed
    SCHK_NONE = 3,     // no owner, the team may not use skills, or the seal counter runs
};

int schk(const waza_rec& w, mjbtlteam& team);
int waza_use_chk(waza_rec& w, mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat);
btl_member* waza_owner_get(waza_key key, mjbtlteam& team);
waza_rec* waza_copy_get(waza_key key, mjbtlteam& team);
int wall_end_chk(seat_rec& seat);
const char* cc_set_waza(const waza_rec& w, mjbtlteam& team, const mjbtlteam* tgt_team,
                        const btl_member* tgt_member, int32_t arg);
void cc_waza_taisyo(mjbtlteam& team, const mjbtlteam* tgt_team, const btl_member* tgt_member);
int team_stop_chk(mjbtlteam& team);
int member_waza_ok(btl_member& m, const waza_rec& w);

// The state a skill shows in the command window at an asked timing: 0 the
// timing or the owner's state refuses it (or its owner, team copy or actor
// is missing), 1 usable, 2 refused by the rules of the situation.
int mjc(int timing, waza_rec& w);
int mjc_usable(waza_rec& w);
