// Effects over a whole team record (its members below the member count and
// the team-wide holder), the team's seals, and the queries over the effect
// lines of the members' skills.
#include "skills/kouka.h"

#include "flow/para2.h"
#include "match/chr_find.h"
#include "skills/team_turn.h"

// Applies the single-member store to a whole team and reads the members' skill lines. The holder
// lives in the same array as the members, so loops skip its slot and functions that want it handle
// it apart. Seals have two sources, an effect on the holder and a counter in team_cnt, and the two
// tables here tie them together. The order of this table is also the order in which a single seal
// is lifted.
const int seal_kind_order[SEAL_KIND_COUNT] = {12, 11, 9, 1, 2, 3, 4, 5};
// Runs parallel to seal_kind_order: kind 12 belongs to KT_SEAL_AGARI, kind 11 to KT_SEAL_RITI.
// Change both together.
const int seal_kind_type[SEAL_KIND_COUNT] = {KT_SEAL_AGARI, KT_SEAL_RITI, KT_SEAL_NAKI, KT_SEAL_CHI,
                                             KT_SEAL_PON,   KT_SEAL_KAN,  KT_SEAL_RON,  KT_SEAL_TUMO};

btl_member& team_holder(mjbtlteam& team) { return team.member[TEAM_HOLDER_SLOT]; }

int team_member_limit(const mjbtlteam& team)
{
    const int n = team.member_count;
    return n < 0 ? 0 : n > TEAM_MEMBER_SLOTS ? TEAM_MEMBER_SLOTS : n;
}

// Stopped members, and a stopped holder, keep their entries.
void team_kouka_del(mjbtlteam& team, int type)
{
    btl_member& h = team_holder(team);
    if (!kouka_stop_chk(h))
        kouka_del(h, type);
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT && !kouka_stop_chk(team.member[i]))
            kouka_del(team.member[i], type);
}

// Counts carriers, not entries: a member with three entries of the type adds 1.
int team_kouka_count(mjbtlteam& team, int type)
{
    int count = 0;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT && !kouka_stop_chk(team.member[i]) && kouka_find(team.member[i], type))
            ++count;
    btl_member& h = team_holder(team);
    if (!kouka_stop_chk(h) && kouka_find(h, type))
        ++count;
    return count;
}

// Leaves the holder out and includes stopped members; team_kouka_sum_act drops the stopped ones.
int32_t team_kouka_sum(const mjbtlteam& team, int type)
{
    int32_t sum = 0;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT)
            sum += kouka_sum(team.member[i], type);
    return sum;
}

int32_t team_kouka_sum_act(const mjbtlteam& team, int type)
{
    int32_t sum = 0;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT && !kouka_stop_chk(team.member[i]))
            sum += kouka_sum(team.member[i], type);
    return sum;
}

int team_seal_turns(mjbtlteam& team, int kind)
{
    for (int i = 0; i < SEAL_KIND_COUNT; ++i) {
        if (seal_kind_order[i] != kind)
            continue;
        // The holder's effect takes precedence, even when the counter is larger.
        if (kouka_rec* k = kouka_find(team_holder(team), seal_kind_type[i]))
            return k->turn;
        return team.team_cnt[kind];
    }
    return 0;
}

static void seal_clear(const btl_member& m, bool first_only)
{
    mjbtlteam* t = kouka_team_find(member_key_of(m));
    if (!t)
        return;
    for (int kind : seal_kind_order) {
        // In single mode the first running counter in table order goes: with kinds 9 and 1 set, 9
        // is cleared. Seal effects on the holder are not touched.
        if (first_only && t->team_cnt[kind] == 0)
            continue;
        t->team_cnt[kind] = 0;
        if (first_only)
            break;
    }
    // The seat the table shows for the team; without table actors (a
    // headless referee) the seat registered with the team.
    seat_rec* seat = seat_by_team(t);
    seat_seal_set(t, seat ? seat : kouka_team_seat(t));
}

void team_seal_clear(const btl_member& m) { seal_clear(m, false); }
void team_seal_clear1(const btl_member& m) { seal_clear(m, true); }

void waza_sub_param_set(waza_rec& w, int code)
{
    // Searched from the end, so the last line with the code wins. Without a match lv_param[5]
    // keeps its value.
    for (int i = WAZA_SUB_MAX - 1; i >= 0; --i) {
        if (w.sub[i].code == code) {
            w.lv_param[5] = w.sub[i].val;
            return;
        }
    }
}

int waza_sub_has(const waza_rec& w, int code)
{
    for (const waza_sub& s : w.sub)
        if (s.code == code)
            return 1;
    return 0;
}

int32_t waza_sub_sum(const btl_member& m, int code)
{
    int32_t sum = 0;
    const int n = member_waza_limit(m);
    for (int i = 0; i < n; ++i) {
        const waza_rec& w = m.waza[i];
        // Skills of a kind below 5 do not contribute, and waza_ex is not read. Repeated lines with
        // the code add up.
        if (para2_waza_get(w.waza_id).kind < 5)
            continue;
        for (const waza_sub& s : w.sub)
            if (s.code == code)
                sum += s.val;
    }
    return sum;
}
