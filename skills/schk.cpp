// Skill state check and usability rules.
//
// The state never reports a barred cost kind (rule modes 5 and 6): such a
// skill stays in state 1 and only the rules of waza_use_chk refuse it.
#include "skills/schk.h"

#include <cstring>

#include "mahjong/agari.h"
#include "mahjong/ru3_sys.h"
#include "match/chr_find.h"
#include "match/mjgamechr.h"
#include "match/ser_lookup.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/waza_list.h"

namespace {

// Matches on uniq_id alone, first among the member's normal entries and then in the first two
// extra ones, so the third extra entry is never returned from here. On a miss, out keeps the
// caller's value.
int find_in_member(btl_member& m, waza_key key, waza_rec** out)
{
    const int n = member_waza_limit(m);
    for (int i = 0; i < n; ++i)
        if (m.waza[i].uniq_id == key.uniq_id) {
            *out = &m.waza[i];
            return 1;
        }
    for (int i = 0; i < 2; ++i)
        if (m.waza_ex[i].uniq_id == key.uniq_id) {
            *out = &m.waza_ex[i];
            return 1;
        }
    return 0;
}

// A need of 0 marks a free skill, judged by its wait; otherwise need is the NP that must be
// charged. With need 100, an np of 99 gives SCHK_COST and 100 gives SCHK_OK. The cost seal
// outranks both.
int cost_state(const waza_rec& given, const waza_rec* copy, int sealed, int need)
{
    if (sealed)
        return SCHK_BLOCKED;
    // The team's own entry decides when there is one, because the given record may be a separate
    // copy whose wait and np differ.
    if (copy) {
        if (copy->dis_turn != 0)
            return SCHK_BLOCKED;
        if (need == 0)
            return copy->wait == 0 ? SCHK_OK : SCHK_COST;
        return copy->np >= need ? SCHK_OK : SCHK_COST;
    }
    if (need == 0)
        return given.wait == 0 ? SCHK_OK : SCHK_COST;
    return given.np >= need ? SCHK_OK : SCHK_COST;
}

int rule_mode() { return ru3_sys_cur ? ru3_sys_cur->rule_mode : 0; }

// A tile of the seat lies in its river: its own entry, not removed, a plain
// or a riichi discard.
bool river_has(const seat_rec* seat)
{
    if (!seat || !ru3_sys_cur)
        return false;
    // The clamp keeps the index within 0..135 whatever the stored count says.
    const int n = ru3_sys_cur->sute_cnt < 0 ? 0 : ru3_sys_cur->sute_cnt > 136 ? 136 : ru3_sys_cur->sute_cnt;
    for (int i = 0; i < n; ++i) {
        const sute_ent& e = ru3_sys_cur->sute_log[i];
        if (e.from != seat->seat_id || (e.kind & SUTE_REMOVED))
            continue;
        // The comparison is exact: an entry whose kind carries further bits beside the normal or
        // riichi value does not count.
        if (e.kind == 0 || e.kind == SUTE_NORMAL || e.kind == SUTE_RITI)
            return true;
    }
    return false;
}

// A null seat reads as not in riichi here and as not having discarded below, so the rules can be
// asked about a missing seat.
bool riti(const seat_rec* s) { return s && s->riti; }
bool discarded(const seat_rec* s) { return s && s->turn_cnt != 0; }

// Reads the wait and np of w itself, where cost_state prefers the team's entry. An unknown cost
// type is refused.
bool cost_ok(const waza_rec& w, const btl_member& owner)
{
    switch (w.cost_type) {
    case WAZA_COST_FREE:
        return rule_mode() != RULE_NO_SKILL && !kouka_free_seal_chk(owner) && w.wait == 0;
    case WAZA_COST_NP_ALL:
        return rule_mode() != RULE_NO_HOUGU && !kouka_np_seal_chk(owner) && w.np >= 100;
    case WAZA_COST_NP_400:
        return rule_mode() != RULE_NO_HOUGU && !kouka_np_seal_chk(owner) && w.np >= 400;
    default:
        return false;
    }
}

// The rules by the skill's effect type; true when the situation refuses it.
bool type_refuses(const waza_rec& w, const mjbtlteam& team, const seat_rec* own, const seat_rec* other)
{
    const ru3_sys* t = ru3_sys_cur;
    const bool hidden = t && t->dora_hide;
    switch (w.kouka_type) {
    // Passes only while the dora is hidden and that hiding is not fixed.
    case 79: return (t && t->dora_hide_fix) || !hidden;
    case 117: return hidden;
    // One discard by either seat is enough to pass.
    case 96: return !discarded(other) && !discarded(own);
    case 74: return riti(other);
    case 94:
    case 95: return !own || own->naki_cnt == 0;
    case 124:
        if (!discarded(own))
            return true;
        // With want 2 and pairs 2 the skill is refused, with want 3 and pairs 2 it passes; a 0 in
        // either word also passes.
        return team.xchg.want != 0 && team.xchg.pairs != 0 && !(team.xchg.want > team.xchg.pairs);
    // Passes before the seat's first discard, and after it only in riichi.
    case 11: return !riti(own) && discarded(own);
    // A missing opposing seat does not refuse this type, but one that is not in riichi does.
    case 10: return (other && !riti(other)) || riti(own);
    case 89: return riti(other) || riti(own);
    case 90: return riti(own);
    case 160: return riti(other);
    case 80: return hidden;
    case 81: return team.dora_hide_mark == 0;
    default: return false;
    }
}

}  // namespace

