// Skill timings and the usable-skill list (see waza_list.h).
#include "skills/waza_list.h"

#include <cstring>

#include "mahjong/ru3_sys.h"
#include "match/ser_lookup.h"
#include "skills/kouka.h"
#include "skills/schk.h"

// Decides which skills of a team may be used at an asked timing and gathers them in one static
// list. A builder first resets the list and its context, then walks the members and their skills
// and keeps those that pass the timing, use and schk tests. Callers read g_waza_list up to count,
// and the next build overwrites it. The remaining functions turn member bonuses, effect lines and
// team counters into percentages, flags or sums.
waza_list_t g_waza_list = {};
waza_list_ctx_t waza_list_ctx = {};
int32_t waza_list_pending = 0;
bool g_counter_question = false;

bool waza_is_counter(const waza_rec& w)
{
    if (w.kind == 17 || w.kind == 23 || w.kind == 25)
        return true;
    switch (w.kouka_type) {
    case 82:
    case 116:
    case 117:
    case 118:
    case 122: return true;
    default: return false;
    }
}

// The argument timing is the moment being asked about, while w.timing is the skill's own class,
// and one class can answer several moments: class 14 passes at 2, 3 and 19. A moment without a
// case, such as 15, admits nothing.
int waza_timing_chk(int timing, const waza_rec& w)
{
    const int c = w.timing;
    switch (timing) {
    case 1: return c == 1 || c == 2 || c == 3 || c == 4 || c == 5 || c == 17;
    case 2: return c == 1 || c == 6 || c == 7 || c == 12 || c == 13 || c == 14;
    case 3: return c == 1 || c == 8 || c == 13 || c == 14;
    // Class 6 normally belongs to timing 2; here it passes only for kind 18.
    case 12: return c == 7 || (c == 6 && w.kind == 18);
    case 13: return c == 9 || c == 15;
    case 14: return c == 10 || c == 15;
    case 16: return c == 4 || c == 17;
    case 17: return c == 5;
    case TIMING_GUARD: return g_counter_question && c == TIMING_CLASS_COUNTER && waza_is_counter(w);
    case 19: return c == 14;
    case 22: return c == 16;
    case 23: return c == 19;
    case 24: return c == 18;
    default: return 0;
    }
}

namespace {

// Only the count is reset, so old entries stay in ent and readers must stop at count. The context
// keeps pointers, so the teams and seats must outlive its use.
void list_start(int timing, mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat)
{
    waza_list_ctx = {timing, &team, own, other, other_seat};
    waza_list_pending = 0;
    g_waza_list.count = 0;
}

void list_add(waza_rec& w, btl_member& m, mjbtlteam& team, seat_rec* own, mjbtlteam* other,
              seat_rec* other_seat)
{
    if (g_waza_list.count >= WAZA_LIST_MAX)
        return;
    // Own riichi replaces the base chance, the opponent's riichi adds to it. With use_pct 30, 50,
    // 20 the result is 30 for neither, 50 for own only, 50 (30 + 20) for the other only and 70 for
    // both.
    int chance = own && own->riti ? w.use_pct[1] : w.use_pct[0];
    if (other_seat && other_seat->riti)
        chance += w.use_pct[2];
    // The subtraction turns the order round: prio_src 3 gives priority 7, so a larger source value
    // yields a smaller priority.
    g_waza_list.ent[g_waza_list.count++] = {1, 10 - w.prio_src, chance, &w, &m, &team, own, other, other_seat};
}

// One condition is enough to keep all of the member's skills out of waza_list, the sole caller.
bool member_blocked(btl_member& m)
{
    return m.out_of_action != 0 || m.stop_turn != 0 || m.stop_turn_b != 0 || kouka_stop_chk(m);
}

}  // namespace

int waza_list(int timing, mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat)
{
    list_start(timing, team, own, other, other_seat);
    const bool guard_timing = timing == 13 || timing == 14 || timing == 15 || timing == 18 ||
                              timing == 22 || timing == 23;
    // list_start has already run, so this return leaves an empty list and not the one from the
    // previous build.
    if (guard_timing && team.act.active)
        return 0;
    const int n = team_member_limit(team);
    if (n == 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        btl_member& m = team.member[i];
        if (member_blocked(m))
            continue;
        const member_key key = member_key_of(m);
        // The member's key leads to the referee's copy of the team. Without one, the test below
        // skips every skill of this member.
        mjbtlteam* ser_team = ser_team_by_member(&key);
        const int wn = member_waza_limit(m);
        for (int k = 0; k < wn; ++k) {
            waza_rec& w = m.waza[k];
            if (!ser_team || schk(w, *ser_team) != SCHK_OK)
                continue;
            if (!waza_timing_chk(timing, w))
                continue;
            if (!waza_use_chk(w, team, own, other, other_seat))
                continue;
            // schk reads and writes nothing else: the referee's own copy
            // has answered already.
            if (ser_team != &team && schk(w, team) != SCHK_OK)
                continue;
            list_add(w, m, team, own, other, other_seat);
        }
    }
    return g_waza_list.count;
}

