// The presentations' state-changing steps (see table_state.h).
#include "table/table_state.h"

#include "mahjong/cpu_sute.h"
#include "mahjong/tumo.h"
#include "match/mj_main.h"
#include "match/chr_find.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "skills/waza_kouka.h"

#include <cstring>

// Changes hands, actors and team NP through the match globals, with no drawing. The four apply
// functions do not call each other; each belongs to its own moment of a hand and returns early
// when the data it needs is absent. Skill effects arrive as ready-made after-hands, which are only
// copied over the hands in play.
void hand_start_apply()
{
    mj_kyoku_reset();
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        if (mjgamechr* a = g_mjgamechr[i]) {
            a->sute_sel = -1;
            cpu_reset(a);
        }
}

void kubari_st_apply()
{
    ru3_sys* t = g_mj_client_sys;
    if (!t)
        return;
    // Clamped to 0..4 before it bounds the seat loop.
    const int n = t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num;
    for (int r = 0; r < n; ++r)
        hai_sort(t->seat[r].hai);
}

namespace {

void after_copy_in(seat_rec* seat, bool sort)
{
    if (!seat)
        return;
    std::memcpy(seat->hai, seat->hai_after, sizeof seat->hai_after);
    if (sort)
        hai_sort(seat->hai);
}

}  // namespace

void waza_kouka_apply()
{
    const waza_rec* w = waza_cur_get();
    if (!w)
        return;
    const member_key key{w->member_id, w->team_id};
    mjbtlteam* owner = team_by_member(&key);
    if (!owner)
        return;
    // A log not yet shown counts as outcome 0.
    const uint32_t outcome = owner->log.shown ? owner->log.result : 0;
    if (outcome == WAZA_LOG_UNUSABLE)
        return;
    seat_rec* own = seat_by_team(owner);
    const mjbtlteam* other_team = team_other_get(owner);
    seat_rec* other = other_team ? seat_by_team(other_team) : nullptr;
    switch (w->kind) {
    case 8:
        if (outcome != WAZA_LOG_NULLIFIED)
            after_copy_in(own, true);
        return;
    case 9:
    case 10:
        // Nullifying stops both kinds; guarding stops kind 9 only.
        if (outcome != WAZA_LOG_NULLIFIED && !(w->kind == 9 && outcome == WAZA_LOG_GUARDED))
            after_copy_in(other, true);
        return;
    case 12:
    case 13:
        // A seat in riichi keeps the copied order unsorted. own is tested first because it is read
        // before the callee's null check.
        after_copy_in(own, own && !own->riti);
        return;
    default:
        break;
    }
    if (outcome == WAZA_LOG_NULLIFIED)
        return;
    switch (w->kouka_type) {
    case 89: case 155: case 156:
        after_copy_in(own, false);
        after_copy_in(other, false);
        break;
    case 90: after_copy_in(own, false); break;
    case 65: case 71:
        if (outcome != WAZA_LOG_NO_EFFECT)
            after_copy_in(own, false);
        break;
    case 160: after_copy_in(other, false); break;
    default: break;
    }
}

int agari_np_gain(int32_t d, bool first)
{
    // A negative change is a gain: -3900 gives 13.
    if (d < 0)
        return -d / 300;
    // Integer division drops the rest: 3900 gives 3 for the first actor, 1 for the second.
    return first ? d / 1000 : d / 2000;
}

void agari_ten_apply()
{
    if (g_mj.set.layout == MJ_LAYOUT_FOUR || g_mjgamechr_cnt != 2)
        return;
    for (int i = 0; i < 2; ++i) {
        mjgamechr* a = g_mjgamechr[i];
        if (!a || !a->team || !a->seat)
            continue;
        // Old minus new, so points won come out negative.
        const int32_t d = a->seat->ten_old - a->seat->ten_new;
        if (const int gain = agari_np_gain(d, i == 0))
            team_np_add(a->team, gain);
    }
}
