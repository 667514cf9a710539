// The computer's pick from the usable-skill list (chk_waza) and its whole
// skill use at one asked timing (vlt_waza_list_set).
//
// Every priority starts at a random place of the list, and every candidate
// that reaches the roll draws one value, also in the second pass where the
// roll itself counts as 0: one seed replays one choice.
#include "skills/waza_cpu.h"

#include "app/rand.h"
#include "mahjong/ru3_sys.h"
#include "match/chr_find.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "skills/schk.h"
#include "skills/waza_list.h"

namespace {

constexpr int PRIORITY_COUNT = 20;

enum gate : int { GATE_SKIP, GATE_INTERVAL, GATE_ROLL };

// Where a candidate with a nonzero score goes next at asked timing t.
gate gate_of(int t, int score, const mjbtlteam& team, const waza_rec& w)
{
    if (score < WAZA_CPU_URGENT && team.cpu_rest != 0) {
        switch (t) {
        case 1: return GATE_INTERVAL;
        case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 22: case 23: return GATE_ROLL;
        default:
            if (w.kind != 18)
                return GATE_SKIP;
            return t > 11 ? GATE_ROLL : GATE_INTERVAL;
        }
    }
    return t > 11 ? GATE_ROLL : GATE_INTERVAL;
}

// Timings whose failed rolls lead to a second pass that takes the first
// useful candidate.
bool second_pass(int t) { return t == 1 || t == 12 || t == 16 || t == 17; }

}  // namespace

waza_rec* chk_waza(int bonus)
{
    const int n = g_waza_list.count < 0 ? 0 : g_waza_list.count > WAZA_LIST_MAX ? WAZA_LIST_MAX : g_waza_list.count;
    mjbtlteam* team = waza_list_ctx.team;
    if (n == 0 || !team)
        return nullptr;
    const int t = waza_list_ctx.timing;
    for (int pass = 0; pass < 2; ++pass) {
        int failed = 0;
        for (int p = 0; p < PRIORITY_COUNT; ++p) {
            const int start = static_cast<int>((rand_get() & 0xFFFF) % static_cast<uint32_t>(n));
            for (int step = 1; step <= n; ++step) {
                const waza_list_ent& e = g_waza_list.ent[(start + step) % n];
                // An entry of another team's list is never this team's choice.
                if (e.priority != p || !e.waza || e.team != team)
                    continue;
                waza_rec& w = *e.waza;
                w.cpu_tgt = {};
                const int score = waza_cpu_score(w, *team, waza_list_ctx.own_seat, waza_list_ctx.other_team,
                                                 waza_list_ctx.other_seat);
                if (score == 0)
                    continue;
                const gate g = gate_of(t, score, *team, w);
                if (g == GATE_SKIP)
                    continue;
                if (g == GATE_INTERVAL && w.waza_id >= 0 && w.waza_id < TEAM_WAZA_IDS &&
                    team->waza_cpu_int[w.waza_id] != 0)
                    continue;
                const uint32_t r = rand_get() & 0xFFFF;
                const int roll = pass == 0 ? static_cast<int>(r % 100) : 0;
                if (roll < e.chance + bonus)
                    return &w;
                ++failed;
            }
        }
        if (failed == 0 || !second_pass(t))
            return nullptr;
    }
    return nullptr;
}

int vlt_waza_list_set(mjbtlteam* team, int timing)
{
    if (!team)
        return 0;
    // The computer uses skills at the two-seat table only.
    if (ru3_sys_cur && ru3_sys_cur->mode == MJ_LAYOUT_P4)
        return 0;
    mjbtlteam* other = team_other_get(team);
    seat_rec* own_seat = seat_by_team(team);
    seat_rec* other_seat = other ? seat_by_team(other) : nullptr;
    waza_list(timing, *team, own_seat, other, other_seat);
    waza_rec* w = chk_waza(0);
    if (!w)
        return 0;
    const btl_member* tgt = nullptr;
    if (w->cpu_tgt.team_id != 0)
        tgt = member_by_id(w->cpu_tgt.team_id, w->cpu_tgt.member_id);
    cc_set_waza(*w, *team, nullptr, tgt, 0);
    return 1;
}
