// The computer's general discard rules: isolated tiles, lone honours and the
// leftovers of the block cuts. Works on the chain's own counts of the hand
// (never on hai_hist, which the tests it calls overwrite); owns nothing.
#include "mahjong/cpu_nokori.h"

#include "app/rand.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/rand_deck.h"
#include "mahjong/yama.h"
#include "match/mjgamechr.h"
#include "skills/skill_links.h"

#include <cstring>

// Picks discards by cutting the hand into sets, pairs and partials and looking at what is left
// over. The nokori_take functions each strip one sort of block from nine counts; nokori_suit and
// nokori_jihai run them in several orders and keep the leftovers of each, and the _s forms reduce
// that to one tile. The cpu_sute functions count the hand, walk such records or the shape blocks
// from random starts, and stop at the first kind choose_kind accepts. Their result is the actor's
// sute_sel, untouched when nothing is accepted. Groups 0 to 2 are the suits, 3 to 9 one honour
// each.
const int nokori_group_first[NOKORI_GROUPS] = {HAI_MAN1, HAI_PIN1, HAI_SOU1, 28, 29, 30, 31, 32, 33, 34};

namespace {

int sum9(const uint8_t w[9])
{
    int n = 0;
    for (int i = 0; i < 9; ++i)
        n += w[i];
    return n;
}

// Keeps w as the order's result when it leaves fewer tiles than kept so far.
void keep_if_fewer(nokori_rec* rec, int order, const uint8_t w[9], bool first_try)
{
    // On a tie the earlier result stays. first_try must be set on an order's first result, because
    // the zeroed record would otherwise look like a perfect cut that nothing can beat.
    const int n = sum9(w);
    if (first_try || n < rec->left_cnt[order]) {
        std::memcpy(rec->left[order], w, 9);
        rec->left_cnt[order] = n;
    }
}

void finish(nokori_rec* rec)
{
    // Turns the leftover counts of each order into a list of kinds, lowest first, which
    // single_leftover and nokori_suit_s read from the front. Among orders with equally few tiles
    // the lowest index is best.
    rec->best_left = rec->left_cnt[0];
    rec->best_order = 0;
    for (int o = 0; o < rec->orders; ++o) {
        int n = 0;
        for (int i = 0; i < rec->kinds; ++i)
            for (int c = 0; c < rec->left[o][i] && n < 14; ++c)
                rec->list[o][n++] = static_cast<uint8_t>(rec->first + i);
        if (rec->left_cnt[o] < rec->best_left) {
            rec->best_left = rec->left_cnt[o];
            rec->best_order = o;
        }
    }
}

// The walks of the honours from a fresh start.
int honour_at(uint32_t s, int i) { return static_cast<int>((s + static_cast<uint32_t>(i)) % 7) + HAI_TON; }

bool choose_kind(mjgamechr* a, int kind)
{
    // A kind without a usable slot leaves sute_sel alone and returns false, so callers simply go
    // on to their next candidate; true means the discard is settled.
    const int slot = cpu_first_safe_slot(a, kind);
    if (slot < 0)
        return false;
    a->sute_sel = slot;
    return true;
}

// An honour held four times, walking the honour records from the roll.
bool honour_four(mjgamechr* a, const uint8_t hist[HAI_TABLE])
{
    // The fourth copy of an honour has no use beside a triplet, as honours form no runs, so it is
    // a natural discard.
    const int r = rand_deck_a_get();
    for (int i = 0; i < 7; ++i) {
        const int kind = HAI_TON + (r + i) % 7;
        if (hist[kind] == 4 && choose_kind(a, kind))
            return true;
    }
    return false;
}

// The leftover tile of a record's best order when it is exactly one.
int single_leftover(const nokori_rec& rec) { return rec.best_left == 1 ? rec.list[rec.best_order][0] : 0; }

void build_groups(const uint8_t hist[HAI_TABLE], nokori_rec recs[NOKORI_GROUPS])
{
    for (int g = 0; g < 3; ++g)
        nokori_suit(hist, nokori_group_first[g], &recs[g]);
    for (int g = 3; g < NOKORI_GROUPS; ++g)
        nokori_jihai(hist, nokori_group_first[g], &recs[g]);
}

bool held(const uint8_t hist[HAI_TABLE], int kind) { return kind >= 1 && kind <= HAI_KIND_MAX && hist[kind] > 0; }

// Held count at number n of the suit starting at first, 0 outside the suit.
int at_num(const uint8_t hist[HAI_TABLE], int first, int n) { return n >= 1 && n <= 9 ? hist[first + n - 1] : 0; }

}  // namespace

