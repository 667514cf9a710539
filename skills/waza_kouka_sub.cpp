// The engine's status stage: a skill's effect lines. Each line names an
// effect type, turns, an amount, a base chance and a scope of members; the
// stage picks the members, applies the line (status effects with their
// landing roll, seals, next-draw changes, points, gauges, NP, cards, dora,
// removals) and writes one battle-log fragment per line that shows.
#include <algorithm>
#include <cstring>

#include "app/rand.h"
#include "flow/chr_group.h"
#include "flow/para2.h"
#include "flow/rand_deck_b.h"
#include "flow/waza_text.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/tumo.h"
#include "match/ten_ledger.h"
#include "match/ser_lookup.h"
#include "match/skill_charge.h"
#include "platform/log.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/kouka_rate.h"
#include "skills/team_turn.h"
#include "skills/waza_kouka.h"
#include "table/kouka_draw.h"

// Shifts a turn count by add without letting it change kind. Values of 0 or less come back
// untouched, so a line with no duration never gains one. Others stay at 1 or more: 3 with +1 gives
// 4, and 3 with -5 gives 1, not 0.
int kouka_turn_derive(int turn, int add)
{
    if (turn <= 0)
        return turn;
    // Summed in 64 bits so that an extreme add cannot overflow before the clamp.
    const long long t = static_cast<long long>(turn) + add;
    // The ceiling depends on the band turn starts in: 99 below KOUKA_TURN_HAND, one short of
    // KOUKA_TURN_MATCH for the hand band, 255 above. Without it a long count could slide into the
    // next band and be taken for a hand or match duration.
    const int top = turn < KOUKA_TURN_HAND ? 99 : turn < KOUKA_TURN_MATCH ? KOUKA_TURN_MATCH - 1 : 255;
    return static_cast<int>(t < 1 ? 1 : t > top ? top : t);
}

