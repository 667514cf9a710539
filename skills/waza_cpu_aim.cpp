// The computer's aim of its chosen skill (cc_waza_set): the tile kind it
// names, the hand tiles it gives, the river tiles it takes or collects, the
// opponent's tile it targets, or the rule it sets; some effect types answer
// their own go/no-go test instead.
//
// The choices go into the team's skill parameter words and its exchange
// record, where the effect engine reads them as it reads the human's
// choices. Nothing here adds kinds to the stacking list of the next deal.
#include <cstring>

#include "app/rand.h"
#include "flow/rand_deck_b.h"
#include "mahjong/cpu_chg.h"
#include "mahjong/hai.h"
#include "mahjong/mati_ten.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/shape.h"
#include "mahjong/tumo.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "skills/waza_cpu.h"
#include "skills/waza_kouka.h"
#include "skills/waza_list.h"

namespace {

// ---------------------------------------------------------------------------
// The exchange record: own tiles given, tiles taken, their pair count.

constexpr int XCHG_CAP = static_cast<int>(sizeof(mjbtlteam::xchg_own));

void xchg_clear(mjbtlteam& team)
{
    team.xchg_pairs = 0;
    std::memset(team.xchg_own, 0, sizeof team.xchg_own);
    std::memset(team.xchg_take, 0, sizeof team.xchg_take);
}

// Appends one pair (either tile may be 0); false when the record is full.
bool xchg_add(mjbtlteam& team, hai_code take, hai_code give)
{
    if (team.xchg_pairs < 0 || team.xchg_pairs >= XCHG_CAP)
        return false;
    team.xchg_take[team.xchg_pairs] = take;
    team.xchg_own[team.xchg_pairs] = give;
    ++team.xchg_pairs;
    return true;
}

int param_of(const waza_rec& w) { return w.lv_param[5]; }

int rnd(uint32_t m) { return static_cast<int>((rand_get() & 0xFFFF) % m); }

bool has_slot(const mjgamechr* chr, const seat_rec* own)
{
    return chr && own && chr->sute_sel >= 0 && chr->sute_sel < 14 && own->hai[chr->sute_sel] != 0;
}

// The seat's tiles lying in its river (plain or riichi discards, not
// removed), in log order.
int river_tiles(const seat_rec* seat, hai_code out[136])
{
    const ru3_sys* t = ru3_sys_cur;
    if (!seat || !t)
        return 0;
    const int cnt = t->sute_cnt < 0 ? 0 : t->sute_cnt > 136 ? 136 : t->sute_cnt;
    int n = 0;
    for (int i = 0; i < cnt; ++i) {
        const sute_ent& e = t->sute_log[i];
        if (e.from != seat->seat_id || (e.kind & SUTE_REMOVED) || e.hai == 0)
            continue;
        if (e.kind == 0 || e.kind == SUTE_NORMAL || e.kind == SUTE_RITI)
            out[n++] = e.hai;
    }
    return n;
}

// ---------------------------------------------------------------------------
// 388: the rule changer sets the rule when it aims (the human's choice of the
// rule is also made before the skill runs), so a later refusal leaves the
// rule changed.

int aim_rule()
{
    ru3_sys* t = ru3_sys_cur;
    if (!t || t->rule_cnt >= 3)
        return 0;
    static const int32_t modes[5] = {RULE_NO_RITI, RULE_NO_SKILL, RULE_NO_HOUGU, RULE_NO_YAKUMAN,
                                     RULE_YAKUMAN_ONLY};
    const int32_t mode = modes[rnd(5)];
    ++t->rule_cnt;
    t->rule_mode = mode;
    return 1;
}

// ---------------------------------------------------------------------------
// 42 and 158: name a tile kind.

int step_kinds(int from, const uint8_t marks[HAI_TABLE], int named)
{
    int k = from % 35;
    for (int i = 0; i < 35; ++i) {
        if (k == 0)
            k = 1;
        if (marks[k])
            named = k;
        k = (k + 1) % 35;
    }
    return named;
}

int aim_name_kind(mjbtlteam& team, seat_rec* own, seat_rec* other, mjgamechr* chr)
{
    int named = rnd(35);
    if (named == 0)
        named = 1;
    if (rnd(100) < 50 && other) {
        const hai_code c = other->hai[rnd(14)];
        if (c)
            named = hai_kind_of(c);
    }
    if (own && own->riti && chr) {
        atarihai_own(chr);
        uint8_t marks[HAI_TABLE] = {};
        uint8_t special[HAI_TABLE] = {};
        for (int k = 1; k < HAI_TABLE; ++k)
            marks[k] = chr->cpu.ata_own[k] != 0;
        if (other)
            for (int i = 0; i < 14; ++i) {
                const int k = hai_kind_of(other->hai[i]);
                if (other->hai[i] && k < HAI_TABLE && marks[k])
                    special[k] = 1;
            }
        named = step_kinds(rnd(35), marks, named);
        const int v = rnd(100);
        if (15 * team.cpu_level < v)
            named = step_kinds(v, special, named);
    }
    team.named_kind = named;
    return 1;
}

// ---------------------------------------------------------------------------
// Kind 8: hand tiles to give up for unseen wall tiles.

int aim_hand_exchange(waza_rec& w, mjbtlteam& team, seat_rec* own)
{
    const int count = param_of(w);
    team.xchg_count = count;
    team.xchg_done = 0;
    xchg_clear(team);
    if (!own || count <= 0)
        return 0;
    cpu_chg_sel(own, count);
    for (int slot = 0; slot < 14 && team.xchg_pairs < count; ++slot)
        if (cpu_chg_flag[slot] && own->hai[slot])
            xchg_add(team, 0, own->hai[slot]);
    return team.xchg_pairs > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Kind 12: hand tiles for tiles of the own river.

int aim_river_exchange(waza_rec& w, mjbtlteam& team, seat_rec* own, mjgamechr* chr)
{
    waza_count_set(own, &team, &w);
    const int count = param_of(w);
    team.xchg_count = count;
    team.xchg_done = 0;
    xchg_clear(team);
    if (!own)
        return 0;
    uint8_t want[CPU_CHG_LIST_MAX] = {};
    uint8_t give[CPU_CHG_LIST_MAX] = {};
    const int pairs = chr && count > 0 ? cpu_chg_pick(chr, count, want, give) : 0;
    for (int i = 0; i < pairs && i < CPU_CHG_LIST_MAX; ++i)
        if (want[i] && give[i])
            xchg_add(team, want[i], give[i]);
    if (team.xchg_pairs > 0)
        return 1;
    hai_code river[136];
    const int rn = river_tiles(own, river);
    if (rn == 0)
        return 0;
    const hai_code last = river[rn - 1];
    const hai_code drawn = own->hai[tumo_slot(own)];
    if (team.drawn_chosen && drawn) {
        xchg_add(team, last, drawn);
        return 1;
    }
    if (!own->riti && has_slot(chr, own)) {
        xchg_add(team, last, own->hai[chr->sute_sel]);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// 124: collect tiles of the own river. The collected tiles are the exchange
// record's taken tiles; collect_cnt counts them and collect_want is the
// number to collect.

struct collector {
    mjbtlteam& team;
    hai_code cand[136];
    bool taken[136];
    int n = 0;
    int kind_cnt[HAI_TABLE] = {};
    int suit_cnt[4] = {};
    int added = 0;

    explicit collector(mjbtlteam& t) : team(t), cand{}, taken{} {}

    bool room() const
    {
        return team.collect_cnt < team.collect_want && team.collect_cnt < sizeof team.collect_list &&
               team.xchg_pairs >= 0 && team.xchg_pairs < XCHG_CAP;
    }
    // Collects candidate i while room remains; false when it could not.
    bool take(int i)
    {
        if (taken[i] || !room())
            return false;
        taken[i] = true;
        team.collect_list[team.collect_cnt++] = cand[i];
        xchg_add(team, cand[i], 0);
        ++added;
        return true;
    }
    // Candidates of suit s whose kind occurs `times` times, in list order.
    void take_suit_times(int s, int times)
    {
        for (int i = 0; i < n; ++i) {
            const int k = hai_kind_of(cand[i]);
            if (hai_suit[k] == s && kind_cnt[k] == times)
                take(i);
        }
    }
};

int aim_collect(waza_rec& w, mjbtlteam& team, seat_rec* own)
{
    const int want = param_of(w);
    team.collect_want = static_cast<uint8_t>(want < 0 ? 0 : want > 255 ? 255 : want);
    if (team.collect_cnt > sizeof team.collect_list)
        team.collect_cnt = sizeof team.collect_list;
    if (team.xchg_pairs < 0 || team.xchg_pairs > XCHG_CAP)
        xchg_clear(team);
    collector c(team);
    hai_code river[136];
    const int rn = river_tiles(own, river);
    for (int i = 0; i < rn; ++i) {
        const int k = hai_kind_of(river[i]);
        if (k < 1 || k >= HAI_TABLE)
            continue;
        if (hai_suit[k] == SUIT_JI && c.kind_cnt[k] >= 3)
            continue;
        c.cand[c.n++] = river[i];
        ++c.kind_cnt[k];
        ++c.suit_cnt[hai_suit[k]];
    }
    // Best river suit: honours when any, then characters, circles, bamboos
    // each when they outnumber the best so far.
    int S = SUIT_JI;
    int B = c.suit_cnt[SUIT_JI];
    for (int s : {SUIT_MAN, SUIT_PIN, SUIT_SOU})
        if (c.suit_cnt[s] > B) {
            S = s;
            B = c.suit_cnt[s];
        }
    const int N = team.collect_want - team.collect_cnt;
    if (N <= 0)
        return 0;

    int triple_kinds = 0;
    for (int k = 1; k < HAI_TABLE; ++k)
        triple_kinds += c.kind_cnt[k] >= 3;
    if (N >= 12 && triple_kinds >= 4) {
        for (int k = HAI_TABLE - 1; k >= 1; --k) {
            if (c.kind_cnt[k] < 3)
                continue;
            int got = 0;
            for (int i = 0; i < c.n && got < 3; ++i)
                if (hai_kind_of(c.cand[i]) == k && c.take(i))
                    ++got;
        }
        return 1;
    }

    int orphan_kinds = 0;
    for (int k : yaochu_list)
        orphan_kinds += c.kind_cnt[k] > 0;
    if (N >= 11 && orphan_kinds >= 11) {
        bool have[HAI_TABLE] = {};
        for (int k : yaochu_list)
            for (int i = 0; i < c.n; ++i)
                if (hai_kind_of(c.cand[i]) == k) {
                    if (c.take(i))
                        have[k] = true;
                    break;
                }
        // The further pass adds the pair: over the first 13 candidates left,
        // the first one whose terminal or honour kind was just collected.
        int seen = 0;
        for (int i = 0; i < c.n && seen < 13; ++i) {
            if (c.taken[i])
                continue;
            ++seen;
            if (have[hai_kind_of(c.cand[i])] && c.take(i))
                break;
        }
        if (c.added > 0)
            return 1;
    }

    if (team.collect_want >= 10 && B >= 10) {
        for (int times = 4; times >= 1; --times)
            c.take_suit_times(S, times);
        return c.added > 0 ? 1 : 0;
    }

    int S2 = -1, best2 = 0;
    for (int s : {SUIT_MAN, SUIT_PIN, SUIT_SOU})
        if (c.suit_cnt[s] > best2) {
            S2 = s;
            best2 = c.suit_cnt[s];
        }
    int left = N;
    if (left >= 3) {
        const int before = c.added;
        for (int k : {HAI_HAKU, HAI_HATU, HAI_TYUN})
            if (c.kind_cnt[k] == 3)
                for (int i = 0; i < c.n; ++i)
                    if (hai_kind_of(c.cand[i]) == k)
                        c.take(i);
        c.take_suit_times(S, 4);
        c.take_suit_times(S, 3);
        left -= c.added - before;
    }
    if (left > 0 && S2 >= 0) {
        if (left < 3) {
            c.take_suit_times(S2, 2);
            c.take_suit_times(S2, 1);
        } else {
            c.take_suit_times(S2, 3);
            c.take_suit_times(S2, 4);
        }
    }
    return c.added > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// 77 and 133: an isolated tile of the opponent.

int aim_isolated(mjbtlteam& team, seat_rec* other)
{
    xchg_clear(team);
    if (!other || other->ban_cnt != 0)
        return 0;
    int cnt[HAI_TABLE] = {};
    hai_code tile[HAI_TABLE] = {};
    for (int i = 0; i < 14; ++i) {
        const hai_code c = other->hai[i];
        const int k = hai_kind_of(c);
        if (!c || k < 1 || k >= HAI_TABLE)
            continue;
        ++cnt[k];
        if (!tile[k])
            tile[k] = c;
    }
    for (int k = HAI_TON; k <= HAI_TYUN; ++k)
        if (cnt[k] == 1) {
            xchg_add(team, tile[k], 0);
            return 1;
        }
    int lone[27];
    int ln = 0;
    for (int k = 1; k <= 27; ++k) {
        if (cnt[k] != 1)
            continue;
        const int num = hai_num[k];
        bool near = false;
        for (int d = -2; d <= 2 && !near; ++d) {
            const int nn = num + d;
            if (d == 0 || nn < 1 || nn > 9)
                continue;
            near = cnt[k + d] != 0;
        }
        if (!near)
            lone[ln++] = k;
    }
    if (ln == 0)
        return 0;
    xchg_add(team, tile[lone[rnd(static_cast<uint32_t>(ln))]], 0);
    return 1;
}

// ---------------------------------------------------------------------------
// 87, 93, 116, 65, 89: go/no-go tests.

int aim_defend(mjbtlteam& team, seat_rec* own, mjgamechr* chr)
{
    if (!has_slot(chr, own))
        return 0;
    atarihai(chr);
    chr->cpu.read_flag = team_sub189_pct(team) != 0 ? 1 : 0;
    if (atarihai_chk(chr, own->hai[chr->sute_sel]))
        return 1;
    return rand_deck_b_get() < 25 ? 1 : 0;
}

int shape_rating(const seat_rec* seat)
{
    shape_rec r{};
    hand_shape(seat, r);
    int v = r.progress;
    if (r.toitu_cnt >= 5 && 2 * r.toitu_cnt > v)
        v = 2 * r.toitu_cnt;
    if (r.yaochu_var >= 10 && r.yaochu_var > v)
        v = r.yaochu_var;
    return v;
}

int aim_behind(seat_rec* own, seat_rec* other, mjgamechr* chr)
{
    if (!own || !other)
        return 0;
    if (shape_rating(own) + 3 >= shape_rating(other))
        return 0;
    if (chr)
        chr->cpu.plan = 0;
    return 1;
}

}  // namespace

int cc_waza_set(waza_rec* w, mjbtlteam* team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat,
                mjgamechr* chr)
{
    (void)other;
    if (!w || !team)
        return 0;
    if (w->waza_id == 388)
        return aim_rule();
    switch (w->kouka_type) {
    case 42:
    case 158: return aim_name_kind(*team, own, other_seat, chr);
    default: break;
    }
    if (w->kind == 8)
        return aim_hand_exchange(*w, *team, own);
    if (w->kind == 12)
        return aim_river_exchange(*w, *team, own, chr);
    switch (w->kouka_type) {
    case 124: return aim_collect(*w, *team, own);
    case 77:
    case 133: return aim_isolated(*team, other_seat);
    case 87: return aim_defend(*team, own, chr);
    case 93:
        if (!has_slot(chr, own))
            return 0;
        return other_seat && other_seat->naki_cnt == 4 ? 1 : 0;
    case 116: return has_slot(chr, own) ? 1 : 0;
    case 65:
        team->xchg_done = 0;
        team->xchg_own[0] = 0;
        return 0;
    case 89: return aim_behind(own, other_seat, chr);
    default: return 1;
    }
}
