// Outcomes of a pending skill that does not take effect, the guard outcomes,
// the percentage test on pool B, the team effect slots, the team gauge, the
// hand-lock watch and the parameter fill before a skill is used.
#include <algorithm>
#include <cstring>

#include "flow/rand_deck_b.h"
#include "mahjong/tumo.h"
#include "match/ser_lookup.h"
#include "match/skill_charge.h"
#include "platform/log.h"
#include "skills/kouka.h"
#include "skills/team_turn.h"
#include "skills/waza_kouka.h"

namespace {

// Settles the referee's pending skill when it cannot be used, is nullified or acts as a guard, and
// maintains team state that skills work on. Each outcome function resolves the request to skill,
// owner and team and returns 0 if a step fails; the miss and off outcomes then log and clear the
// request, while the guards mark the other team's seat. The rest handles effect slots, the gauge
// and a saved count of hand-locked members, where kouka_watch_save has to run before
// kouka_watch_chk.
struct pending {
    waza_rec* waza = nullptr;
    btl_member* owner = nullptr;
    mjbtlteam* team = nullptr;
};

// The pending skill of the referee with its owner and the owner's team copy.
bool pending_find(pending& p)
{
    // This test also covers request_clear, which uses g_ser_game without checking it and is called
    // only after a successful find.
    if (!g_ser_game)
        return false;
    // The request embeds a skill record of its own; its key is used to look up the record, owner
    // and team that the callers work on.
    const waza_key key = waza_key_of(g_ser_game->req.waza);
    p.waza = ser_waza_find(&key);
    if (!p.waza)
        return false;
    ser_team_bind();
    p.owner = ser_member_by_waza(&key);
    if (!p.owner)
        return false;
    const member_key mk = member_key_of(*p.owner);
    p.team = ser_team_by_member(&mk);
    return p.team != nullptr;
}

void log_set(mjbtlteam& team, uint32_t result, const char* a, const char* mid, const char* b,
             const char* tail)
{
    // Zeroing first matters because sj_cat appends: the four pieces must start from an empty text.
    // A piece that does not fit is cut between characters.
    std::memset(&team.log, 0, sizeof team.log);
    team.log.shown = 1;
    team.log.result = result;
    sj_cat(team.log.text, sizeof team.log.text, a);
    sj_cat(team.log.text, sizeof team.log.text, mid);
    sj_cat(team.log.text, sizeof team.log.text, b);
    sj_cat(team.log.text, sizeof team.log.text, tail);
}

// The request exists twice, with the referee and in the team's act, and both go together so that
// neither still shows a pending skill.
void request_clear(mjbtlteam& team)
{
    std::memset(&g_ser_game->req, 0, sizeof g_ser_game->req);
    std::memset(&team.act, 0, sizeof team.act);
}

seat_rec* other_seat_of(const mjbtlteam& team)
{
    mjbtlteam* other = ser_team_other(&team);
    return other ? ser_seat_get(other) : nullptr;
}

}  // namespace

// Returns 1 after logging the skill as unusable and dropping the request. It also sets
// kekka.nullify, which waza_kouka_off leaves alone.
int waza_kouka_miss()
{
    pending p;
    if (!pending_find(p))
        return 0;
    p.team->counter_mark = 0;
    DebugPrintf("waza_kouka_miss %s %s", p.owner->name, p.waza->name);
    log_set(*p.team, WAZA_LOG_UNUSABLE, p.owner->name, "は", p.waza->name, "を使用できない！！");
    request_clear(*p.team);
    p.team->kekka.nullify = 1;
    return 1;
}

int waza_kouka_off()
{
    pending p;
    if (!pending_find(p))
        return 0;
    p.team->counter_mark = 0;
    DebugPrintf("waza_kouka_off %s %s", p.owner->name, p.waza->name);
    log_set(*p.team, WAZA_LOG_NULLIFIED, p.owner->name, "の", p.waza->name, "は無効化された！！");
    // Kinds 17 and 18 leave an extra mark on the team, which outlasts the cleared request.
    if (p.waza->kind == 17 || p.waza->kind == 18)
        p.team->nullify_draw = 1;
    // Kind 29 would also take down a mark of the table screen; no effect type
    // maps to that kind, and the table keeps no such mark.
    request_clear(*p.team);
    return 1;
}

// Returns 1 once a pending skill is found, even when there is no opposing seat to mark. Like the
// two guards below, it neither logs nor clears the request, so the skill stays pending.
int ron_grd_on()
{
    pending p;
    if (!pending_find(p))
        return 0;
    if (seat_rec* s = other_seat_of(*p.team))
        s->ron_grd = 10;
    return 1;
}

int naki_grd_on()
{
    pending p;
    if (!pending_find(p))
        return 0;
    if (seat_rec* s = other_seat_of(*p.team))
        s->naki_skip = 1;
    return 1;
}

int tumo_grd_on()
{
    pending p;
    if (!pending_find(p))
        return 0;
    if (seat_rec* s = other_seat_of(*p.team))
        s->tumo_ban = 1;
    return 1;
}

// The comparison is strict: a draw of 30 fails at 30 percent and passes at 31.
int waza_rate_chk(int pct) { return rand_deck_b_get() < pct ? 1 : 0; }

// The team's act and the referee's request hold copies of the skill record, so a changed dis_turn
// has to be carried over to them. The uniq_id test keeps a copy of some other skill untouched; a
// null team still lets the request be updated.
void waza_seal_sync(mjbtlteam* team, const waza_rec* w)
{
    if (!w)
        return;
    if (team && team->act.waza.uniq_id == w->uniq_id)
        team->act.waza.dis_turn = w->dis_turn;
    if (g_ser_game && g_ser_game->req.waza.uniq_id == w->uniq_id)
        g_ser_game->req.waza.dis_turn = w->dis_turn;
}

