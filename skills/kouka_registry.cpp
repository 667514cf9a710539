// The registry of the teams and seats of the current referee action
// (kouka_team_tbl) and the finders that search it.
#include "skills/kouka.h"

#include <cstring>

// Keeps borrowed pointers to up to TEAM_MAX teams and their seats, so that effect code holding
// just a member or a key can get back to the team, the seat or the opponent. kouka_team_set fills
// the table and has to run before the finders, which return null on an empty table. Team and seat
// share an index, and the finders scan in registration order and return the first match. Nothing
// is copied or owned, so the records must outlive their registration.
kouka_team_tbl_t kouka_team_tbl = {};

void kouka_team_clear() { std::memset(&kouka_team_tbl, 0, sizeof kouka_team_tbl); }

// Null teams are skipped and the rest move up: with t1 null, t2 lands at index 1 together with s2.
// A team may be registered with a null seat.
void kouka_team_set(mjbtlteam* t0, mjbtlteam* t1, mjbtlteam* t2, mjbtlteam* t3, seat_rec* s0,
                    seat_rec* s1, seat_rec* s2, seat_rec* s3)
{
    kouka_team_clear();
    mjbtlteam* const teams[TEAM_MAX] = {t0, t1, t2, t3};
    seat_rec* const seats[TEAM_MAX] = {s0, s1, s2, s3};
    for (int i = 0; i < TEAM_MAX; ++i) {
        if (!teams[i])
            continue;
        kouka_team_tbl.team[kouka_team_tbl.kouka_reg_count] = teams[i];
        kouka_team_tbl.seat[kouka_team_tbl.kouka_reg_count] = seats[i];
        ++kouka_team_tbl.kouka_reg_count;
    }
}

// Bounds the stored count so that a damaged value cannot send the finders past the arrays.
static int reg_count()
{
    const int n = kouka_team_tbl.kouka_reg_count;
    return n < 0 ? 0 : n > TEAM_MAX ? TEAM_MAX : n;
}

mjbtlteam* kouka_team_find(member_key key)
{
    for (int i = 0; i < reg_count(); ++i) {
        mjbtlteam* t = kouka_team_tbl.team[i];
        if (!t || static_cast<int32_t>(t->team_id) != key.team_id)
            continue;
        const int n = team_member_limit(*t);
        for (int m = 0; m < n; ++m)
            if (t->member[m].member_id == key.member_id)
                return t;
        // The holder is asked separately because its slot may lie above the member count, and
        // effects can belong to it as well.
        if (team_holder(*t).member_id == key.member_id)
            return t;
    }
    return nullptr;
}

// Compares ids, not pointers, so a copy of a team record works as the argument. With more than two
// teams registered, the result is the first one with another id.
mjbtlteam* kouka_team_other(const mjbtlteam* team)
{
    if (!team)
        return nullptr;
    for (int i = 0; i < reg_count(); ++i) {
        mjbtlteam* t = kouka_team_tbl.team[i];
        if (t && t->team_id != team->team_id)
            return t;
    }
    return nullptr;
}

// Null means either that the team is not registered or that it was registered without a seat.
seat_rec* kouka_team_seat(const mjbtlteam* team)
{
    if (!team)
        return nullptr;
    for (int i = 0; i < reg_count(); ++i)
        if (kouka_team_tbl.team[i] && kouka_team_tbl.team[i]->team_id == team->team_id)
            return kouka_team_tbl.seat[i];
    return nullptr;
}

btl_member* kouka_member_find(int32_t member_id)
{
    for (int i = 0; i < reg_count(); ++i) {
        mjbtlteam* t = kouka_team_tbl.team[i];
        if (!t)
            continue;
        const int n = team_member_limit(*t);
        // The holder is left out here, unlike in kouka_team_find, so its id does not resolve to a
        // member.
        for (int m = 0; m < n; ++m)
            if (m != TEAM_HOLDER_SLOT && t->member[m].member_id == member_id)
                return &t->member[m];
    }
    return nullptr;
}

static bool member_holds_uniq(const btl_member& m, int32_t uniq_id)
{
    const int n = member_waza_limit(m);
    for (int i = 0; i < n; ++i)
        if (m.waza[i].uniq_id == uniq_id)
            return true;
    return m.waza_ex[0].uniq_id == uniq_id || m.waza_ex[1].uniq_id == uniq_id;
}

// All three parts of the key must agree. A member with the right id but without the skill does not
// end the search.
btl_member* team_member_by_waza(mjbtlteam* team, waza_key key)
{
    if (!team || static_cast<int32_t>(team->team_id) != key.team_id)
        return nullptr;
    const int n = team_member_limit(*team);
    for (int m = 0; m < n; ++m) {
        btl_member& b = team->member[m];
        if (b.member_id == key.member_id && member_holds_uniq(b, key.uniq_id))
            return &b;
    }
    return nullptr;
}

btl_member* kouka_waza_member(waza_key key)
{
    // Null table entries need no test here, as team_member_by_waza answers null for them.
    for (int i = 0; i < reg_count(); ++i)
        if (btl_member* m = team_member_by_waza(kouka_team_tbl.team[i], key))
            return m;
    return nullptr;
}

// Searches by unique id alone, the regular skills of a member before its two extra ones. The
// result points into the team record, so writes through it change the real skill.
waza_rec* kouka_waza_find(int32_t uniq_id)
{
    for (int i = 0; i < reg_count(); ++i) {
        mjbtlteam* t = kouka_team_tbl.team[i];
        if (!t)
            continue;
        const int n = team_member_limit(*t);
        for (int m = 0; m < n; ++m) {
            btl_member& b = t->member[m];
            const int wn = member_waza_limit(b);
            for (int w = 0; w < wn; ++w)
                if (b.waza[w].uniq_id == uniq_id)
                    return &b.waza[w];
            if (b.waza_ex[0].uniq_id == uniq_id)
                return &b.waza_ex[0];
            if (b.waza_ex[1].uniq_id == uniq_id)
                return &b.waza_ex[1];
        }
    }
    return nullptr;
}
