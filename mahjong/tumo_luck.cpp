// Drawing a tile with luck and skills (see tumo_luck.h).
#include "mahjong/tumo_luck.h"

#include "app/rand.h"
#include "mahjong/agari.h"
#include "mahjong/mati_ten.h"
#include "mahjong/naki.h"
#include "mahjong/rand_deck.h"
#include "mahjong/shape.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "skills/skill_links.h"

#include <cstring>

namespace {

// Decides which tile a seat draws next and brings it to the front of the wall. tumo_luck is the
// main path: it looks at the natural next tile, lets forced modes, the riichi chance, one-shot
// requests, win avoidance and luck rolls propose a replacement, then swaps that with the next tile
// and reads the wall again. The place is not marked taken here. The pickers answer 0 when they
// find nothing, which leaves the natural draw standing. They share hist and filter, so hist_make
// has to run for the seat before anything that reads hist.
constexpr int32_t KOUKA_NO_WIN_DRAW = 3;  // holder effect: draws miss the win

uint8_t hist[HAI_TABLE];    // hand tiles only
// 1 marks a kind to be preferred. Searches honour it on their first walk and ignore it on the
// second, so it sets an order of preference and rules nothing out.
uint8_t filter[HAI_TABLE];

int roll() { return rand_deck_a_get(); }
uint32_t rword() { return rand_get() & 0xFFFF; }

bool actor_ok(const mjgamechr* chr) { return chr && chr->seat && chr->team && ru3_sys_cur; }

void hist_make(const seat_rec* s)
{
    // hai_hist_make fills the shared hai_hist; working on a copy keeps the counts stable here even
    // if hai_hist is filled again for another hand.
    hai_hist_make(s);
    std::memcpy(hist, hai_hist, sizeof hist);
}

int walk_all(int s, int i)
{
    // Index 0 is no tile kind and is read as 1, so a full walk of 35 steps meets kind 1 twice:
    // from s = 33 it goes 33, 34, 1, 1, 2. Starts 0 and 1 both begin at kind 1.
    const int k = (s + i) % 35;
    return k == 0 ? 1 : k;
}

// Walks: the first kind the predicate accepts that yields a hidden copy.
template <typename Pred>
hai_code walk_suit(int base, int s, Pred&& ok)
{
    for (int i = 0; i < 9; ++i) {
        // The start may be any non-negative number, as it wraps within the suit: s = 12 begins at
        // base + 3 and ends at base + 2.
        const int k = (s + i) % 9 + base;
        if (ok(k))
            if (const hai_code c = yama_copy_find(k))
                return c;
    }
    return 0;
}

template <typename Pred>
hai_code walk_honors(int s, Pred&& ok)
{
    for (int i = 0; i < 7; ++i) {
        // Callers that pass a start of 0 to 7 reach the first honor from both 0 and 7, which makes
        // it the more frequent starting point.
        const int k = (s + i) % 7 + HAI_TON;
        if (ok(k))
            if (const hai_code c = yama_copy_find(k))
                return c;
    }
    return 0;
}

template <typename Pred>
hai_code walk_kinds(int s, Pred&& ok)
{
    for (int i = 0; i < 35; ++i) {
        const int k = walk_all(s, i);
        if (ok(k))
            if (const hai_code c = yama_copy_find(k))
                return c;
    }
    return 0;
}

auto any_kind = [](int) { return true; };

constexpr uint8_t YAOCHU_13[13] = {1, 9, 10, 18, 19, 27, 28, 29, 30, 31, 32, 33, 34};

// The range test comes before the table read, because tumo_tehai_pick asks about every index of a
// histogram, including 0.
bool is_yaochu(int k) { return k >= 1 && k <= HAI_KIND_MAX && hai_class[k] != 0; }

// The pair stage of the shape draw.
hai_code pair_stage()
{
    // Both walks use the same start, so the second one differs only in dropping the filter. A
    // single tile is what is looked for: drawing its twin makes the pair.
    const int r = roll();
    if (hai_code c = walk_kinds(r, [](int k) { return hist[k] == 1 && filter[k] == 1; }))
        return c;
    return walk_kinds(r, [](int k) { return hist[k] == 1; });
}

int triplet_start(int limit)
{
    int u = roll();
    // Rolls at or above the limit are folded onto 1 to 9, which favours the low kinds. With limit
    // 80 a roll of 85 becomes 85 % 9 + 1 = 5, and the sweep then begins at kind 6.
    if (u >= limit)
        u = u % 9 + 1;
    return u;
}

// Sweeps k = (u + i) mod 35, i = 1..34, first honouring the filter.
template <typename Pred>
hai_code triplet_sweep(int u, Pred&& ok)
{
    for (int sweep = 0; sweep < 2; ++sweep)
        for (int i = 1; i <= 34; ++i) {
            // Steps begin at 1, so the kind at the start itself is not tried: from u = 40 the walk
            // runs from 6 up to 34, then from 1 to 4, and kind 5 is left out in both sweeps.
            const int k = walk_all(u, i);
            if ((sweep == 1 || filter[k] == 1) && ok(k))
                if (const hai_code c = yama_copy_find(k))
                    return c;
        }
    return 0;
}

hai_code run_stage()
{
    const int v = roll();
    const int w = roll();
    // A v of 80 or more starts with the characters; otherwise w picks the first suit. The other
    // two follow in the order of BASES, so every suit is reached if nothing is found earlier.
    const int first = v >= 80 ? 0 : w % 3;
    static constexpr int BASES[3] = {1, 19, 10};  // characters, circles, bamboos
    for (int sweep = 0; sweep < 2; ++sweep) {
        uint8_t cnt[HAI_TABLE + 2];
        // The counts are copied afresh for each sweep, since removing complete runs below uses
        // them up.
        std::memcpy(cnt, hist, HAI_TABLE);
        cnt[HAI_TABLE] = cnt[HAI_TABLE + 1] = 0;
        for (int si = 0; si < 3; ++si) {
            const int base = BASES[(first + si) % 3];
            const int x = roll();
            for (int i = 0; i < 9; ++i) {
                const int n = (x + i) % 9;
                // A run cannot start on the 8 or 9 of a suit, so those are passed over; this also
                // keeps k + 2 inside the suit.
                if (n >= 7)
                    continue;
                const int k = base + n;
                // Complete runs are taken out first, so that only leftover tiles ask for a
                // partner. The start x decides which run goes: with 1, 2, 3, 4 held, x = 0 removes
                // 1-2-3 and the 4 then asks for a 5, while x = 1 removes 2-3-4 and the 1 then asks
                // for a 2.
                while (cnt[k] && cnt[k + 1] && cnt[k + 2]) {
                    --cnt[k];
                    --cnt[k + 1];
                    --cnt[k + 2];
                }
            }
            for (int i = 0; i < 9; ++i) {
                const int n = (x + i) % 9;
                if (n >= 7)
                    continue;
                const int k = base + n;
                if (!cnt[k] || (sweep == 0 && filter[k] != 1))
                    continue;
                if (cnt[k + 2] && !cnt[k + 1] && roll() < 34)
                    if (const hai_code c = yama_copy_find(k + 1))
                        return c;
                // k + 1 comes before k + 2, which is tried only when k + 1 is held or has no copy
                // to give. On k = 4, a lone 4 draws a 5, and 4 with 5 draws a 6.
                if (!cnt[k + 1])
                    if (const hai_code c = yama_copy_find(k + 1))
                        return c;
                if (!cnt[k + 2])
                    if (const hai_code c = yama_copy_find(k + 2))
                        return c;
            }
        }
    }
    return 0;
}

}  // namespace