void nokori_take_pair(uint8_t w[9], int p)
{
    // Does nothing below two copies; nokori_suit relies on that to get a no-pair result from the
    // same steps.
    if (w[p] >= 2)
        w[p] = static_cast<uint8_t>(w[p] - 2);
}
void nokori_take_triplets(uint8_t w[9])
{
    for (int i = 0; i < 9; ++i)
        if (w[i] >= 3)
            w[i] = static_cast<uint8_t>(w[i] - 3);
}
void nokori_take_runs(uint8_t w[9])
{
    // Goes upwards once and takes at most one run from each start: 1 2 3 4 5 loses 1 2 3 and keeps
    // 4 5. The bound of 6 keeps i + 2 inside the nine counts.
    for (int i = 0; i <= 6; ++i)
        if (w[i] && w[i + 1] && w[i + 2]) {
            --w[i];
            --w[i + 1];
            --w[i + 2];
        }
}
void nokori_take_partials(uint8_t w[9])
{
    // Neighbours go first and gapped pairs only from what remains, so 1 3 4 loses 3 4 and keeps
    // the 1, where taking 1 3 first would keep the 4.
    for (int i = 0; i <= 7; ++i)
        if (w[i] && w[i + 1]) {
            --w[i];
            --w[i + 1];
        }
    for (int i = 0; i <= 6; ++i)
        if (w[i] && w[i + 2]) {
            --w[i];
            --w[i + 2];
        }
}
void nokori_suit(const uint8_t hist[HAI_TABLE], int first, nokori_rec* rec)
{
    std::memset(rec, 0, sizeof *rec);
    rec->first = first;
    rec->kinds = 9;
    rec->orders = NOKORI_ORDERS;
    for (int i = 0; i < 9; ++i) {
        rec->cnt[i] = hist[first + i];
        rec->total += hist[first + i];
    }
    uint8_t w[9];
    uint8_t partials[9];
    std::memcpy(partials, rec->cnt, 9);
    // The partials do not depend on the pair position, so they are stripped once and order 4 only
    // tries pairs on this remainder.
    nokori_take_partials(partials);
    // Where no pair can be taken at p, an order gives what it gave at the
    // first such p, and a result kept again leaves no fewer tiles than the
    // one kept: only the first of them is worked out.
    bool plain_done = false, partials_done = false;
    // Orders 0 and 1 try each pair position and differ in whether triplets or runs go first. For 1
    // 2 3 4 4, taking no pair leaves 4 4 after the run, but the pair at 4 leaves nothing, so order
    // 0 ends with 0. Position 0 is worked out whatever it holds, which gives each order its first
    // result.
    for (int p = 0; p < 9; ++p) {
        if (rec->cnt[p] >= 2 || !plain_done) {
            plain_done = plain_done || rec->cnt[p] < 2;
            std::memcpy(w, rec->cnt, 9);
            nokori_take_pair(w, p);
            nokori_take_triplets(w);
            nokori_take_runs(w);
            keep_if_fewer(rec, 0, w, p == 0);

            std::memcpy(w, rec->cnt, 9);
            nokori_take_pair(w, p);
            nokori_take_runs(w);
            nokori_take_triplets(w);
            keep_if_fewer(rec, 1, w, p == 0);
        }
        if (partials[p] >= 2 || !partials_done) {
            partials_done = partials_done || partials[p] < 2;
            std::memcpy(w, partials, 9);
            nokori_take_pair(w, p);
            keep_if_fewer(rec, 4, w, p == 0);
        }
    }
    // Orders 2 and 3 set no pair aside and so have one result each, stored without comparison. For
    // 1 2 3 4 4 both leave two tiles.
    std::memcpy(w, rec->cnt, 9);
    nokori_take_triplets(w);
    nokori_take_runs(w);
    keep_if_fewer(rec, 2, w, true);
    std::memcpy(w, rec->cnt, 9);
    nokori_take_runs(w);
    nokori_take_triplets(w);
    keep_if_fewer(rec, 3, w, true);
    finish(rec);
}

