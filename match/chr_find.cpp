// Finders over the table actors (see chr_find.h).
#include "match/chr_find.h"

#include "app/rand.h"
#include "match/mj_main.h"
#include "skills/skill_links.h"

namespace {

// Answers lookups by scanning the actor table in order and taking the first match, or from a
// random start in one case. Teams are compared by id and not by address, so a caller may pass
// another copy of a team record. The member lookups build on each other: member_find tries each
// actor's team through member_by_id, which relies on team_by_member and member_no_get. The skill
// references of the client table are turned into a key and resolved by member_by_waza. Nothing is
// cached, so a result reflects the actor table at the time of the call.
int actor_count()
{
    return g_mjgamechr_cnt < 0 ? 0 : g_mjgamechr_cnt > MJGAMECHR_MAX ? MJGAMECHR_MAX : g_mjgamechr_cnt;
}

mjbtlteam* team_of(int a) { return g_mjgamechr[a] ? g_mjgamechr[a]->team : nullptr; }

// The clamp stops at the holder's slot, so a loop over the ordinary members can't run into the
// holder.
int member_slots(const mjbtlteam* t)
{
    return t->member_count < 0 ? 0 : t->member_count > TEAM_HOLDER_SLOT ? TEAM_HOLDER_SLOT : t->member_count;
}

// Must cover the same entries as waza_in: waza_by_ref finds the member with this test and then
// expects waza_in to find the skill in it.
bool has_uniq(const btl_member& m, int32_t uniq)
{
    for (const waza_rec& w : m.waza)
        if (w.uniq_id == uniq)
            return true;
    return m.waza_ex[0].uniq_id == uniq || m.waza_ex[1].uniq_id == uniq;
}

waza_rec* waza_in(btl_member* m, int32_t uniq)
{
    for (waza_rec& w : m->waza)
        if (w.uniq_id == uniq)
            return &w;
    for (int x = 0; x < 2; ++x)
        if (m->waza_ex[x].uniq_id == uniq)
            return &m->waza_ex[x];
    return nullptr;
}

// The skill named by a reference of the client table (flag, team id, member
// id, unique id).
waza_rec* waza_by_ref(const int32_t ref[4])
{
    if (!ref[0])
        return nullptr;
    // The reference stores the team before the member, while the key takes the member first, hence
    // ref[2] ahead of ref[1].
    waza_key key{1, ref[2], ref[1], ref[3]};
    btl_member* m = member_by_waza(&key);
    return m ? waza_in(m, key.uniq_id) : nullptr;
}

}  // namespace

// Compares addresses, so a copy of a seat record finds nothing.
mjgamechr* mjgamechr_by_seat(const seat_rec* seat)
{
    if (!seat)
        return nullptr;
    for (int a = 0; a < actor_count(); ++a)
        if (g_mjgamechr[a] && g_mjgamechr[a]->seat == seat)
            return g_mjgamechr[a];
    return nullptr;
}

mjgamechr* mjgamechr_by_team(const mjbtlteam* team)
{
    if (!team)
        return nullptr;
    for (int a = 0; a < actor_count(); ++a)
        if (team_of(a) && team_of(a)->team_id == team->team_id)
            return g_mjgamechr[a];
    return nullptr;
}

seat_rec* seat_by_team(const mjbtlteam* team)
{
    mjgamechr* chr = mjgamechr_by_team(team);
    return chr ? chr->seat : nullptr;
}

// The holder is tested apart from the loop because member_slots leaves its slot out. A team with
// the right id but without the member doesn't end the search.
mjbtlteam* team_by_member(const member_key* key)
{
    if (!key)
        return nullptr;
    for (int a = 0; a < actor_count(); ++a) {
        mjbtlteam* t = team_of(a);
        if (!t || static_cast<int32_t>(t->team_id) != key->team_id)
            continue;
        for (int m = 0; m < member_slots(t); ++m)
            if (t->member[m].member_id == key->member_id)
                return t;
        if (t->member[TEAM_HOLDER_SLOT].member_id == key->member_id)
            return t;
    }
    return nullptr;
}

mjgamechr* mjgamechr_by_member(const member_key* key)
{
    if (!key)
        return nullptr;
    for (int a = 0; a < actor_count(); ++a) {
        mjbtlteam* t = team_of(a);
        if (!t || static_cast<int32_t>(t->team_id) != key->team_id)
            continue;
        for (int m = 0; m < member_slots(t); ++m)
            if (t->member[m].member_id == key->member_id)
                return g_mjgamechr[a];
    }
    return nullptr;
}