hai_code yama_copy_find(int kind)
{
    // Any number may be passed: a kind outside the range, or one with all four copies used, gives
    // 0. Otherwise the lowest unused copy is returned.
    if (kind < 1 || kind > HAI_KIND_MAX || hai_used_count(kind) >= 4)
        return 0;
    for (int copy = 0; copy < 4; ++copy)
        if (!hai_used_chk(hai_make(kind, copy)))
            return hai_make(kind, copy);
    return 0;
}

hai_code tumo_mode_pick(mjgamechr* chr, int mode, int count, hai_code last)
{
    if (!actor_ok(chr))
        return 0;
    seat_rec* s = chr->seat;
    // The counts are rebuilt on each call, so the modes see the hand as it is now, and one roll
    // then gives the starting point for most of them.
    hist_make(s);
    const int r = roll();
    auto held = [](int n) { return [n](int k) { return hist[k] == n; }; };
    switch (mode) {
    case 1:
        return walk_suit(HAI_MAN1, r, any_kind);
    case 2:
        return walk_suit(HAI_PIN1, r, any_kind);
    case 3:
        return walk_suit(HAI_SOU1, r, any_kind);
    case 4:
        return walk_honors(r, any_kind);
    case 5:
    case 6: {
        // Mode 5 looks for single tiles to turn into pairs, mode 6 for pairs to turn into
        // triplets. Dora kinds go first, and any kind held that often is the fallback.
        const int n = mode == 5 ? 1 : 2;
        if (hai_code c = walk_kinds(r, [n](int k) { return dora_count(k) > 0 && hist[k] == n; }))
            return c;
        return walk_kinds(r, held(n));
    }
    case 7:
        return walk_kinds(r % 35, [](int k) { return dora_count(k) > 0 && hist[k] < 4; });
    case 8: {
        auto value = [s](int k) { return yakuhai_chk(s, hai_make(k, 0)); };
        // The chance of completing a value pair grows with count: 2 gives a bound of 2 * 5 + 50 =
        // 60 for the roll. If that fails, a single honor may be paired, and the last walk takes
        // any value honor of which fewer than four are held.
        if (roll() < count * 5 + 50)
            if (hai_code c = walk_honors(r % 7, [&](int k) { return value(k) && hist[k] == 2; }))
                return c;
        if (roll() < 80)
            if (hai_code c = walk_honors(r % 7, [&](int k) { return value(k) && hist[k] == 1; }))
                return c;
        return walk_honors(r % 7, [&](int k) { return value(k) && hist[k] < 4; });
    }
    case 9:
        return yama_copy_find(HAI_HAKU);
    case 10:
        return yama_copy_find(HAI_HATU);
    case 11:
        return yama_copy_find(HAI_TYUN);
    case 12:
        // The low six bits of the earlier tile serve as the kind. With no earlier tile, 0 gives
        // kind 0, for which yama_copy_find answers 0.
        return yama_copy_find(last & 63);
    case 13: {
        const int st = r % 7;
        for (int i = 0; i < 4; ++i) {
            // Only the four honors from HAI_TON on are visited. The start of 0 to 6 is reduced to
            // four values, so the first three come up from two starts each and the fourth from
            // one.
            const int k = (st + i) % 4 + HAI_TON;
            if (hist[k] < 4)
                if (const hai_code c = yama_copy_find(k))
                    return c;
        }
        return 0;
    }
    case 14:
        for (int i = 0; i < 13; ++i)
            if (const hai_code c = yama_copy_find(YAOCHU_13[(r + i) % 13]))
                return c;
        return 0;
    default:
        return 0;
    }
}