// Tests schk only against the team passed in, with no lookup of the referee's copy and no early
// return for guard timings. schk comes last, so it runs only for skills that already passed timing
// and use.
int waza_list_cpu(int timing, mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat)
{
    list_start(timing, team, own, other, other_seat);
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        btl_member& m = team.member[i];
        const int wn = member_waza_limit(m);
        for (int k = 0; k < wn; ++k) {
            waza_rec& w = m.waza[k];
            if (waza_timing_chk(timing, w) && waza_use_chk(w, team, own, other, other_seat) &&
                schk(w, team) == SCHK_OK)
                list_add(w, m, team, own, other, other_seat);
        }
    }
    return g_waza_list.count;
}

// The counter check: the skills the team could answer the pending skill
// with, left in the list for the referee's counter question (none in play,
// see TIMING_CLASS_COUNTER).
int grd_chk_waza(mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat)
{
    // Cleared here as well because the return for an active skill skips waza_list, and the count
    // of an earlier build would otherwise remain.
    g_waza_list.count = 0;
    waza_list_pending = 0;
    if (team.act.active)
        return 0;
    return waza_list(TIMING_GUARD, team, own, other, other_seat);
}

// Returns the first usable skill of kind 16 in member order, then slot order, or null. It leaves
// the list alone and asks neither timing nor schk; the pointer leads into the team's own record.
waza_rec* waza_auto_find(mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat)
{
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        btl_member& m = team.member[i];
        const int wn = member_waza_limit(m);
        for (int k = 0; k < wn; ++k)
            if (m.waza[k].kind == 16 && waza_use_chk(m.waza[k], team, own, other, other_seat))
                return &m.waza[k];
    }
    return nullptr;
}

static bool member_has_line(const btl_member& m, int code)
{
    const int wn = member_waza_limit(m);
    for (int k = 0; k < wn; ++k)
        if (waza_sub_has(m.waza[k], code))
            return true;
    return false;
}

// Both also answer the team's reading slots, which the effect engine sets
// (counter 29 for winning tiles, counter 28 for seeing through); without
// them those skills would report success and change nothing.
int team_sub189_pct(const mjbtlteam& team)
{
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        const btl_member& m = team.member[i];
        // One member with the line or the bonus settles it, so further members do not raise the
        // value above 100.
        if (member_has_line(m, KT_KIKEN_HAI_TRAIT) || m.bonus[31] != 0)
            return 100;
    }
    return team.team_cnt[TEAM_CNT_PCT_B] != 0 ? 100 : 0;
}

int team_sub190_pct(const mjbtlteam& team)
{
    // The cast only provides non-const references for team_holder and kouka_find; nothing is
    // assigned through them here.
    mjbtlteam& t = const_cast<mjbtlteam&>(team);
    if (kouka_find(team_holder(t), KT_TOUSHI))
        return 100;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        btl_member& m = t.member[i];
        if (m.bonus[30] != 0 || member_has_line(m, KT_TEHAI_MIERU) || kouka_find(m, KT_TOUSHI))
            return 100;
    }
    return team.team_cnt[TEAM_CNT_PCT_A] != 0 ? 100 : 0;
}

// Integer halving from 100: one time gives 50, two 25, three 12. Zero or fewer times leaves 100,
// and the loop ends once the value reaches 0.
static int halve(int times)
{
    int v = 100;
    for (int i = 0; i < times && v > 0; ++i)
        v /= 2;
    return v;
}

// Averages the halved rates of low and high. Mode 1 starts halving at 2: low 2, high 3 gives (50 +
// 25) / 2 = 37. Mode 2 starts at 4: low 3, high 5 gives (100 + 25) / 2 = 62. A negative count
// gives 0 in every mode, and an unknown mode gives 100.
int half_rate_get(int mode, int low, int high)
{
    if (low < 0 || high < 0)
        return 0;
    if (mode == 1) {
        if (high <= 1)
            return 100;
        const int a = low > 1 ? halve(low - 1) : 100;
        return (a + halve(high - 1)) / 2;
    }
    if (mode == 2) {
        if (high < 4)
            return 100;
        const int a = low > 3 ? halve(low - 3) : 100;
        return (a + halve(high - 3)) / 2;
    }
    return 100;
}

// The index is not checked, so callers must pass one that exists in bonus. A null team counts as
// having no bonus.
static int any_bonus(const mjbtlteam* team, int index)
{
    if (!team)
        return 0;
    const int n = team_member_limit(*team);
    for (int i = 0; i < n; ++i)
        if (team->member[i].bonus[index] != 0)
            return 1;
    return 0;
}

// Several members holding the bonus still give 1, so it does not stack.
int team_money_x2_chk(const mjbtlteam* winner) { return any_bonus(winner, 32); }
int team_exp_x2_chk(const mjbtlteam* winner) { return any_bonus(winner, 33); }

// Unlike the two flags above, this adds up over the members.
int32_t team_sub198_sum(const mjbtlteam* winner)
{
    if (!winner)
        return 0;
    int32_t sum = 0;
    const int n = team_member_limit(*winner);
    for (int i = 0; i < n; ++i)
        sum += waza_sub_sum(winner->member[i], KT_KIZUNA_UP);
    return sum;
}