// The owner and the team's own entry of a skill, in one search.
static btl_member* owner_and_copy(waza_key key, mjbtlteam& team, waza_rec** copy)
{
    *copy = nullptr;
    // A non-null owner always comes with a non-null copy; on a miss both are null.
    if (static_cast<int32_t>(team.team_id) != key.team_id)
        return nullptr;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        btl_member& m = team.member[i];
        if (m.member_id == key.member_id && find_in_member(m, key, copy))
            return &m;
    }
    return nullptr;
}

// The owner must also hold the entry: a member whose id matches but which has no skill with that
// uniq_id gives null.
btl_member* waza_owner_get(waza_key key, mjbtlteam& team)
{
    if (static_cast<int32_t>(team.team_id) != key.team_id)
        return nullptr;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        btl_member& m = team.member[i];
        waza_rec* w = nullptr;
        if (m.member_id == key.member_id && find_in_member(m, key, &w))
            return &m;
    }
    return nullptr;
}

// The result points into the team record, so a write through it changes the team's own entry and
// not the record the key was taken from.
waza_rec* waza_copy_get(waza_key key, mjbtlteam& team)
{
    if (static_cast<int32_t>(team.team_id) != key.team_id)
        return nullptr;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        btl_member& m = team.member[i];
        waza_rec* w = nullptr;
        if (m.member_id == key.member_id && find_in_member(m, key, &w))
            return w;
    }
    return nullptr;
}

// The order of the tests decides which state is reported when several apply. An owner with stop
// turns left in a team that may not use skills reads SCHK_BLOCKED, not SCHK_NONE.
int schk(const waza_rec& w, mjbtlteam& team)
{
    waza_rec* copy = nullptr;
    btl_member* owner = owner_and_copy(waza_key_of(w), team, &copy);
    if (!owner)
        return SCHK_NONE;
    if (owner->stop_turn_b != 0 || owner->stop_turn != 0)
        return SCHK_BLOCKED;
    if (team.no_waza != 0 || team.skip_word != 0)
        return SCHK_NONE;
    if (member_stop_chk(*owner))
        return SCHK_BLOCKED;
    // This tests the given record; cost_state repeats the test on the team's entry, so a mark on
    // either one blocks the skill.
    if (w.dis_turn != 0)
        return SCHK_BLOCKED;
    if (w.sealed != 0)
        return SCHK_COST;
    // The range test has to come first because waza_id, a signed value, indexes waza_seal
    // directly.
    if (w.waza_id >= 0 && w.waza_id < TEAM_WAZA_IDS) {
        const int32_t seal = team.waza_seal[w.waza_id];
        // A counter of 1..999 seals the skill; 0, negative values and 1000 or more do not.
        if (seal >= 1 && seal <= 999)
            return SCHK_NONE;
    }
    switch (w.cost_type) {
    case WAZA_COST_FREE: return cost_state(w, copy, kouka_free_seal_chk(*owner), 0);
    case WAZA_COST_NP_ALL: return cost_state(w, copy, kouka_np_seal_chk(*owner), 100);
    case WAZA_COST_NP_400: return cost_state(w, copy, kouka_np_seal_chk(*owner), 400);
    default: return SCHK_COST;
    }
}