hai_code tumo_tehai_pick(mjgamechr* chr)
{
    if (!actor_ok(chr))
        return 0;
    seat_rec* s = chr->seat;
    mjbtlteam* team = chr->team;

    shape_rec sh;
    hand_shape(s, sh);
    const int R = sh.run_cnt + sh.chi_cnt + sh.partial_cnt;
    const int P = sh.triplet_cnt + sh.pon_cnt + sh.ankan_cnt + sh.minkan_cnt;
    const int Q = sh.pair_cnt + sh.head_cnt;
    const int M = sh.chi_cnt + sh.pon_cnt + sh.ankan_cnt + sh.minkan_cnt;
    const int S = sh.isolated_cnt;
    // Isolated tiles can grow either way, so they count in both shares and twice in the total.
    // With Q 1, P 1, R 2 and S 3 the total is 10, which gives 40 for triplets, 50 for runs and a
    // remainder of 10. A total of 0 leaves share[0] at 100 and avoids the division.
    const int total = Q + P + R + 2 * S;
    if (total > 0) {
        team->share[1] = (P + S) * 100 / total;
        team->share[2] = (R + S) * 100 / total;
    } else {
        team->share[1] = team->share[2] = 0;
    }
    team->share[0] = 100 - team->share[2] - team->share[1];
    act_jk(team, s);

    // This has to precede tumo_jihai_bal and all the stages below, which read hist without
    // building it. A filter of all ones means no preference.
    hist_make(s);
    std::memset(filter, 1, sizeof filter);
    if (chr->plain_req[PLAIN_REQ_HONOR_BAL])
        if (const hai_code c = tumo_jihai_bal())
            return c;

    // Thirteen orphans.
    if (sh.yaochu_var >= 8) {
        int tiles = 0, kinds = 0;
        bool pair = false;
        for (int k : YAOCHU_13) {
            tiles += hist[k];
            kinds += hist[k] > 0;
            pair = pair || hist[k] >= 2;
        }
        // list collects the kinds still missing, at most three here. Without a pair, one randomly
        // chosen held kind joins them: with twelve different kinds held, the missing one and a
        // twin compete for the draw, and with all thirteen only the twin is left.
        if (kinds >= 10 && tiles >= 11) {
            int list[14];
            int n = 0;
            for (int k : YAOCHU_13)
                if (!hist[k])
                    list[n++] = k;
            if (!pair && kinds > 0) {
                int pick = roll() % kinds;
                for (int k : YAOCHU_13)
                    if (hist[k] && pick-- == 0) {
                        list[n++] = k;
                        break;
                    }
            }
            if (n > 0) {
                const int r = roll();
                for (int i = 0; i < n; ++i)
                    if (const hai_code c = yama_copy_find(list[(r + 1 + i) % n]))
                        return c;
            }
        }
    }
    bool pair_again = false;
    if (sh.yaochu_var >= 10) {
        for (int k = 0; k < HAI_TABLE; ++k)
            filter[k] = is_yaochu(k) && hist[k] == 0;
        pair_again = true;
    }

    // Seven pairs.
    if (P <= 2 && M == 0) {
        bool run = false;
        // Any call or kan rules this out through M. Four in toitu_cnt go for pairs only on a roll
        // below 35, and only with Q at 3 or more. Five or more go for it outright, except with P 2
        // and Q 3, where the hand is also close to triplets and the roll must be below 50.
        if (Q >= 3 && sh.toitu_cnt == 4)
            run = roll() < 35;
        else if (sh.toitu_cnt >= 5)
            run = !(P == 2 && Q == 3) || roll() < 50;
        if (run)
            if (const hai_code c = pair_stage())
                return c;
    }
    if (pair_again)
        if (const hai_code c = pair_stage())
            return c;

    const int32_t trip_t = team->tend[1], run_t = team->tend[2];
    for (int pass = 0; pass < 4; ++pass) {
        if (pass >= 2)
            std::memset(filter, 1, sizeof filter);
        int t = roll();
        // While runs are the stronger tendency, the first two passes set t out of reach and go
        // straight to run_stage; the last two let the roll decide. With trip_t 30 and run_t 60,
        // triplets get their first chance in pass 2, on a roll of 30 or less.
        if (pass < 2 && trip_t < run_t)
            t = 1000;
        if (t <= trip_t) {
            // About half the time pairs alone are searched first, so a triplet is completed before
            // a single tile is paired; the sweep after it accepts both.
            if (roll() & 2)
                if (const hai_code c = triplet_sweep(triplet_start(90), [](int k) { return hist[k] == 2; }))
                    return c;
            if (const hai_code c =
                    triplet_sweep(triplet_start(80), [](int k) { return hist[k] == 1 || hist[k] == 2; }))
                return c;
        }
        if (const hai_code c = run_stage())
            return c;
    }
    return 0;
}

