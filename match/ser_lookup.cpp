// Lookups over the referee's game record and the dora switches of the server
// table (see ser_lookup.h).
#include "match/ser_lookup.h"

#include "mahjong/tumo.h"
#include "skills/skill_links.h"

namespace {

// Clamps the stored count so that loops stay inside the team array: -1 gives 0 and no pass at all,
// TEAM_MAX + 1 gives TEAM_MAX. It reads g_ser_game unchecked, so callers test the pointer first.
int team_count()
{
    int n = g_ser_game->team_cnt;
    return n < 0 ? 0 : n > TEAM_MAX ? TEAM_MAX : n;
}

// Server table current for the lifetime of the guard.
struct ser_sys_scope {
    bool pushed;
    // The result of the push is kept because the destructor pops only after a push that succeeded;
    // an unconditional pop would unbalance the two.
    ser_sys_scope() : pushed(ru3_sys_push(&g_ser_game->sys)) {}
    ~ser_sys_scope()
    {
        if (pushed)
            ru3_sys_pop();
    }
};

bool waza_matches(const waza_rec& w, const waza_key* key)
{
    return w.member_id == key->member_id && w.team_id == key->team_id && w.uniq_id == key->uniq_id;
}

// The member and entry that own the skill, searched over every member slot
// of every team of the game record.
bool waza_locate(const waza_key* key, btl_member** member, waza_rec** entry)
{
    // Team id 0 is refused before the search, so a record whose ids are still zero can't match an
    // empty key.
    if (!g_ser_game || !key || key->team_id == 0)
        return false;
    for (int t = 0; t < team_count(); ++t) {
        mjbtlteam& team = g_ser_game->team[t];
        if (static_cast<int32_t>(team.team_id) != key->team_id)
            continue;
        // A member without the skill doesn't end the search: later slots with the same member id,
        // and later teams with the same team id, are still tried, and the first match wins.
        for (btl_member& m : team.member) {
            if (m.member_id != key->member_id)
                continue;
            for (waza_rec& w : m.waza)
                if (waza_matches(w, key)) {
                    *member = &m;
                    *entry = &w;
                    return true;
                }
            for (int x = 0; x < 2; ++x)
                if (waza_matches(m.waza_ex[x], key)) {
                    *member = &m;
                    *entry = &m.waza_ex[x];
                    return true;
                }
        }
    }
    return false;
}

}  // namespace

void ser_team_bind()
{
    if (!g_ser_game)
        return;
    // Both arrays start null, so with two teams the last two pairs reach kouka_team_set as null.
    mjbtlteam* team[TEAM_MAX] = {};
    seat_rec* seat[TEAM_MAX] = {};
    for (int t = 0; t < team_count(); ++t) {
        team[t] = &g_ser_game->team[t];
        int rec = team[t]->seat_no;
        // A team without a usable seat is still handed over, with a null seat beside it.
        if (ru3_sys_cur && rec >= 0 && rec < 4)
            seat[t] = &ru3_sys_cur->seat[rec];
    }
    kouka_team_set(team[0], team[1], team[2], team[3], seat[0], seat[1], seat[2], seat[3]);
}

void ser_team_bind_ctx()
{
    if (!g_ser_game)
        return;
    // Must come before the bind, which takes its seats from ru3_sys_cur; the previous table
    // returns when the scope ends.
    ser_sys_scope scope;
    ser_team_bind();
}

int ser_team_bind_ctx0()
{
    ser_team_bind_ctx();
    return 0;
}

void ser_sys_touch()
{
    if (!g_ser_game)
        return;
    ser_sys_scope scope;
}

seat_rec* ser_seat_get(const mjbtlteam* team)
{
    if (!g_ser_game || !team || team->seat_no < 0 || team->seat_no >= 4)
        return nullptr;
    return &g_ser_game->sys.seat[team->seat_no];
}

mjbtlteam* ser_team_other(const mjbtlteam* team)
{
    if (!g_ser_game || !team)
        return nullptr;
    // Compares ids, not addresses, so a copy of a team works as the argument too.
    for (int t = 0; t < team_count(); ++t)
        if (g_ser_game->team[t].team_id != team->team_id)
            return &g_ser_game->team[t];
    return nullptr;
}

mjbtlteam* ser_team_by_member(const member_key* key)
{
    if (!g_ser_game || !key || key->team_id == 0)
        return nullptr;
    for (int t = 0; t < team_count(); ++t) {
        mjbtlteam& team = g_ser_game->team[t];
        if (static_cast<int32_t>(team.team_id) != key->team_id)
            continue;
        // Stops before TEAM_HOLDER_SLOT, while waza_locate goes through every member slot.
        for (int m = 0; m < TEAM_HOLDER_SLOT; ++m)
            if (team.member[m].member_id == key->member_id)
                return &team;
    }
    return nullptr;
}

btl_member* ser_member_by_waza(const waza_key* key)
{
    btl_member* member = nullptr;
    waza_rec* entry = nullptr;
    return waza_locate(key, &member, &entry) ? member : nullptr;
}

waza_rec* ser_waza_find(const waza_key* key)
{
    btl_member* member = nullptr;
    waza_rec* entry = nullptr;
    return waza_locate(key, &member, &entry) ? entry : nullptr;
}

mjbtlteam* ser_team_get(int team_no)
{
    // The null test has to stay ahead of team_count, which dereferences the record.
    if (!g_ser_game || team_no < 0 || team_no >= team_count())
        return nullptr;
    return &g_ser_game->team[team_no];
}

mjbtlteam* ser_team_by_slot_id(uint32_t slot_id)
{
    if (!g_ser_game || slot_id == 0)
        return nullptr;
    for (int t = 0; t < team_count(); ++t)
        if (g_ser_game->team[t].slot_id == slot_id)
            return &g_ser_game->team[t];
    return nullptr;
}

void ser_dora_hide_on()
{
    if (g_ser_game)
        g_ser_game->sys.dora_hide = 1;
}

void ser_dora_hide_fix_on()
{
    if (g_ser_game)
        g_ser_game->sys.dora_hide_fix = 1;
}

void ser_dora_hide_off()
{
    // Clears dora_hide alone; a dora_hide_fix set earlier stays set.
    if (g_ser_game)
        g_ser_game->sys.dora_hide = 0;
}

void ser_dora_open()
{
    if (!g_ser_game)
        return;
    ser_sys_scope scope;
    // Skipped when the push failed, since the server table would then not have been made current
    // for the call.
    if (scope.pushed)
        dora_open();
}
