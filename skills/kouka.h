// The status-effect store: adding effects with their stacking, exclusion and
// immunity rules, finding, summing and removing them, the countdown, the
// removal categories and the status-icon list; the registry of the teams and
// seats of the current referee action with its finders; the team sums and
// seals; and the queries over a skill's effect lines.
//
// Every query looks only at live entries (on 1, del 0), except the category
// operations, which look at `on` alone.
#pragma once

#include <cstdint>

#include "match/team_rec.h"
#include "skills/kouka_type.h"
#include "skills/member_rec.h"

struct seat_rec;

// The registry of the teams taking part in the current referee action.
struct kouka_team_tbl_t {
    int32_t kouka_reg_count;  // 0..4
    mjbtlteam* team[TEAM_MAX];
    seat_rec* seat[TEAM_MAX];
};
extern kouka_team_tbl_t kouka_team_tbl;

// Entry counts clamped to the capacities: records come back from seats in
// packets, so a count is never trusted as an index bound.
inline int member_waza_limit(const btl_member& m)
{
    return m.waza_count < 0 ? 0 : m.waza_count > MEMBER_WAZA_MAX ? MEMBER_WAZA_MAX : m.waza_count;
}
inline int member_kouka_limit(const btl_member& m)
{
    return m.kouka_count < 0 ? 0 : m.kouka_count > MEMBER_KOUKA_MAX ? MEMBER_KOUKA_MAX : m.kouka_count;
}

// Registry and finders (null when nothing matches).
void kouka_team_set(mjbtlteam* t0, mjbtlteam* t1, mjbtlteam* t2, mjbtlteam* t3, seat_rec* s0,
                    seat_rec* s1, seat_rec* s2, seat_rec* s3);
void kouka_team_clear();
mjbtlteam* kouka_team_find(member_key key);
mjbtlteam* kouka_team_other(const mjbtlteam* team);
seat_rec* kouka_team_seat(const mjbtlteam* team);  // the seat registered with the team
btl_member* kouka_member_find(int32_t member_id);
btl_member* kouka_waza_member(waza_key key);
btl_member* team_member_by_waza(mjbtlteam* team, waza_key key);
waza_rec* kouka_waza_find(int32_t uniq_id);

// One member (or the team-wide holder).
kouka_rec* kouka_add(btl_member& m, member_key src, uint16_t waza_id, int type, int turn, int amount,
                     int grade);
kouka_rec* kouka_find(btl_member& m, int type);
kouka_rec* kouka_find_rank(btl_member& m, int type, int rank);
kouka_rec* kouka_find_grade(btl_member& m, int type, int rank, int grade);
int32_t kouka_sum(const btl_member& m, int type);
int kouka_pack(btl_member& m);  // answers the new count
void kouka_del(btl_member& m, int type);
void kouka_hand_clear(btl_member& m);
void kouka_turn(btl_member& m);
bool kouka_cat_chk(int category, int type);
int kouka_cat_del(btl_member& m, int category);
int kouka_cat_count(btl_member& m, int category);
int kouka_stop_chk(const btl_member& m);
int kouka_free_seal_chk(const btl_member& m);
int kouka_np_seal_chk(const btl_member& m);
int kouka_debuff_count(const btl_member& m);
int kouka_buff_count(const btl_member& m);
int kouka_mental_count(const btl_member& m);
int kouka_atkdown_count(const btl_member& m);
kouka_rec* kouka_tumo_pick(btl_member& m);
void tumo_kouka_clear(btl_member& m);
void kouka_sute_ban_clear(const btl_member& m);
int kouka_icon_no(int type);

// Lists of types (beneficial, harmful, draw choices, draw disturbances).
bool kouka_is_harmful(int type);
bool kouka_is_beneficial(int type);
bool kouka_is_tumo_choice(int type);
bool kouka_is_tumo_disturb(int type);

// A team record: the member slots below the member count, and the holder.
btl_member& team_holder(mjbtlteam& team);
int team_member_limit(const mjbtlteam& team);  // member count clamped to 0..7
void team_kouka_del(mjbtlteam& team, int type);
int team_kouka_count(mjbtlteam& team, int type);
int32_t team_kouka_sum(const mjbtlteam& team, int type);
int32_t team_kouka_sum_act(const mjbtlteam& team, int type);
int team_seal_turns(mjbtlteam& team, int kind);
void team_seal_clear(const btl_member& m);
void team_seal_clear1(const btl_member& m);

// The eight seal kinds in search order, with their holder effect types.
constexpr int SEAL_KIND_COUNT = 8;
extern const int seal_kind_order[SEAL_KIND_COUNT];
extern const int seal_kind_type[SEAL_KIND_COUNT];

// A skill's effect lines.
void waza_sub_param_set(waza_rec& w, int code);
int waza_sub_has(const waza_rec& w, int code);
int32_t waza_sub_sum(const btl_member& m, int code);