// Gives the index into team_cnt for an effect type, or -1 for a type that keeps no slot, which
// kouka_slot_set then ignores.
int kouka_slot_of(int kouka_type)
{
    switch (kouka_type) {
    case 115: return 27;
    case 37: return 28;
    case 38: return 29;
    case 107: return 30;
    case 108: return 31;
    case 28: return 32;
    case 109: return 33;
    case 110: return 34;
    case 111: return 35;
    case 112: return 37;
    case 91: return 38;
    case 70: return 39;
    case 75: return 40;
    default: return -1;
    }
}

void kouka_slot_set(mjbtlteam* team, const waza_rec* w, int value)
{
    if (!team || !w)
        return;
    const int slot = kouka_slot_of(w->kouka_type);
    if (slot < 0)
        return;
    int32_t& s = team->team_cnt[slot];
    // The stored number decides who wins. From 200 up, the new value replaces it, so 200 becomes
    // 5; from 100 to 199 it stays, so 150 is kept. Below 100 the larger one remains, with a
    // negative stored value counted as 0: 3 and 5 give 5, 5 and 3 give 5.
    if (s >= 200)
        s = value;
    else if (s >= 100)
        return;
    else
        s = value > (s < 0 ? 0 : s) ? value : (s < 0 ? 0 : s);
}

int kouka_slot_break(mjbtlteam* team)
{
    if (!team)
        return 0;
    static const int slots[8] = {30, 31, 32, 33, 34, 35, 37, 36};
    int n = 0;
    for (int slot : slots) {
        int32_t& s = team->team_cnt[slot];
        // Values from 100 to 199 survive the break, matching their protection in kouka_slot_set.
        // The result counts only slots that were really cleared.
        if ((s != 0 && s < 100) || s >= 200) {
            s = 0;
            ++n;
        }
    }
    return n;
}

void team_gauge_add(mjbtlteam* team, int n)
{
    if (!team)
        return;
    // The sum is formed in 64 bits so that it cannot overflow before the clamp to 0..99: 95 + 10
    // ends at 99, 5 - 8 at 0.
    long long g = static_cast<long long>(team->gauge) + n;
    team->gauge = static_cast<int32_t>(g < 0 ? 0 : g > 99 ? 99 : g);
}

void team_gauge_charge(mjbtlteam* team)
{
    if (!team)
        return;
    // The server's table is preferred, then the current one; with neither, the dora part adds
    // nothing.
    const ru3_sys* sys = g_ser_game ? &g_ser_game->sys : ru3_sys_cur;
    const int shown = sys ? std::clamp<int>(sys->dora_cnt, 0, 5) : 0;
    long long sum = 0;
    const int n = team_member_limit(*team);
    for (int i = 0; i < n; ++i) {
        const btl_member& m = team->member[i];
        sum += m.bonus[BONUS_GAUGE_CHARGE];
        // Each member with this bonus adds 10 per shown dora. With gauge 40, one member charging 5
        // and two dora shown, the gauge becomes 40 + 5 + 20 = 65.
        if (m.bonus[BONUS_GAUGE_DORA])
            sum += 10LL * shown;
    }
    const long long g = static_cast<long long>(team->gauge) + sum;
    team->gauge = static_cast<int32_t>(g < 0 ? 0 : g > 99 ? 99 : g);
}

int team_np_add(mjbtlteam* team, int amount)
{
    if (!team)
        return 0;
    const int n = team_member_limit(*team);
    bool share = false;
    for (int i = 0; i < n; ++i)
        share |= team->member[i].bonus[BONUS_NP_SHARE] != 0;
    // A single member with the share bonus is enough for the whole team to receive the amount. The
    // return value is the number of members served, not the points.
    if (!share)
        return 0;
    const seat_rec* seat = ser_seat_get(team);
    for (int i = 0; i < n; ++i)
        np_add(seat, team->member[i], amount);
    return n;
}

namespace {

int lock_count(mjbtlteam& team)
{
    int n = 0;
    const int members = team_member_limit(team);
    for (int i = 0; i < members; ++i)
        if (kouka_find(team.member[i], KT_KURAYAMI))
            ++n;
    return n;
}

}  // namespace

void kouka_watch_save(mjbtlteam* team) { g_waza_eng.kouka_watch = team ? lock_count(*team) : 0; }

// Compares with the count kept by kouka_watch_save. A difference in either direction calls
// kurayami_set: saved 1 and now 0, for example. The saved count itself is not updated here.
void kouka_watch_chk(mjbtlteam* team, seat_rec* seat)
{
    if (!team)
        return;
    const int n = lock_count(*team);
    if (n != g_waza_eng.kouka_watch)
        kurayami_set(team, seat);
}

void waza_count_set(seat_rec* own, mjbtlteam* team, waza_rec* w)
{
    if (!w)
        return;
    if (w->waza_id != 370) {
        static const int codes[4] = {89, 90, 91, 92};
        for (int code : codes)
            if (waza_sub_has(*w, code)) {
                // The first code found, in the order 89 to 92, fills the parameters and ends the
                // search, so the others are not applied.
                waza_sub_param_set(*w, code);
                return;
            }
        return;
    }
    // A missing seat or table counts as zero discards.
    auto discards = [](const seat_rec* s) { return s && ru3_sys_cur ? sute_count(s) : 0; };
    int n = discards(own);
    if (team)
        if (mjbtlteam* other = ser_team_other(team))
            n += discards(ser_seat_get(other));
    // For skill 370 the parameter becomes the discards of both sides: 7 own and 6 opposing give
    // 13. Without a team only the own seat counts.
    w->lv_param[5] = n;
}