hai_code tumo_hazure_pick(mjgamechr* chr)
{
    if (!actor_ok(chr) || !tenpaichk(chr->seat))
        return 0;
    seat_rec* s = chr->seat;
    const int slot = tumo_slot(s);
    const uint8_t saved = s->hai[slot];
    const int st = roll() % 35;
    hai_code found = 0;
    for (int i = 0; i < 35 && !found; ++i) {
        const int k = walk_all(st, i);
        if (hai_used_count(k) >= 4)
            continue;
        const hai_code c = yama_copy_find(k);
        if (!c)
            continue;
        // Each candidate is tried in the drawn-tile slot itself, and the first one for which
        // agari_list counts no win is kept. The slot has to be restored on every round, including
        // the successful one, because this only picks a tile and must not change the hand. A seat
        // that is not tenpai gets 0 before any trial.
        s->hai[slot] = c;
        if (agari_list(s) == 0)
            found = c;
        s->hai[slot] = saved;
    }
    return found;
}

hai_code tumo_agari_pick(mjgamechr* chr)
{
    if (!actor_ok(chr))
        return 0;
    const uint8_t saved = chr->seat->tumo;
    // The flag is raised so that the search judges the hand as a self-draw, then put back, since
    // the tile has not been drawn yet.
    chr->seat->tumo = 1;
    const hai_code c = tumo_agari_find(chr, 0);
    chr->seat->tumo = saved;
    return c;
}