// Walks the whole member array, so the holder and slots past member_count are searched too, unlike
// in mjgamechr_by_member. Team id 0 is refused at once.
btl_member* member_by_waza(const waza_key* key)
{
    if (!key || key->team_id == 0)
        return nullptr;
    for (int a = 0; a < actor_count(); ++a) {
        mjbtlteam* t = team_of(a);
        if (!t || static_cast<int32_t>(t->team_id) != key->team_id)
            continue;
        for (btl_member& m : t->member)
            if (m.member_id == key->member_id && has_uniq(m, key->uniq_id))
                return &m;
    }
    return nullptr;
}

waza_rec* waza_cur_get()
{
    return g_mj_client_sys ? waza_by_ref(g_mj_client_sys->waza_ev.a) : nullptr;
}

waza_rec* waza_done_get()
{
    return g_mj_client_sys ? waza_by_ref(g_mj_client_sys->waza_ev.c) : nullptr;
}

mjbtlteam* kaihi_team_get()
{
    if (!g_mj_client_sys || !g_mj_client_sys->waza_ev.d[0])
        return nullptr;
    for (int a = 0; a < actor_count(); ++a)
        if (team_of(a) && static_cast<int32_t>(team_of(a)->team_id) == g_mj_client_sys->waza_ev.d[1])
            return team_of(a);
    return nullptr;
}

mjgamechr* mjgamechr_other_get(const mjbtlteam* team)
{
    // With three or more actors there is no single other team, so the answer is null even if one
    // would match.
    if (!team || actor_count() > 2)
        return nullptr;
    for (int a = 0; a < actor_count(); ++a)
        if (team_of(a) && team_of(a)->team_id != team->team_id)
            return g_mjgamechr[a];
    return nullptr;
}

mjbtlteam* team_other_get(const mjbtlteam* team)
{
    mjgamechr* chr = mjgamechr_other_get(team);
    return chr ? chr->team : nullptr;
}

mjgamechr* mjgamechr_rand_other(const mjbtlteam* team)
{
    const int n = actor_count();
    if (!team || n == 0)
        return nullptr;
    // The empty table was refused above, which keeps this modulo from dividing by zero. With four
    // actors a draw of 5 starts at 6 % 4 = 2; if actor 2 is of the caller's own team, actor 3 is
    // tried next, then 0 and 1.
    const int start = static_cast<int>(((rand_get() & 0xFFFF) + 1) % static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        int a = (start + i) % n;
        if (team_of(a) && team_of(a)->team_id != team->team_id)
            return g_mjgamechr[a];
    }
    return nullptr;
}

int member_no_get(const member_key* key)
{
    if (!key)
        return 0;
    mjbtlteam* t = team_by_member(key);
    if (!t)
        return -1;
    for (int m = 0; m < member_slots(t); ++m)
        if (t->member[m].member_id == key->member_id)
            return m;
    // team_by_member has already shown that the member is in this team, so one missing from the
    // ordinary slots must be the holder.
    return TEAM_HOLDER_SLOT;
}

btl_member* member_by_id(int32_t team_id, int32_t member_id)
{
    member_key key{member_id, team_id};
    mjbtlteam* t = team_by_member(&key);
    if (!t)
        return nullptr;
    // Both calls resolve the key through team_by_member, so the slot number belongs to the team
    // found above.
    int m = member_no_get(&key);
    return m >= 0 ? &t->member[m] : nullptr;
}

btl_member* member_find(int32_t member_id)
{
    for (int a = 0; a < actor_count(); ++a) {
        mjbtlteam* t = team_of(a);
        if (!t)
            continue;
        member_key key{member_id, static_cast<int32_t>(t->team_id)};
        if (btl_member* m = member_by_id(key.team_id, member_id))
            return m;
    }
    return nullptr;
}

// Actors without a team are skipped and the rest move up: teams on actors 0 and 2 are registered
// as first and second. Unfilled places are passed as null.
void chr_team_bind()
{
    mjbtlteam* team[TEAM_MAX] = {};
    seat_rec* seat[TEAM_MAX] = {};
    int n = 0;
    for (int a = 0; a < actor_count() && n < TEAM_MAX; ++a) {
        if (!team_of(a))
            continue;
        team[n] = team_of(a);
        seat[n] = g_mjgamechr[a]->seat;
        ++n;
    }
    kouka_team_set(team[0], team[1], team[2], team[3], seat[0], seat[1], seat[2], seat[3]);
}