namespace {

// Room for a skill's own sub lines plus the ones build_lines appends; an equipment slot adds at
// most two.
constexpr int LINE_MAX = WAZA_SUB_MAX + 8;
constexpr int16_t VAL_MAX = 32767;  // a status effect's amount is 16-bit

// A working copy of one effect line. build_lines and run_line change turn, val and pct here, so
// the skill record keeps its own values. A pct of 0 stands for 100 wherever a chance is rolled.
struct kouka_line {
    int32_t code, turn, val, pct, scope, extra;
};

// State of the skill now running, filled by waza_kouka_sub_on and read by the helpers below. The
// pointers are borrowed. other, the two seats and target may be null, while own, owner and both
// holders are set before a line runs.
struct sub_ctx {
    waza_rec* w;
    btl_member* owner;
    btl_member* target;
    char* out;
    size_t cap;
    mjbtlteam* own;
    mjbtlteam* other;
    seat_rec* own_seat;
    seat_rec* other_seat;
    btl_member* own_holder;
    btl_member* other_holder;
    btl_member* queue[2];  // holders hit by forced discards
    int queued;
    int written;
    int landed;  // status entries added
};

// One shared instance, so the stage cannot be nested: a second call made while lines run would
// overwrite the first one's context and counts.
sub_ctx g_sub;

void cat(const char* s) { sj_cat(g_sub.out, g_sub.cap, s); }
void num(int n) { sj_num_cat(g_sub.out, g_sub.cap, n); }

// Writes the first member's name, with a plural suffix when the team counts two or more. A null
// team writes nothing, so the sentence goes on without a subject.
void team_name_cat(const mjbtlteam* t)
{
    if (!t)
        return;
    if (team_member_limit(*t) > 0)
        cat(t->member[0].name);
    if (t->member_count >= 2)
        cat("達");
}

// Closes one log sentence. The separator is the two letters CR, not a control character, and
// written becomes the stage's return value. A nonzero count also silences landed_text.
void fragment_end()
{
    cat("CR");
    ++g_sub.written;
}

// Limits symmetrically to -32767..32767 after a multiplication, so a boosted amount still fits a
// 16-bit status entry: 80000 becomes 32767.
int32_t clamp_val(long long v) { return static_cast<int32_t>(v > VAL_MAX ? VAL_MAX : v < -VAL_MAX ? -VAL_MAX : v); }

// The scopes whose gauge lines move the own team's gauge.
bool is_own_gauge_scope(int scope) { return scope == 1 || scope == 2 || scope == 4 || scope == 7; }
bool is_hostile(int scope) { return scope == 3 || scope == 5 || scope == 6 || scope == 8 || scope == 9; }

// Codes for which the team-wide scopes 2 and 3 must reach the team's holder as well as its
// members. For other codes the holder needs a line of its own with scope 4 or 5.
bool holder_code(int code)
{
    return code == 157 || code == 158 || code == 159 || (code >= 222 && code <= 225);
}

// Collects pointers to the members within the team's limit and returns how many. out needs
// TEAM_MEMBER_SLOTS entries. With skip_holder_mark, members carrying that mark are left out.
int live_members(mjbtlteam& t, btl_member** out, bool skip_holder_mark)
{
    int n = 0;
    const int lim = team_member_limit(t);
    for (int i = 0; i < lim; ++i) {
        btl_member& m = t.member[i];
        if (skip_holder_mark && m.holder_mark)
            continue;
        out[n++] = &m;
    }
    return n;
}

// Picks evenly among the collected members. It returns null for a null team or an empty list,
// which also keeps the modulo from dividing by zero; push in scope_members ignores that null.
btl_member* random_member(mjbtlteam* t, bool skip_holder_mark)
{
    if (!t)
        return nullptr;
    btl_member* list[TEAM_MEMBER_SLOTS];
    const int n = live_members(*t, list, skip_holder_mark);
    if (n == 0)
        return nullptr;
    return list[(rand_get() & 0xFFFF) % static_cast<uint32_t>(n)];
}

// The members a line acts on.
int scope_members(const kouka_line& l, btl_member** out)
{
    int n = 0;
    auto push = [&](btl_member* m) {
        if (m && n < 2 * TEAM_MEMBER_SLOTS)
            out[n++] = m;
    };
    // An unknown scope yields no members. That is no error: lines acting on a team, a seat or the
    // dora ignore the list, and skill 323 pushes its dora lines with scope 0.
    switch (l.scope) {
    case 1:
    case 13: push(g_sub.owner); break;
    case 2:
    case 3: {
        mjbtlteam* t = l.scope == 2 ? g_sub.own : g_sub.other;
        if (!t)
            break;
        const int lim = team_member_limit(*t);
        for (int i = 0; i < lim; ++i)
            push(&t->member[i]);
        if (holder_code(l.code))
            push(l.scope == 2 ? g_sub.own_holder : g_sub.other_holder);
        break;
    }
    case 4: push(g_sub.own_holder); break;
    case 5: push(g_sub.other_holder); break;
    case 6:
        push(g_sub.own_holder);
        push(g_sub.other_holder);
        break;
    // Scopes 7 and 8 honour the chosen target and fall back to a random member when there is none.
    // Scope 9 picks at random even if a target was given, and passes over holder-marked members.
    case 7: push(g_sub.target ? g_sub.target : random_member(g_sub.own, false)); break;
    case 8: push(g_sub.target ? g_sub.target : random_member(g_sub.other, false)); break;
    case 9: push(random_member(g_sub.other, true)); break;
    case 10: {
        const int lim = team_member_limit(*g_sub.own);
        for (int i = 0; i < lim; ++i)
            if (g_sub.own->member[i].chr_id == 39 || g_sub.own->member[i].chr_id == 40)
                push(&g_sub.own->member[i]);
        break;
    }
    default: break;
    }
    return n;
}

// Landing roll of a harmful line on one member.
bool roll(const kouka_line& l, btl_member& m)
{
    // The line's chance scales the rate from kouka_rate. With a rate of 80 and a pct of 50, p is
    // 40, so draws 0 to 39 out of 0 to 99 land. A p of 100 or more cannot miss and a p of 0 or
    // less cannot hit.
    const int c = l.pct ? l.pct : 100;
    const int r = kouka_rate(g_sub.owner, &m, l.code);
    const int p = r * c / 100;
    const int d = static_cast<int>((rand_get() & 0xFFFF) % 100);
    const bool hit = d < p;
    DebugPrintf("%d wper:%3d taiper:%3d %3d/%3d %s %s->%s", hit ? 1 : 0, c, r, p, d, kouka_type_name(l.code),
                g_sub.owner->name, m.name);
    return hit;
}

// Adds the status entry under the owner's key and the skill's id, and counts it in landed when
// kouka_add reports success. Turn and val are passed separately because some callers replace the
// line's own values.
void add(btl_member& m, const kouka_line& l, int turn, int val, int grade)
{
    if (kouka_add(m, member_key_of(*g_sub.owner), static_cast<uint16_t>(g_sub.w->waza_id), l.code, turn, val, grade))
        ++g_sub.landed;
}

// Status lines write no fragment of their own: when one landed and nothing
// else was written, the landing line of the level's text tells the log.
void landed_text()
{
    // Runs after the last line, when both counts are final. A single fragment from any line is
    // enough to suppress this text, and a skill without an entry in the text table stays silent.
    if (g_sub.written || !g_sub.landed || !para2_waza_has(g_sub.w->waza_id))
        return;
    // The level is clamped to the table's range, so a level beyond the last one uses the last
    // one's text.
    const char* text = waza_landed_text(g_sub.w->waza_id, std::clamp<int>(g_sub.w->lv, 0, PARA2_LEVELS - 1));
    if (!text[0])
        return;
    cat(text);
    fragment_end();
}

// Point moves between the seats' scores.
seat_rec* seat_of_side(bool hostile) { return hostile ? g_sub.other_seat : g_sub.own_seat; }

void heal(const kouka_line& l, bool hostile)
{
    // The hostile flag chooses whose points are restored, not whether they fall: a hostile scope
    // heals the other team. A seat above its starting points is left alone, which also keeps room
    // at 0 or more as the clamp below requires.
    seat_rec* s = seat_of_side(hostile);
    mjbtlteam* t = hostile ? g_sub.other : g_sub.own;
    if (!s || !t || s->ten > s->ten_start)
        return;
    // The own holder's code 37 sum raises the percentage for either side, the owner's bonus for
    // the own side only. At 120 percent an amount of 3000 gives 3600, but a seat 2000 below its
    // start receives 2000.
    long long pct = 100 + kouka_sum(*g_sub.own_holder, 37);
    if (!hostile)
        pct += g_sub.owner->bonus[26];
    long long gain = pct * l.val / 100;
    const long long room = static_cast<long long>(s->ten_start) - s->ten;
    gain = std::clamp(gain, 0LL, room);
    ten_add(s, static_cast<int32_t>(gain));
    kouka_draw_set(team_holder(*t), 35, static_cast<int32_t>(gain), 0);
    team_name_cat(t);
    cat("の点数が");
    num(static_cast<int>(gain));
    cat("点回復！！");
    fragment_end();
}

void dora_line(const kouka_line& l)
{
    ru3_sys* sys = g_ser_game ? &g_ser_game->sys : nullptr;
    if (!sys)
        return;
    // The start phase blocks opening, removing and restoring dora, but not hiding them.
    const bool start = ser_phase_start_chk() != 0;
    int n = 0;
    if (l.code == 76 && !start) {
        const int times = std::clamp(l.val, 0, 5);
        for (int i = 0; i < times; ++i) {
            // Stops at five open dora or when they are hidden. The count is compared around the
            // call because ser_dora_open may open nothing; n and the team's tally then hold the
            // dora really opened, and the log reports n rather than the requested amount.
            if (sys->dora_cnt >= 5 || sys->dora_hide)
                break;
            const int before = sys->dora_cnt;
            ser_dora_open();
            if (sys->dora_cnt == before)
                break;
            ++n;
            ++g_sub.own->dora_open_cnt;
        }
        cat("ドラ山が");
        num(n);
        cat("枚めくれた！");
        fragment_end();
    } else if (l.code == 77 && !start) {
        const int times = std::clamp(l.val, 0, 5);
        for (int i = 0; i < times && sys->dora_cnt > 0 && !sys->dora_hide; ++i) {
            --sys->dora_cnt;
            ++n;
        }
        cat("ドラ山が");
        num(n);
        cat("枚減少した！");
        fragment_end();
    } else if (l.code == 78 && !sys->dora_hide) {
        ser_dora_hide_on();
        cat("ドラ山を破壊した！！CR");
        fragment_end();
    } else if (l.code == 79 && !start && sys->dora_hide) {
        ser_dora_hide_off();
        cat("ドラ山が復活した！！CR");
        fragment_end();
    }
}

// Scopes 1, 2, 4 and 7 raise or cut the own gauge; every other scope (the
// owner's 13 and the own 10 among them) the other team's.
void gauge_line(const kouka_line& l, bool up)
{
    mjbtlteam* t = is_own_gauge_scope(l.scope) ? g_sub.own : g_sub.other;
    if (!t)
        return;
    // The gauge receives a signed change, while the display gets the plain amount and tells the
    // direction from the code, 113 for up and 114 for down.
    team_gauge_add(t, up ? l.val : -l.val);
    kouka_draw_set(team_holder(*t), l.code, l.val, 0);
}

void card_line(const kouka_line& l, btl_member& m)
{
    // Characters 39 and 40, the two that scope 10 picks out, take no cards and show no card
    // effect.
    if (m.chr_id == 39 || m.chr_id == 40)
        return;
    int kind = -1;
    switch (l.code) {
    case 118: kind = 0; break;
    case 119: kind = 1; break;
    case 117: kind = 2; break;
    case 121: {
        // Starts at a random kind and steps past full ones. With cards 5, 2, 5 and a draw of 0 it
        // moves on to kind 1. If all three are full it returns to the start, where the limit of 5
        // discards the gain.
        kind = static_cast<int>(rand_get() % 3);
        for (int i = 0; i < 3 && m.card_num[kind] >= 5; ++i)
            kind = (kind + 1) % 3;
        break;
    }
    default: break;
    }
    if (l.code == 120) {
        for (int k = 0; k < 3; ++k)
            m.card_num[k] = std::min(5, m.card_num[k] + l.val);
    } else if (kind >= 0) {
        m.card_num[kind] = std::min(5, m.card_num[kind] + l.val);
    }
    kouka_draw_set(m, l.code, l.val, 0);
}

void seal_line(const kouka_line& l)
{
    mjbtlteam* t = g_sub.other;
    if (!t)
        return;
    // Names and counters are parallel arrays sharing one random index, so an entry added or moved
    // in one must be changed in the other, along with the count n.
    static const int kinds173[6] = {TEAM_CNT_SEAL_CHI, TEAM_CNT_SEAL_PON, TEAM_CNT_SEAL_KAN,
                                    TEAM_CNT_SEAL_RON, TEAM_CNT_SEAL_TUMO, TEAM_CNT_BAN_RITI};
    static const char* const names173[6] = {"チー", "ポン", "カン", "ロン", "ツモ", "リーチ"};
    static const int kinds174[3] = {TEAM_CNT_BAN_RITI, TEAM_CNT_BAN_NAKI, TEAM_CNT_BAN_AGARI};
    static const char* const names174[3] = {"リーチ", "鳴き", "アガリ"};
    const bool big = l.code == 173;
    const int n = big ? 6 : 3;
    const int i = static_cast<int>(rand_get() % static_cast<uint32_t>(n));
    // The seal is a team counter, not a status entry: it overwrites whatever duration was left,
    // and the other team takes it whatever the line's scope is.
    t->team_cnt[big ? kinds173[i] : kinds174[i]] = l.turn;
    kouka_draw_set(team_holder(*t), l.code, l.turn, 0);
    team_name_cat(t);
    cat("の");
    cat(big ? names173[i] : names174[i]);
    cat("が封印された！");
    fragment_end();
}

void points_line(const kouka_line& l)
{
    seat_rec* a = g_sub.own_seat;
    seat_rec* b = g_sub.other_seat;
    if (!a || !b)
        return;
    if (l.code == 230) {
        // Takes half of the other seat's points, rounded down to whole hundreds: 12300 / 200 is
        // 61, so 6100 moves. The same h is added and subtracted, so the total of both seats is
        // kept.
        const int h = b->ten / 200 * 100;
        ten_add(a, h);
        ten_add(b, -h);
        kouka_draw_set(*g_sub.own_holder, 35, h, 0);
        kouka_draw_set(*g_sub.other_holder, 38, h, 0);
        team_name_cat(g_sub.own);
        cat("の点数を５０％吸収した！");
    } else {
        // Both seats are set to a third of their sum, in whole hundreds: 25000 and 20000 give
        // 45000 / 300 = 150, so 15000 each. The remaining third leaves both scores. Each side then
        // shows a gain or a loss by the sign of its own difference.
        const long long sum = static_cast<long long>(a->ten) + b->ten;
        const int each = static_cast<int>(sum / 300 * 100);
        const int da = each - a->ten, db = each - b->ten;
        ten_set(a, each);
        ten_set(b, each);
        kouka_draw_set(*g_sub.own_holder, da >= 0 ? 35 : 38, da >= 0 ? da : -da, 0);
        kouka_draw_set(*g_sub.other_holder, db >= 0 ? 35 : 38, db >= 0 ? db : -db, 0);
        team_name_cat(g_sub.own);
        cat("は点数を敵味方で３等分した！");
    }
    fragment_end();
}

// Forced discards on the other team.
void forced_discard(const kouka_line& l)
{
    mjbtlteam* t = g_sub.other;
    if (!t)
        return;
    btl_member& h = *g_sub.other_holder;
    // c is both the chance and the reason for a failure. Evasion sets -100 and team immunity sets
    // 0, checked last so that it wins when both apply. The failure text below reads c == 0 as
    // nullified and anything else as evaded, an ordinary miss included.
    int c = l.pct ? l.pct : 100;
    if (kouka_find(h, 60))  // evasion
        c = -100;
    if (team_kouka_chk(*t, KT_TUMOGIRI_MUKOU))
        c = 0;
    if (rand_deck_b_get() < c) {
        // Once the attack as a whole succeeds, every forced discard is tested separately: first
        // against a veil, then against the team's equipment luck g.
        const int g = team_equip_luck(*t, g_sub.other_seat);
        int landed = 0, nullified = 0;
        for (int i = 0; i < l.val && i < 100; ++i) {
            // A veil absorbs one discard and is used up. Packing at once lets the next pass find
            // the next veil, so two veils stop two discards out of five.
            if (kouka_rec* veil = kouka_find(h, KT_VEIL)) {
                std::memset(veil, 0, sizeof *veil);
                kouka_pack(h);
                ++nullified;
            } else if (rand_deck_b_get() < g) {
                ++nullified;
            } else {
                // Calls kouka_add directly, so these entries do not count in g_sub.landed; the
                // function writes its own fragment anyway.
                kouka_add(h, member_key_of(*g_sub.owner), static_cast<uint16_t>(g_sub.w->waza_id), 58,
                          KOUKA_TURN_HAND, 1, 1);
                // The holder is queued once however many discards land, so cleanup drops one entry
                // of type 67 rather than one per discard.
                if (g_sub.queued == 0 || g_sub.queue[0] != &h)
                    if (g_sub.queued < 2)
                        g_sub.queue[g_sub.queued++] = &h;
                ++landed;
            }
        }
        team_name_cat(t);
        cat("を");
        num(l.val);
        cat("回ツモ切りさせる！！");
        if (landed == 0) {
            cat("　しかし、無効化された！");
        } else if (nullified) {
            cat("　しかし、！");
            num(nullified);
            cat("回、無効化された！");
        }
    } else {
        team_name_cat(t);
        cat(c == 0 ? "は無効化した！" : "は回避した！");
    }
    fragment_end();
}

// Adds, to the amount, the skill-specific counts of the other team.
int group_bonus(int waza_id)
{
    // Returns 0 for skills not listed, since run_line adds the result to every line. A member in
    // both groups of skill 331 counts once.
    mjbtlteam* t = g_sub.other;
    if (!t)
        return 0;
    int n = 0;
    const int lim = team_member_limit(*t);
    for (int i = 0; i < lim; ++i) {
        const int id = t->member[i].chr_id;
        switch (waza_id) {
        case 247: n += chr_male_chk(id) ? 1 : 0; break;
        case 285:
        case 286: n += chr_female_chk(id) ? 1 : 0; break;
        case 331: n += chr_group_a_chk(id) || chr_group_b_chk(id) ? 1 : 0; break;
        case 368: n += chr_group_c_chk(id) ? 1 : 0; break;
        default: break;
        }
    }
    return n;
}

int own_discards(const seat_rec* s)
{
    const ru3_sys* sys = g_ser_game ? &g_ser_game->sys : nullptr;
    if (!sys || !s)
        return 0;
    int n = 0;
    // The clamp keeps the index inside the discard log whatever the counter holds.
    const int cnt = std::clamp(sys->sute_cnt, 0, 136);
    for (int i = 0; i < cnt; ++i)
        if (sys->sute_log[i].from == s->seat_id)
            ++n;
    return n;
}

// The members of a line for the skills that pick their own.
int special_members(const kouka_line& l, btl_member** out, int& val)
{
    // A result of -1 means the skill has no selection of its own and run_line falls back to the
    // line's scope. A result of 0 or more replaces the scope, even when nobody was picked.
    const int id = g_sub.w->waza_id;
    if (id == 219 && g_sub.other) {
        // One pick for every discard of both seats plus one, capped by the list's size. Picks are
        // independent, so one member can appear several times and take the effect each time. The
        // amount becomes ten times the NP level used.
        const int want = own_discards(g_sub.own_seat) + own_discards(g_sub.other_seat) + 1;
        int n = 0;
        for (int i = 0; i < want && n < 2 * TEAM_MEMBER_SLOTS; ++i)
            if (btl_member* m = random_member(g_sub.other, false))
                out[n++] = m;
        val = g_sub.w->np_lv_used * 10;
        return n;
    }
    if (id == 189 && g_sub.other) {
        // Candidates are the other team's members, and its holder, that carry an entry in the
        // line's category; the extra array slot is for the holder.
        btl_member* cand[TEAM_MEMBER_SLOTS + 1];
        int c = 0;
        const int lim = team_member_limit(*g_sub.other);
        for (int i = 0; i < lim; ++i)
            if (kouka_cat_count(g_sub.other->member[i], l.code) > 0)
                cand[c++] = &g_sub.other->member[i];
        if (kouka_cat_count(*g_sub.other_holder, l.code) > 0)
            cand[c++] = g_sub.other_holder;
        // Never more picks than distinct candidates.
        const int want = std::min<int>(g_sub.w->np_lv_used, c);
        for (int i = 0; i < want; ++i) {
            // Swaps a random remaining candidate into place i, so nobody is picked twice. Since i
            // stays below c, the modulo is at least 1.
            const int k = i + static_cast<int>((rand_get() & 0xFFFF) % static_cast<uint32_t>(c - i));
            std::swap(cand[i], cand[k]);
            out[i] = cand[i];
        }
        return want;
    }
    return -1;
}

// The seat of the member's team (its melds change the member's charge).
const seat_rec* member_seat(const btl_member& m)
{
    if (mjbtlteam* t = kouka_team_find(member_key_of(m)))
        return kouka_team_seat(t);
    return g_sub.own_seat;
}

void np_line(const kouka_line& l, btl_member& m)
{
    const int id = g_sub.w->waza_id;
    switch (l.code) {
    case 124: {
        int v = l.val;
        // Skill 61 doubles its charge when the own seat has less than 51 percent of its starting
        // points. From 25000 the limit is 12750: 12700 doubles, 12750 does not. Cross-multiplying
        // in 64 bits avoids both rounding and overflow.
        if (id == 61 && g_sub.own_seat &&
            static_cast<long long>(g_sub.own_seat->ten) * 100 < static_cast<long long>(g_sub.own_seat->ten_start) * 51)
            v *= 2;
        kouka_draw_set(m, 124, np_add(member_seat(m), m, v), 0);
        break;
    }
    case 125:
    case 126:
        // 126 is 125 restricted to male characters; the filter comes before the roll, so an
        // excluded member uses no random number. Both show as code 125.
        if (l.code == 126 && !chr_male_chk(m.chr_id))
            break;
        if (roll(l, m)) {
            np_add(member_seat(m), m, -l.val);
            kouka_draw_set(m, 125, l.val, 0);
        }
        break;
    case 129: {
        // The charge grows faster than the suit count n: 4 tiles give (2 + 5) * 4 = 28 and 7 tiles
        // give (3 + 5) * 7 = 56. Without an own seat n is 0 and nothing is gained.
        const int n = g_sub.own_seat ? hai_suit_count(g_sub.own_seat, 0) : 0;
        np_add(member_seat(m), m, (n / 2 + 5) * n);
        break;
    }
    default: break;
    }
}

// Card shuffle of the own team.
void card_shuffle()
{
    mjbtlteam& t = *g_sub.own;
    const int lim = team_member_limit(t);
    const int held = std::clamp(t.tnp_log_cnt, 0, 5);
    // Logged cards go back to the members with the matching character id before the log is
    // cleared, so they take part in the new draw. A member already holding five of that kind gains
    // nothing.
    for (int e = 0; e < held; ++e) {
        const tnp_log_ent& ent = t.tnp_log[e];
        if (ent.kind < 0 || ent.kind > 2)
            continue;
        for (int i = 0; i < lim; ++i)
            if (t.member[i].chr_id == ent.chr_id)
                t.member[i].card_num[ent.kind] = std::min(5, t.member[i].card_num[ent.kind] + 1);
    }
    t.tnp_log_cnt = 0;
    std::memset(t.tnp_log, 0, sizeof t.tnp_log);
    for (int i = 0; i < lim; ++i)
        if (t.member[i].no_base_waza)  // the computer's members, not the player's characters
            kouka_draw_set(t.member[i], 121, 0, 0);
    // Without members there is nobody to draw from, and the modulo below would divide by zero.
    if (lim == 0)
        return;
    bool any = false;
    for (int round = 0; round < 5; ++round) {
        // Each round takes at most one card. The search begins after a random member and reaches
        // that member last, skipping those with no cards, so up to five cards are drawn while any
        // remain.
        const int start = static_cast<int>((rand_get() & 0xFFFF) % static_cast<uint32_t>(lim));
        for (int step = 1; step <= lim; ++step) {
            btl_member& m = t.member[(start + step) % lim];
            if (m.card_num[0] + m.card_num[1] + m.card_num[2] <= 0)
                continue;
            const int k = static_cast<int>(rand_get() % 3);
            int kind = -1;
            // The loop does not stop at the first match: the last kind held, in the order from k,
            // is taken. With cards 1, 0, 2 and k = 0 the result is kind 2.
            for (int j = 0; j < 3; ++j)
                if (m.card_num[(k + j) % 3] > 0)
                    kind = (k + j) % 3;
            if (kind < 0)
                continue;
            tnp_log_add(t, kind, &m);  // the card leaves the member
            any = true;
            break;
        }
    }
    if (!any)
        tnp_log_add(t, 0, nullptr);
}

// Takes the line by value, so its changes to turn and amount end with this line. Durations are
// settled first, then members, then the amount; the branches below dispatch on the code, and a
// code without a branch does nothing.
void run_line(kouka_line l)
{
    const bool hostile = is_hostile(l.scope);
    // Lines aimed at the other side last one turn more than written: 3 becomes 4, while 0 stays 0.
    if (hostile)
        l.turn = kouka_turn_derive(l.turn, 1);
    btl_member* mem[2 * TEAM_MEMBER_SLOTS + 2];
    int val = l.val;
    int n = special_members(l, mem, val);
    if (n < 0)
        n = scope_members(l, mem);
    l.val = val;
    const int id = g_sub.w->waza_id;
    // Added after special_members, so the bonus also goes on top of an amount chosen there.
    // Branches that replace a zero amount by a default test the sum.
    l.val += group_bonus(id);
    DebugPrintf("#skk %s %s %d %x %s %d:%d:%d:%d", g_sub.owner->name, g_sub.w->name, l.scope,
                g_sub.own_seat ? g_sub.own_seat->seat_id : 0, kouka_type_name(l.code), l.turn, l.val, l.pct,
                l.scope);
    if (g_sub.target)
        DebugPrintf("<#vst:%s>", g_sub.target->name);

    const int c = l.code;
    auto each = [&](auto fn) {
        for (int i = 0; i < n; ++i)
            fn(*mem[i]);
    };
    if (c == 1) {
        // The own holder is skipped here because it receives its entry right after the loop;
        // otherwise a scope that includes it would add the effect twice.
        each([&](btl_member& m) {
            if (&m != g_sub.own_holder)
                add(m, l, l.turn, l.val, 0);
        });
        add(*g_sub.own_holder, l, l.turn, l.val, 1);
        team_name_cat(g_sub.own);
        cat("のテンパイが");
        num(l.val);
        cat("％アップ！！");
        fragment_end();
    } else if (c == 3) {
        each([&](btl_member& m) { add(m, l, l.turn, l.val, 0); });
        team_name_cat(g_sub.other);
        cat("のテンパイが");
        num(l.val);
        cat("％ダウン！！");
        fragment_end();
    } else if ((c >= 10 && c <= 24) || (c >= 93 && c <= 105) || (c >= 232 && c <= 234)) {
        // Next-draw changes ignore the line's scope and turns: they go on the own holder and last
        // for the hand.
        add(*g_sub.own_holder, l, KOUKA_TURN_HAND, l.val, 1);
        team_name_cat(g_sub.own);
        if (c >= 12 && c <= 15)
            cat("の次のツモ牌が変更！！");
        else if (c == 20)
            cat("は、次のツモ牌テンパイに必要そうな牌をツモる！");
        else
            cat("の次のツモ牌が選択可能！！");
        fragment_end();
    } else if (c == 35) {
        heal(l, hostile);
    } else if (c == 39 || (c >= 40 && c <= 44)) {
        // Guards normally sit on the own holder, whatever the scope. Code 40 of skill 806 is the
        // exception and goes on the owner.
        if (c == 40 && id == 806)
            add(*g_sub.owner, l, l.turn, l.val, 0);
        else
            add(*g_sub.own_holder, l, l.turn, l.val, 1);
        team_name_cat(g_sub.own);
        cat("の点数をガード！！");
        fragment_end();
    } else if (c == 58) {
        forced_discard(l);
    } else if (c == 63 || c == 64) {
        add(*g_sub.own_holder, l, l.turn, l.val, 1);
        team_name_cat(g_sub.own);
        cat(c == 63 ? "は危険な牌がわかるようになった！！" : "は相手の牌がわかるようになった！！");
        fragment_end();
    } else if (c == 74) {
        add(*g_sub.other_holder, l, l.turn, l.val, 1);
        team_name_cat(g_sub.other);
        cat("を次の牌で鳴かせる！！");
        fragment_end();
    } else if (c >= 76 && c <= 79) {
        dora_line(l);
    } else if (c == 81 || c == 82 || c == 84 || c == 85 || c == 235 || c == 112 || c == 115 || c == 116 ||
               c == 127 || c == 130) {
        // These effects land without a roll and write no fragment; landed_text speaks for them if
        // nothing else did.
        each([&](btl_member& m) { add(m, l, l.turn, l.val, 0); });
    } else if (c == 83) {
        each([&](btl_member& m) { add(m, l, l.turn, l.val ? l.val : 4, 0); });
    } else if (c == 110) {
        // Turns are cut to 200 at most, and an amount of 0 counts as 1.
        each([&](btl_member& m) { add(m, l, std::min(l.turn, 200), l.val ? l.val : 1, 0); });
    } else if (c == 113 || c == 114) {
        gauge_line(l, c == 113);
    } else if (c >= 117 && c <= 121) {
        each([&](btl_member& m) { card_line(l, m); });
    } else if (c == 122) {
        card_shuffle();
    } else if (c == 123) {
        if (g_sub.other) {
            g_sub.other->tnp_log_cnt = 0;
            std::memset(g_sub.other->tnp_log, 0, sizeof g_sub.other->tnp_log);
            kouka_draw_set(*g_sub.other_holder, 123, 0, 0);
        }
    } else if (c == 124 || c == 129) {
        each([&](btl_member& m) { np_line(l, m); });
    } else if (c == 125 || c == 126) {
        // Skill 280 drains more for the cards held by the own team's character 24, 5 for each: a
        // line of 30 with four cards becomes 50. The sum is finished before any member is
        // processed, so everyone faces the same amount.
        if (id == 280) {
            const int lim = team_member_limit(*g_sub.own);
            for (int i = 0; i < lim; ++i) {
                const btl_member& m = g_sub.own->member[i];
                if (m.chr_id == 24)
                    l.val += 5 * (m.card_num[0] + m.card_num[1] + m.card_num[2]);
            }
        }
        each([&](btl_member& m) { np_line(l, m); });
    } else if (c == 128) {
        each([&](btl_member& m) {
            if (roll(l, m)) {
                DebugPrintf("#npdown %s %d %d %d %d", m.name, l.turn, l.val, l.pct, l.scope);
                add(m, l, l.turn, l.val, 0);
            }
        });
    } else if (c == 131) {
        // Charges the owner directly, whatever the scope, and against the own seat.
        np_add(g_sub.own_seat, *g_sub.owner, l.val);
        kouka_draw_set(*g_sub.owner, 131, l.val, 0);
    } else if (c == 132 || c == 133) {
        each([&](btl_member& m) {
            bool changed = false;
            const int k = member_waza_limit(m);
            for (int i = 0; i < k; ++i) {
                waza_rec& e = m.waza[i];
                // 132 shortens waits by the amount and stops at 0, so a wait of 3 cut by 5 ends at
                // 0; a negative amount counts as 0. 133 adds one turn whatever the amount, and
                // leaves skills with no wait alone. The effect is shown only on members where
                // something changed.
                if (c == 132 && e.wait > 0) {
                    e.wait = std::max(0, e.wait - std::max(0, l.val));
                    changed = true;
                } else if (c == 133 && e.wait != 0) {
                    ++e.wait;
                    changed = true;
                }
            }
            if (changed)
                kouka_draw_set(m, c, l.val, 0);
        });
    } else if ((c >= 134 && c <= 156) || (c >= 164 && c <= 172) || (c >= 207 && c <= 213) ||
               (c >= 226 && c <= 228)) {
        bool sealed = false;
        each([&](btl_member& m) {
            // 140 affects male characters only; the others are passed over before the roll.
            if (c == 140 && !chr_male_chk(m.chr_id))
                return;
            if (roll(l, m)) {
                add(m, l, l.turn, l.val, 0);
                sealed = true;
            }
        });
        if (c == 149 && sealed && n > 0) {
            cat(mem[0]->name);
            cat("のアガリが封印された！");
            fragment_end();
        }
    } else if (c == 157 || c == 239 || c == 240 || (c >= 158 && c <= 163) || (c >= 214 && c <= 225) ||
               (c >= 236 && c <= 238) || (c >= 241 && c <= 244)) {
        each([&](btl_member& m) {
            kouka_cat_del(m, c);
            kouka_draw_set(m, c, 0, 0);
            // Removing entries from a holder-marked member is not enough for these codes, as seals
            // are also kept per team. 157 and 240 call the wider clear, 239 the other one.
            if (m.holder_mark) {
                if (c == 157 || c == 240)
                    team_seal_clear(m);
                else if (c == 239)
                    team_seal_clear1(m);
            }
        });
    } else if (c == 173 || c == 174) {
        seal_line(l);
    } else if (c == 229) {
        each([&](btl_member& m) {
            if (chr_male_chk(m.chr_id))
                add(m, l, l.turn, l.val, 0);
        });
    } else if (c == 230 || c == 231) {
        points_line(l);
    }
}

// The lines of the skill, with the skill-specific replacements and the
// equipment slot's changes and additions.
int build_lines(kouka_line* lines)
{
    waza_rec& w = *g_sub.w;
    int n = 0;
    auto push = [&](int code, int turn, int val, int pct, int scope) {
        // Lines beyond the array's size are dropped rather than written past its end.
        if (n < LINE_MAX)
            lines[n++] = {code, turn, val, pct, scope, 0};
    };
    const int sub_n = std::clamp(w.sub_num, 0, WAZA_SUB_MAX);
    switch (w.waza_id) {
    // The gauge gain follows the NP spent: 23 gives 23 / 5 + 1 = 5, and even 0 gives 1.
    case 414: push(113, 0, w.np_used / 5 + 1, 0, 4); break;
    case 372: {
        // Skill 372 acts while the lines are being built: it wipes status entries, NP, NP levels
        // and waits on both teams and queues no line of its own. An equipment slot can still
        // append lines, which then run on the wiped state.
        mjbtlteam* teams[2] = {g_sub.own, g_sub.other};
        for (mjbtlteam* t : teams) {
            if (!t)
                continue;
            for (int i = 0; i < TEAM_MEMBER_SLOTS; ++i) {
                btl_member& m = t->member[i];
                // Slots past the member limit are skipped, except the holder's, whose entries must
                // go too.
                if (i >= team_member_limit(*t) && i != TEAM_HOLDER_SLOT)
                    continue;
                m.kouka_count = 0;
                std::memset(m.kouka, 0, sizeof m.kouka);
                const int k = member_waza_limit(m);
                for (int j = 0; j < k; ++j) {
                    m.waza[j].np = 0;
                    m.waza[j].np_lv = 0;
                    m.waza[j].wait = 0;
                }
            }
        }
        break;
    }
    case 323: {
        // One draw settles everything. Even values hide the dora, odd ones open up to five. The
        // remainder by 4 is the duration of code 143 on the owner and on a random opponent: 1
        // opens with 1 turn, 2 hides with 2, 3 opens with 3, 0 only hides. The opponent's copy
        // gains a turn in run_line.
        const uint32_t r = rand_get();
        if (r % 2 == 0)
            push(78, 0, 0, 0, 0);
        else
            push(76, 0, 5, 0, 0);
        if (r % 4 != 0) {
            push(143, static_cast<int>(r % 4), 1, 100, 1);
            push(143, static_cast<int>(r % 4), 1, 100, 9);
        }
        break;
    }
    case 167: {
        bool taken[5] = {};
        // Picks as many different lines out of five as the NP level used. A taken index moves on
        // to the next free one; the limit of 5 guarantees that one is left, so the inner loop
        // ends.
        const int want = std::min<int>(w.np_lv_used, 5);
        for (int i = 0; i < want; ++i) {
            int k = static_cast<int>((rand_get() & 0xFFFF) % 5);
            while (taken[k])
                k = (k + 1) % 5;
            taken[k] = true;
            const waza_sub& s = w.sub[k];
            push(s.code, s.turn, s.val, s.pct, s.scope);
        }
        break;
    }
    default:
        for (int i = 0; i < sub_n; ++i)
            push(w.sub[i].code, w.sub[i].turn, w.sub[i].val, w.sub[i].pct, w.sub[i].scope);
        break;
    }

    // Bonus values outside 1 to 4 change nothing. At 3 the factor is 800, so an amount of 50
    // becomes 400.
    const int power = g_sub.owner->bonus[24];
    if (power >= 1 && power <= 4) {
        const int factor = 100 << power;  // 200, 400, 800, 1600
        for (int i = 0; i < n; ++i)
            if (lines[i].code >= 135 && lines[i].code <= 137)
                lines[i].val = clamp_val(static_cast<long long>(lines[i].val) * factor / 100);
    }

    const int base = n;
    // The equipment slot either alters the skill's lines or appends new ones. Appended lines run
    // last and are not touched by the bonus factor above.
    switch (w.slot_kouka) {
    case 117:
        for (int i = 0; i < base; ++i)
            if (lines[i].code == 113 || lines[i].code == 115 || lines[i].code == 116)
                lines[i].val = clamp_val(static_cast<long long>(lines[i].val) * 2);
        break;
    case 118:
        for (int i = 0; i < base; ++i) {
            const int c = lines[i].code;
            // The chance is a multiplier in roll, so the 20 is relative: a member rate of 50 with
            // a pct of 120 gives 60, not 70.
            if ((c >= 135 && c <= 156) || c == 207 || c == 208 || c == 209 || c == 212 || c == 213)
                lines[i].pct = (lines[i].pct ? lines[i].pct : 100) + 20;  // 0 is 100
        }
        break;
    case 119:
        for (int i = 0; i < base; ++i)
            if (lines[i].turn >= 1 && lines[i].turn <= 99)
                lines[i].turn = kouka_turn_derive(lines[i].turn, 1);
        break;
    case 120: push(124, 0, 20, 0, 1); break;
    case 121: push(239, 0, 1, 0, 1); break;
    case 122: push(1, 0, 10, 0, 4); break;
    case 123:
        // Two lines are needed because scope 3 does not include the holder for this code; scope 5
        // covers it.
        push(241, 0, 1, 0, 3);
        push(241, 0, 1, 0, 5);
        break;
    case 124: push(131, 0, 50, 0, 1); break;
    case 125: push(81, 3, 6, 0, 1); break;
    case 126: push(145, 3, 0, 0, 1); break;
    case 127: push(240, 0, 1, 0, 1); break;
    case 128: push(207, 1, 1, 100, 4); break;
    case 129: push(239, 0, 1, 0, 2); break;
    case 130: push(124, 0, 30, 0, 2); break;
    case 131: push(125, 0, 30, 0, 3); break;
    case 132:
        push(242, 0, 1, 0, 3);
        push(242, 0, 1, 0, 5);
        break;
    case 133:
        push(244, 0, 1, 0, 3);
        push(244, 0, 1, 0, 5);
        break;
    case 134: push(3, 0, 30, 0, 5); break;
    default: break;
    }
    return n;
}

// Visits the members of both teams and each holder. The holder is called separately only when the
// member loop did not reach its slot, so it is not visited twice.
void each_member(void (*fn)(btl_member&))
{
    mjbtlteam* teams[2] = {g_sub.own, g_sub.other};
    for (mjbtlteam* t : teams) {
        if (!t)
            continue;
        const int lim = team_member_limit(*t);
        for (int i = 0; i < lim; ++i)
            fn(t->member[i]);
        if (lim <= TEAM_HOLDER_SLOT)
            fn(team_holder(*t));
    }
}

// The first live entry of a type goes.
void drop_first(btl_member& m, int type)
{
    // Marks the entry deleted and packs at once, so later searches do not meet it. Does nothing
    // when the type is absent.
    if (kouka_rec* k = kouka_find(m, type)) {
        k->del = 1;
        kouka_pack(m);
    }
}

void cleanup()
{
    seat_seal_set(g_sub.own, g_sub.own_seat);
    if (g_sub.w->waza_id == 217)
        g_sub.own->allstop_word = 1;
    each_member([](btl_member& m) {
        // The flag is cleared before the first line and looked at after the last, so an immunity
        // that was hit is removed once the whole skill is done and not between two of its lines.
        if (m.imm_hit_147) {
            kouka_del(m, KT_JAKUTAI_MUKOU);
            m.imm_hit_147 = 0;
        }
    });
    for (int q = 0; q < g_sub.queued; ++q) {
        btl_member* h = g_sub.queue[q];
        drop_first(*h, 67);
        // For the other team's holder the members lose one entry of type 67 each as well, so the
        // effect does not linger on them.
        if (h == g_sub.other_holder && g_sub.other) {
            const int lim = team_member_limit(*g_sub.other);
            for (int i = 0; i < lim; ++i)
                drop_first(g_sub.other->member[i], 67);
        }
    }
    g_sub.queued = 0;
    mjbtlteam* teams[2] = {g_sub.own, g_sub.other};
    for (mjbtlteam* t : teams) {
        // The team's current action holds its own skill record, so dis_turn is copied over from
        // the live record with the same uniq_id. If none is found the value stays.
        if (!t || !t->act.waza.in_use)
            continue;
        if (const waza_rec* live = kouka_waza_find(t->act.waza.uniq_id))
            t->act.waza.dis_turn = live->dis_turn;
    }
}

}  // namespace