hai_code tumo_jihai(mjgamechr* chr)
{
    return actor_ok(chr) ? walk_honors(static_cast<int>(rword() % 8), any_kind) : 0;
}
hai_code tumo_manzu(mjgamechr* chr)
{
    return actor_ok(chr) ? walk_suit(HAI_MAN1, static_cast<int>(rword() % 9), any_kind) : 0;
}
hai_code tumo_souzu(mjgamechr* chr)
{
    return actor_ok(chr) ? walk_suit(HAI_SOU1, static_cast<int>(rword() % 9), any_kind) : 0;
}
hai_code tumo_pinzu(mjgamechr* chr)
{
    return actor_ok(chr) ? walk_suit(HAI_PIN1, static_cast<int>(rword() % 9), any_kind) : 0;
}

hai_code tumo_jihai_bal()
{
    int twice = 0, once = 0;
    for (int k = HAI_TON; k <= HAI_TYUN; ++k) {
        twice += hist[k] == 2;
        once += hist[k] == 1;
    }
    // With fewer than six honor kinds held once or twice, a pair is raised to a triplet first;
    // from six on, singles are paired first. Two pairs and three singles make 5 and draw for a
    // pair, one more single tips it over. Both paths then go on to kinds held fewer than three
    // times, and finally to any honor.
    if (twice + once < 6) {
        if (hai_code c = walk_honors(static_cast<int>(rword() % 8), [](int k) { return hist[k] == 2; }))
            return c;
    }
    if (hai_code c = walk_honors(static_cast<int>(rword() % 8), [](int k) { return hist[k] == 1; }))
        return c;
    if (hai_code c = walk_honors(static_cast<int>(rword() % 8), [](int k) { return hist[k] < 3; }))
        return c;
    return walk_honors(static_cast<int>(rword() % 8), any_kind);
}