void nokori_jihai(const uint8_t hist[HAI_TABLE], int kind, nokori_rec* rec)
{
    std::memset(rec, 0, sizeof *rec);
    rec->first = kind;
    rec->kinds = 1;
    rec->orders = 2;
    rec->cnt[0] = hist[kind];
    rec->total = hist[kind];
    // Order 0 takes a pair first, order 1 a triplet. Four copies leave 2 and 1, so order 1 is best
    // and one tile is left over; two or three copies leave nothing in one of the orders.
    int n = hist[kind];
    if (n >= 2)
        n -= 2;
    if (n >= 3)
        n -= 3;
    rec->left[0][0] = static_cast<uint8_t>(n);
    rec->left_cnt[0] = n;
    n = hist[kind] >= 3 ? hist[kind] - 3 : hist[kind];
    rec->left[1][0] = static_cast<uint8_t>(n);
    rec->left_cnt[1] = n;
    finish(rec);
}

void nokori_suit_s(const uint8_t hist[HAI_TABLE], int first, nokori_small* rec)
{
    nokori_rec full;
    nokori_suit(hist, first, &full);
    // The no-pair order (triplets, then runs) wins ties.
    const int o = full.left_cnt[2] <= full.left_cnt[0] ? 2 : 0;
    rec->left = full.left_cnt[o];
    // The list runs upwards, so this is the lowest leftover kind; 0 goes with an empty remainder.
    rec->kind = full.left_cnt[o] ? full.list[o][0] : 0;
}

void nokori_jihai_s(const uint8_t hist[HAI_TABLE], int kind, nokori_small* rec)
{
    const int n = hist[kind];
    // The smaller remainder of taking a pair or a triplet: 1 copy leaves 1, 2 and 3 leave 0, and 4
    // leave 1.
    const int after_pair = n >= 2 ? n - 2 : n;
    const int after_triplet = n >= 3 ? n - 3 : n;
    rec->left = after_pair <= after_triplet ? after_pair : after_triplet;
    rec->kind = rec->left ? kind : 0;
}