int waza_kouka_sub_on(waza_rec* w, btl_member* owner, btl_member* target, char* out, size_t cap, mjbtlteam* own,
                      mjbtlteam* other, seat_rec* own_seat, seat_rec* other_seat, int, int)
{
    // The buffer is emptied before the argument checks, so a caller that gets 0 back does not read
    // old text.
    if (out && cap)
        out[0] = 0;
    if (!w || !owner || !out || cap == 0 || !own)
        return 0;
    // Starts from zeroed counts and an empty queue; leftovers from the previous skill would
    // distort landed_text and cleanup.
    g_sub = {};
    g_sub.w = w;
    g_sub.owner = owner;
    g_sub.target = target;
    g_sub.out = out;
    g_sub.cap = cap;
    g_sub.own = own;
    g_sub.other = other;
    g_sub.own_seat = own_seat;
    g_sub.other_seat = other_seat;
    g_sub.own_holder = &team_holder(*own);
    // Without another team the hostile lines fall on an empty holder copy
    // that nothing reads.
    static btl_member no_holder;
    // Cleared on every call because hostile lines of an earlier call may have left entries in it.
    std::memset(&no_holder, 0, sizeof no_holder);
    g_sub.other_holder = other ? &team_holder(*other) : &no_holder;

    if (w->waza_id == 388) {
        const ru3_sys* sys = g_ser_game ? &g_ser_game->sys : nullptr;
        const int mode = sys ? sys->rule_mode : 0;
        // A mode outside 0 to 9 uses the first name instead of reading past the table.
        cat(mode >= 0 && mode <= 9 ? rule_mode_name[mode] : rule_mode_name[0]);
        cat("がルールになった！！");
        g_sub.written = 1;
    }
    kouka_line lines[LINE_MAX];
    // The whole list is built before the first line runs, so what one line changes in NP or cards
    // does not alter the amounts build_lines computed.
    const int n = build_lines(lines);
    each_member([](btl_member& m) { m.imm_hit_147 = 0; });
    for (int i = 0; i < n; ++i)
        run_line(lines[i]);
    cleanup();
    landed_text();
    return g_sub.written;
}