hai_code tumo_luck(mjgamechr* chr)
{
    if (!actor_ok(chr))
        return 0;
    seat_rec* s = chr->seat;
    mjbtlteam* team = chr->team;
    const hai_code next = yama_next_hai();
    int32_t shape = team->luck[1], riichi = team->luck[2], tenpai = team->luck[3];

    const int slot = tumo_slot(s);
    // The natural tile can be tested only while the drawn-tile slot is empty; otherwise wins_now
    // stays false.
    bool wins_now = false;
    if (s->hai[slot] == 0 && next)
        wins_now = agari_list_in(s, slot, next) > 0;
    // A marked win that comes up naturally is settled here. With chosen set, the one-shot requests
    // stay pending for a later draw.
    hai_code chosen = team->win_mark && wins_now ? next : 0;
    for (int i = PLAIN_REQ_MAN; i < PLAIN_REQ_COUNT; ++i)
        chr->plain_req[i] = 0;

    hai_code kept = 0;
    // The natural tile is remembered now and overrides every choice at the end. The steps between
    // still run, so requests that are set can be used up by this draw.
    if (team->tumo_sel[TUMO_SEL_NATURAL]) {
        shape = riichi = tenpai = 0;
        kept = next;
        if (ru3_sys_cur->mode == MJ_LAYOUT_P4) {
            shape = team->luck[1];
            riichi = team->luck[2];
            tenpai = team->luck[3];
        }
    }

    // A forced mode of an initial-hand skill.
    bool exchange = true;
    const int32_t forced = team->draw_mode;
    if (forced) {
        // Cleared before it is acted on, so that a forced mode holds for a single draw.
        team->draw_mode = 0;
        if (forced == DRAW_MODE_WIN) {
            uint32_t table[MATI_TABLE];
            mati_ten_get(s, table);
            int st = static_cast<int>(rword() % 35);
            for (int i = 0; i < 35; ++i) {
                // The walk starts one past the random place and, like walk_all, reads index 0 as
                // kind 1. The first wait with an unused copy is moved to the front; if none has
                // one, the natural tile is returned. This path returns early, so last_tumo, the
                // requests and the natural-draw selection are left as they are.
                st = (st + 1) % 35;
                const int k = st == 0 ? 1 : st;
                if (!table[k])
                    continue;
                if (const hai_code c = yama_copy_find(k)) {
                    yama_swap(c, next);
                    break;
                }
            }
            return yama_next_hai();
        }
        // Every other mode keeps the draw natural: a tenpai seat takes it at
        // once, any other seat still has its requests consumed below.
        shape = riichi = tenpai = 0;
        // Later steps may still choose a tile, but without the exchange the result remains the
        // natural one.
        exchange = false;
        if (tenpaichk(s))
            return next;
    }

    // The first draw after riichi.
    bool riichi_given = false;
    if (s->riti) {
        const bool bonus = team->riichi_bonus[0] >= 100 || team->riichi_bonus[1] >= 100;
        // Each bonus of 100 or more adds a flat 100, so a riichi luck of 20 with one bonus gives
        // 120 to roll against.
        const int32_t chance =
            riichi + (team->riichi_bonus[0] >= 100 ? 100 : 0) + (team->riichi_bonus[1] >= 100 ? 100 : 0);
        // sute_set stores turn_cnt in riti_turn and then raises it. A riichi on turn 5 leaves 5
        // and 6, which match here; after the next discard turn_cnt is 7 and the chance is gone.
        if (s->turn_cnt == s->riti_turn + 1) {
            // With both luck values at 0, the luck rolls further down give this draw no second
            // chance at a win or a shape tile.
            tenpai = 0;
            shape = 0;
            const int r = roll();
            if (wins_now) {
                if (r < chance)
                    chosen = next;
            } else if (r < chance) {
                chosen = tumo_agari_pick(chr);
                if (chosen) {
                    team->win_mark = 1;
                    riichi_given = true;
                }
            }
            if (bonus && chosen) {
                const uint8_t saved = s->tumo;
                s->tumo = 1;
                // With a bonus, a chosen win must also be found by tumo_agari_find called with 1.
                // If it is not, the choice is dropped, but a riichi_given set just above stays
                // set, so requests and luck rolls are still skipped.
                const hai_code q = tumo_agari_find(chr, 1);
                s->tumo = saved;
                if (!q) {
                    chosen = 0;
                } else {
                    chosen = tumo_agari_pick(chr);
                    if (chosen)
                        riichi_given = true;
                }
            }
        }
    }

    // One-shot requests: every set one is consumed, the last decides.
    if (!riichi_given && !chosen) {
        int32_t* req = team->draw_req;
        // Each request is cleared before its draw, and its answer replaces the earlier one even
        // when it is 0. With dora and red both set, both are used up and red decides; if no red
        // copy is left, nothing is chosen.
        auto take = [&](int i, auto&& draw) {
            if (req[i]) {
                const int32_t v = req[i];
                req[i] = 0;
                chosen = draw(v);
            }
        };
        // The request value carries the count one too high: a value of 3 passes 2, which gives the
        // pair step of mode 8 a bound of 60.
        take(DRAW_REQ_VALUE_HONOR, [&](int32_t v) { return tumo_mode_pick(chr, 8, v - 1, 0); });
        take(DRAW_REQ_DORA, [&](int32_t) { return tumo_mode_pick(chr, 7, 10, 0); });
        take(DRAW_REQ_SAME_KIND, [&](int32_t) {
            return tumo_mode_pick(chr, 12, 10, static_cast<hai_code>(team->last_tumo & 0xFF));
        });
        take(DRAW_REQ_TRIPLET, [&](int32_t) { return tumo_mode_pick(chr, 6, 10, 0); });
        take(DRAW_REQ_PAIR, [&](int32_t) { return tumo_mode_pick(chr, 5, 10, 0); });
        take(DRAW_REQ_SHAPE, [&](int32_t) { return tumo_tehai_pick(chr); });
        take(DRAW_REQ_MAN, [&](int32_t) { return tumo_mode_pick(chr, 1, 10, 0); });
        take(DRAW_REQ_PIN, [&](int32_t) { return tumo_mode_pick(chr, 2, 10, 0); });
        take(DRAW_REQ_SOU, [&](int32_t) { return tumo_mode_pick(chr, 3, 10, 0); });
        take(DRAW_REQ_HONOR, [&](int32_t) { return tumo_mode_pick(chr, 4, 10, 0); });
        take(DRAW_REQ_WHITE, [&](int32_t) { return tumo_mode_pick(chr, 9, 10, 0); });
        take(DRAW_REQ_GREEN, [&](int32_t) { return tumo_mode_pick(chr, 10, 10, 0); });
        take(DRAW_REQ_RED, [&](int32_t) { return tumo_mode_pick(chr, 11, 10, 0); });
        // This counter comes after all the requests and so overrides them. It is only read here,
        // not cleared, so it acts on every draw that gets this far.
        if (team->team_cnt[TEAM_CNT_DRAW_MODE13])
            chosen = tumo_mode_pick(chr, 13, 10, 0);
    }

    chr->skill_draw_mode = 0;
    // This applies only while nothing is chosen, so a win given above is not taken away. A seat
    // that is not tenpai gets 0 back and goes on to the luck rolls.
    if (!chosen && kouka_sum(team->member[TEAM_HOLDER_SLOT], KOUKA_NO_WIN_DRAW) >= 100)
        chosen = tumo_hazure_pick(chr);

    // The luck rolls.
    if (!wins_now && !chosen && !riichi_given) {
        bool done = false;
        if (roll() < tenpai && tenpaichk(s)) {
            chosen = tumo_agari_pick(chr);
            // Shape luck is dropped even when no winning tile could be found, so a lucky tenpai
            // roll that comes to nothing is not turned into a shape pick.
            shape = 0;
            done = chosen != 0;
        }
        if (!done) {
            if (roll() < shape) {
                chosen = tumo_tehai_pick(chr);
            } else {
                if (chr->plain_req[PLAIN_REQ_HONOR_BAL])
                    chosen = tumo_jihai(chr);
                if (chr->plain_req[PLAIN_REQ_MAN])
                    chosen = tumo_manzu(chr);
                if (chr->plain_req[PLAIN_REQ_SOU])
                    chosen = tumo_souzu(chr);
                if (chr->plain_req[PLAIN_REQ_PIN])
                    chosen = tumo_pinzu(chr);
                if (chr->plain_req[PLAIN_REQ_HONOR])
                    chosen = tumo_jihai(chr);
            }
        }
    }

    // This overrides whatever was chosen above, a win included. When the seat is not tenpai the
    // picker gives 0 and the natural tile is drawn.
    if (team->no_win_req) {
        team->no_win_req = 0;
        chosen = tumo_hazure_pick(chr);
    }
    // Coming last, the natural selection beats even the no-win request, and it is cleared so that
    // it covers one draw.
    if (team->tumo_sel[TUMO_SEL_NATURAL]) {
        team->tumo_sel[TUMO_SEL_NATURAL] = 0;
        if (kept)
            chosen = kept;
    }
    hai_code result = next;
    if (exchange && chosen) {
        // The two tiles trade places instead of one being overwritten, so the wall keeps the same
        // set of tiles. The result is then read back from the wall, where the draw itself will
        // find it.
        yama_swap(chosen, next);
        result = yama_next_hai();
    }
    // Remembered for the next draw, where DRAW_REQ_SAME_KIND looks for another copy of this kind.
    team->last_tumo = result;
    return result;
}