void cpu_sute_jihai(mjgamechr* a, const shape_rec* shape)
{
    const seat_rec* s = a->seat;
    uint8_t hist[HAI_TABLE];
    cpu_hist(a, hist);
    int suit_tiles[3] = {};
    for (int k = 1; k <= 27; ++k)
        suit_tiles[hai_suit[k]] += hist[k];
    int many = 0, lone = 0;
    for (int t : suit_tiles) {
        many += t >= 2;
        lone += t == 1;
    }
    // The unseen copies are counted only when a single honour asks for them.
    uint8_t unseen[HAI_TABLE];
    bool counted = false;
    auto unseen_of = [&](int k) {
        if (!counted) {
            hai_unseen_count(unseen, s, (a->team ? team_sub190_pct(*a->team) : 0) != 0 ? 1 : 0);
            counted = true;
        }
        return unseen[k];
    };

    int singles = 0, doubles = 0, first_dead = 0;
    for (int k = HAI_TON; k <= HAI_TYUN; ++k) {
        if (hist[k] == 1) {
            ++singles;
            // A single honour whose other copies are all accounted for can never become a pair, so
            // the lowest such kind goes before any other rule.
            if (!first_dead && unseen_of(k) == 0 && cpu_safe_kind(a, k))
                first_dead = k;
        } else if (hist[k] >= 2) {
            ++doubles;
        }
    }
    if (first_dead && choose_kind(a, first_dead))
        return;

    int blocks = 0;
    for (const shape_suit& sec : shape->suit)
        blocks += sec.block_cnt;
    // With so many blocks the hand is scattered. Winds that are neither the round's nor the seat's
    // go first; the second walk, from a new start, accepts any honour held once.
    if (blocks >= 10) {
        const int round = HAI_TON + ru3_sys_cur->bakaze;
        const int own = HAI_TON + s->ba;
        uint32_t st = rand_get() & 0xFFFF;
        for (int i = 0; i < 7; ++i) {
            const int k = honour_at(st, i);
            if (hist[k] == 1 && k != round && k != own && k < HAI_HAKU && cpu_safe_kind(a, k) && choose_kind(a, k))
                return;
        }
        st = rand_get() & 0xFFFF;
        for (int i = 0; i < 7; ++i) {
            const int k = honour_at(st, i);
            if (hist[k] == 1 && cpu_safe_kind(a, k) && choose_kind(a, k))
                return;
        }
    }

    // The hand is almost one suit: exactly one suit holds two tiles or more. Either both other
    // suits have one stray tile each and there is no single honour, or one suit has a stray beside
    // an honour pair or exactly one single honour. Eleven bamboos, one circle and two easts fit
    // the second form, and the circle goes.
    const bool lone_rule = (singles == 0 && lone >= 2 && many == 1) ||
                           ((doubles > 0 || singles == 1) && lone == 1 && many == 1);
    if (lone_rule) {
        // The bamboos, else the circles, else the characters.
        for (int first : {HAI_SOU1, HAI_PIN1, HAI_MAN1}) {
            if (suit_tiles[hai_suit[first]] != 1)
                continue;
            for (int k = first; k < first + 9; ++k)
                if (hist[k] == 1 && choose_kind(a, k))
                    return;
            // Only the first suit with a stray is tried; if its tile has no usable slot, the rule
            // ends without turning to the next suit.
            break;
        }
    }

    for (int want = 1; want <= 2; ++want) {
        // Single honours with one unseen copy go from turn 8 and those with two from turn 12. At
        // turn 9 only the first pass runs, and an early turn ends both.
        if (s->turn_cnt <= (want == 1 ? 7 : 11))
            break;
        const uint32_t st = rand_get() & 0xFFFF;
        for (int i = 0; i < 7; ++i) {
            const int k = honour_at(st, i);
            if (hist[k] == 1 && unseen_of(k) == want && choose_kind(a, k))
                return;
        }
    }
}