// Besides answering, this fills w.disp and resets w.power, even when a later rule refuses the
// skill. Only a missing owner leaves w untouched. Either seat may be null.
int waza_use_chk(waza_rec& w, mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat)
{
    (void)other;
    btl_member* owner = waza_owner_get(waza_key_of(w), team);
    if (!owner)
        return 0;
    w.disp[0] = w.disp_a;
    w.disp[1] = w.disp_b;
    w.disp[2] = 0;
    // The last display word is the charged NP but at least the price: an all-NP skill shows 250 at
    // np 250 and 100 at np 60, a fixed-cost one shows 400 at np 320.
    w.disp[3] = w.cost_type == WAZA_COST_NP_ALL   ? (w.np > 100 ? w.np : 100)
                : w.cost_type == WAZA_COST_NP_400 ? (w.np > 400 ? w.np : 400)
                                                  : 0;
    w.power = 1;
    const int mode = rule_mode();
    if (w.cost_type == WAZA_COST_FREE && mode == RULE_NO_SKILL)
        return 0;
    if ((w.cost_type == WAZA_COST_NP_ALL || w.cost_type == WAZA_COST_NP_400) && mode == RULE_NO_HOUGU)
        return 0;
    if (w.sealed)
        return 0;
    if (team.no_waza != 0 || owner->stop_turn != 0 || owner->stop_turn_b != 0 || w.dis_turn != 0)
        return 0;
    if (type_refuses(w, team, own, other_seat))
        return 0;
    const ru3_sys* t = ru3_sys_cur;
    const bool hidden = t && t->dora_hide;
    if (hidden && (w.kind == 11 || w.kind == 13 || w.kind == 22 || w.kouka_type == 78 ||
                   w.kouka_type == 21 || w.kouka_type == 22))
        return 0;
    if (t && t->dora_cnt >= 5 && w.kouka_type == 22)
        return 0;
    // Type 24 depends on the rivers: skill 370 needs a tile in both, skills accepted by
    // waza_tgt_other_chk need one in the opposing river, and the rest need one in their own.
    if (w.kouka_type == 24) {
        if (w.waza_id == 370) {
            if (!other_seat || (!discarded(own) && !discarded(other_seat)) || !river_has(other_seat) ||
                !river_has(own))
                return 0;
        } else if (waza_tgt_other_chk(w.waza_id)) {
            if (!other_seat || !discarded(other_seat) || !river_has(other_seat))
                return 0;
        } else if (!discarded(own) || !river_has(own)) {
            return 0;
        }
        // Applies after each branch, so a skill aimed at the opposing river also waits for the own
        // seat's first discard.
        if (!discarded(own))
            return 0;
    }
    if ((w.kouka_type == 25 || w.kouka_type == 35) && hidden)
        return 0;
    if (w.kouka_type == 39 && !riti(own))
        return 0;
    // Adds the w_riti_ok condition to what type_refuses already asked of type 11, and refuses a
    // missing seat.
    if (w.kouka_type == 11 && (!own || !own->w_riti_ok || (discarded(own) && !riti(own))))
        return 0;
    if (w.kouka_type == 20 && (!own || !wall_end_chk(*own)))
        return 0;
    if (kouka_find(*owner, KT_SUIMIN))
        return 0;
    if (w.waza_id == 388 && t && t->rule_cnt >= 3)
        return 0;
    // These skills need the opposing seat in riichi; a missing seat counts as not in riichi and
    // refuses them too.
    switch (w.waza_id) {
    case 188: case 302: case 362: case 405: case 683: case 697:
        if (!riti(other_seat))
            return 0;
        break;
    default: break;
    }
    if (w.sealed)
        return 0;
    return cost_ok(w, *owner) ? 1 : 0;
}

// The seat must be in riichi or one tile from a complete hand; riichi skips the three shape tests.
// With no table state the remaining count is 0, which gives 0.
int wall_end_chk(seat_rec& seat)
{
    if (!seat.riti && !tenpaichk_kokusi(&seat) && !tenpaichk_7toitu(&seat) && !tenpaichk_normal(&seat))
        return 0;
    const int left = ru3_sys_cur ? ru3_sys_cur->tumo_max - ru3_sys_cur->tumo_cnt : 0;
    const int melds = seat.naki_cnt < 0 ? 0 : seat.naki_cnt > 4 ? 4 : seat.naki_cnt;
    // Each meld takes three tiles out of the hand, so the drawn tile's slot moves down: index 13
    // without melds, 7 with two, 1 with four.
    const bool drawn = seat.hai[13 - 3 * melds] != 0;
    // With one tile left the seat must not have drawn yet, with three it must have drawn, and with
    // two either will do.
    switch (left) {
    case 1: return drawn ? 0 : 1;
    case 2: return 1;
    case 3: return drawn ? 1 : 0;
    default: return 0;
    }
}