void cpu_sute_koritu(mjgamechr* a, const shape_rec* shape)
{
    uint8_t hist[HAI_TABLE];
    cpu_hist(a, hist);
    int isolated[4] = {}, block_tiles[4] = {};
    for (int g = 0; g < 4; ++g) {
        const shape_suit& sec = shape->suit[g];
        for (int i = 0; i < sec.block_cnt && i < SHAPE_BLOCK_MAX; ++i)
            switch (sec.block[i].type) {
            case SHAPE_ISOLATED: ++isolated[g]; break;
            case SHAPE_PAIR:
            case SHAPE_HEAD:
            case SHAPE_PARTIAL: block_tiles[g] += 2; break;
            case SHAPE_RUN:
            case SHAPE_TRIPLET:
            case SHAPE_ANKAN:
            case SHAPE_CHI:
            case SHAPE_PON:
            case SHAPE_MINKAN: block_tiles[g] += 3; break;
            default: break;
            }
    }

    // The honour rules have the first say. The test below takes any slot from 0 up as their
    // choice, so sute_sel has to be negative on entry for the rest to run.
    cpu_sute_jihai(a, shape);
    if (a->sute_sel >= 0)
        return;

    int suit_tiles[4] = {};
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        suit_tiles[hai_suit[k]] += hist[k];
    // Bit u of want[v]: some group holds v block tiles and u isolated tiles.
    // Every (v, u) draws its number whether or not a group matches.
    uint16_t want[16] = {};
    for (int g = 0; g < 4; ++g)
        if (block_tiles[g] >= 0 && block_tiles[g] <= 15 && isolated[g] >= 1 && isolated[g] <= 8)
            want[block_tiles[g]] = static_cast<uint16_t>(want[block_tiles[g]] | 1u << isolated[g]);
    // 128 draws on a copy of the generator (nothing else draws meanwhile),
    // put back before the chosen slot returns or the loop ends.
    rand_state r = g_rand;
    // Groups with the fewest block tiles come first and, among those, the ones with the fewest
    // isolated tiles, so the least developed part of the hand is thinned out first.
    for (int v = 0; v <= 15; ++v)
        for (int u = 1; u <= 8; ++u) {
            const uint32_t st = rand_next(r);
            if (!(want[v] >> u & 1))
                continue;
            for (int j = 0; j < 4; ++j) {
                const int g = static_cast<int>((st + static_cast<uint32_t>(j)) % 4);
                if (block_tiles[g] != v || isolated[g] != u)
                    continue;
                const shape_suit& sec = shape->suit[g];
                for (int i = 0; i < sec.block_cnt && i < SHAPE_BLOCK_MAX; ++i) {
                    if (sec.block[i].type != SHAPE_ISOLATED)
                        continue;
                    const int k = sec.block[i].tiles[0];
                    // The tile must be held, and held once unless its whole group has exactly four
                    // tiles.
                    if (!held(hist, k) || (hist[k] != 1 && suit_tiles[g] != 4))
                        continue;
                    if (g < 3) {
                        const int n = hai_num[k];
                        // An isolated block can still have a held neighbour elsewhere in the cut,
                        // so the real counts decide. The number bounds keep k - 1 and k + 1 within
                        // the suit.
                        if ((n > 1 && held(hist, k - 1)) || (n < 9 && held(hist, k + 1)))
                            continue;
                    }
                    if (choose_kind(a, k)) {
                        g_rand = r;
                        return;
                    }
                }
            }
        }
    g_rand = r;

    const uint32_t st = rand_get();
    for (int j = 0; j < 4; ++j) {
        const int g = static_cast<int>((st + static_cast<uint32_t>(j)) % 4);
        const shape_suit& sec = shape->suit[g];
        for (int i = 0; i < sec.block_cnt && i < SHAPE_BLOCK_MAX; ++i) {
            const shape_block& b = sec.block[i];
            // Only partials with a hole in the middle, such as 4 and 6, are broken up here; an
            // empty tiles[1] marks them.
            if (b.type != SHAPE_PARTIAL || !b.tiles[0] || b.tiles[1] || !b.tiles[2])
                continue;
            const int lo = b.tiles[0], hi = b.tiles[2];
            // Odd: lower, upper, lower; even: upper, lower.
            int tries[3], n = 0;
            if (rand_get() & 1)
                tries[n++] = lo;
            tries[n++] = hi;
            tries[n++] = lo;
            for (int t = 0; t < n; ++t)
                if (hist[tries[t]] == 1 && choose_kind(a, tries[t]))
                    return;
        }
    }
}

void cpu_sute_nokori(mjgamechr* a)
{
    uint8_t hist[HAI_TABLE];
    cpu_hist(a, hist);
    nokori_rec recs[NOKORI_GROUPS];
    build_groups(hist, recs);
    if (honour_four(a, hist))
        return;
    const int r = rand_deck_a_get();
    for (int i = 0; i < NOKORI_GROUPS; ++i) {
        // A group whose only tile is this one is cleared before leftovers beside other blocks are
        // considered.
        const nokori_rec& rec = recs[(r + i) % NOKORI_GROUPS];
        if (rec.best_left == 1 && rec.total == 1 && choose_kind(a, single_leftover(rec)))
            return;
    }
    // Runs from the last honour down to the first suit, so honours go before suit tiles.
    for (int g = NOKORI_GROUPS - 1; g >= 0; --g) {
        const int k = single_leftover(recs[g]);
        if (k && choose_kind(a, k))
            return;
    }
}

void cpu_sute_nokori2(mjgamechr* a)
{
    uint8_t hist[HAI_TABLE];
    cpu_hist(a, hist);
    nokori_rec recs[NOKORI_GROUPS];
    build_groups(hist, recs);
    // Here single leftovers of any group come first, from a random start, and the four-copy
    // honours only after them.
    int r = rand_deck_a_get();
    for (int i = 0; i < NOKORI_GROUPS; ++i) {
        const int k = single_leftover(recs[(r + i) % NOKORI_GROUPS]);
        if (k && choose_kind(a, k))
            return;
    }
    if (honour_four(a, hist))
        return;
    r = rand_deck_a_get();
    for (int i = 0; i < 3; ++i) {
        const int first = nokori_group_first[(r + i) % 3];
        for (int n = 1; n <= 9; ++n) {
            if (at_num(hist, first, n) != 1)
                continue;
            // Nothing may be held within two numbers, so the tile has no part in any run or
            // partial. at_num answers 0 beyond the ends of the suit, which lets a 1 or a 9 pass
            // the same test.
            if (at_num(hist, first, n - 2) || at_num(hist, first, n - 1) || at_num(hist, first, n + 1) ||
                at_num(hist, first, n + 2))
                continue;
            if (choose_kind(a, first + n - 1))
                return;
        }
    }
    r = rand_deck_a_get();
    for (int i = 0; i < 3; ++i) {
        const int g = (r + i) % 3;
        const nokori_rec& rec = recs[g];
        // Last come the tiles that fit neither a partial nor the pair of order 4. They may have a
        // held tile two numbers away, but not a direct neighbour.
        for (int j = 0; j < rec.left_cnt[4] && j < 14; ++j) {
            const int k = rec.list[4][j];
            const int n = hai_num[k];
            if (at_num(hist, rec.first, n - 1) || at_num(hist, rec.first, n + 1))
                continue;
            if (choose_kind(a, k))
                return;
        }
    }
}

void cpu_sute_rand_fix(mjgamechr* a)
{
    uint8_t hist[HAI_TABLE];
    cpu_hist(a, hist);
    nokori_small recs[NOKORI_GROUPS];
    for (int g = 0; g < 3; ++g)
        nokori_suit_s(hist, nokori_group_first[g], &recs[g]);
    for (int g = 3; g < NOKORI_GROUPS; ++g)
        nokori_jihai_s(hist, nokori_group_first[g], &recs[g]);
    int r = rand_deck_a_get();
    // Adding 3 skips the suits, so a leftover honour goes before any suit tile.
    for (int i = 0; i < 7; ++i) {
        const nokori_small& rec = recs[3 + (r + i) % 7];
        if (rec.left == 1 && choose_kind(a, rec.kind))
            return;
    }
    r = rand_deck_a_get();
    // Both passes start at the same group: all groups with one leftover are tried before any with
    // two.
    for (int want = 1; want <= 2; ++want)
        for (int i = 0; i < NOKORI_GROUPS; ++i) {
            const nokori_small& rec = recs[(r + i) % NOKORI_GROUPS];
            if (rec.left == want && choose_kind(a, rec.kind))
                return;
        }
    // The last resort takes any group with a remainder, suits first in fixed order. If no kind is
    // accepted even here, sute_sel stays as it was.
    for (int g = 0; g < NOKORI_GROUPS; ++g)
        if (recs[g].left > 0 && choose_kind(a, recs[g].kind))
            return;
}