// Starts a fresh activation: act, kekka and log are cleared, so nothing of an earlier one remains.
// w must not be team.act.waza itself, since the clearing runs before the copy. The returned name
// points into the team record and changes with the next activation.
const char* cc_set_waza(const waza_rec& w, mjbtlteam& team, const mjbtlteam* tgt_team,
                        const btl_member* tgt_member, int32_t arg)
{
    std::memset(&team.act, 0, sizeof team.act);
    team.act.arg = arg;
    team.act.active = 1;
    team.act.waza = w;
    std::memset(&team.kekka, 0, sizeof team.kekka);
    std::memset(&team.log, 0, sizeof team.log);
    team.eff_pct[0] = team.eff_pct[1] = team.eff_pct[2] = 100;
    team.eff_pct_hand = 100;
    if (tgt_team)
        team.act.tgt_team = static_cast<int32_t>(tgt_team->team_id);
    if (tgt_member)
        team.act.tgt_member = tgt_member->member_id;
    team.act.se_no = 0;
    return team.act.waza.name;
}

// Changes only the target and sound number; the skill, arg and active mark stay. A null team or
// member sets its id to 0 and does not keep the old target.
void cc_waza_taisyo(mjbtlteam& team, const mjbtlteam* tgt_team, const btl_member* tgt_member)
{
    team.act.tgt_team = 0;
    team.act.tgt_member = 0;
    team.act.se_no = 0;
    if (tgt_team)
        team.act.tgt_team = static_cast<int32_t>(tgt_team->team_id);
    if (tgt_member)
        team.act.tgt_member = tgt_member->member_id;
}

int team_stop_chk(mjbtlteam& team)
{
    if (team.team_cnt[TEAM_CNT_STOP] != 0)
        return 1;
    // Only an odd count stops the team: 3 and 1 stop it, 2 lets it act.
    if (team.team_cnt[TEAM_CNT_STOP_COUNT] != 0 && (team.team_cnt[TEAM_CNT_STOP_COUNT] & 1))
        return 1;
    const int n = team_member_limit(team);
    if (n == 0)
        return 1;
    // A single member free of all four conditions is enough for the team to act.
    for (int i = 0; i < n; ++i) {
        const btl_member& m = team.member[i];
        const bool stopped = m.stop_turn_b != 0 || m.stop_turn != 0 ||
                             kouka_find(const_cast<btl_member&>(m), KT_KOUDOU_FUNOU) ||
                             kouka_find(const_cast<btl_member&>(m), KT_SOKUSI);
        if (!stopped)
            return 0;
    }
    return 1;
}

int member_waza_ok(btl_member& m, const waza_rec& w)
{
    if (kouka_stop_chk(m) || m.out_of_action || m.stop_turn || m.stop_turn_b)
        return 0;
    const member_key key = member_key_of(m);
    mjbtlteam* team = ser_team_by_member(&key);
    return team && schk(w, *team) == SCHK_OK ? 1 : 0;
}

// Collects the arguments of waza_use_chk from the records, so it also writes the display words of
// w. A missing actor refuses, while a missing opposing team or seat is passed on as null.
int mjc_usable(waza_rec& w)
{
    const waza_key key = waza_key_of(w);
    btl_member* owner = member_by_waza(&key);
    if (!owner)
        return 0;
    const member_key mk = member_key_of(*owner);
    mjbtlteam* team = team_by_member(&mk);
    mjgamechr* actor = team ? mjgamechr_by_team(team) : nullptr;
    if (!actor)
        return 0;
    mjbtlteam* other = team_other_get(team);
    seat_rec* other_seat = other ? seat_by_team(other) : nullptr;
    return waza_use_chk(w, *team, seat_by_team(team), other, other_seat);
}

int mjc(int timing, waza_rec& w)
{
    if (!waza_timing_chk(timing, w))
        return 0;
    const waza_key key = waza_key_of(w);
    btl_member* owner = member_by_waza(&key);
    if (!owner)
        return 0;
    const member_key mk = member_key_of(*owner);
    if (!team_by_member(&mk))
        return 0;
    if (member_stop_chk(*owner) || owner->out_of_action)
        return 0;
    // The state is checked against the record from ser_team_by_member, while mjc_usable judges the
    // situation on the one from team_by_member; both must exist.
    mjbtlteam* ser_team = ser_team_by_member(&mk);
    if (!ser_team || schk(w, *ser_team) != SCHK_OK)
        return 0;
    return mjc_usable(w) ? 1 : 2;
}
