// Quick shape tests: per-suit cut answers kept in a table filled on first use
// (base-5 key of the nine counts; bit 0 sets only, bit 1 sets and one pair,
// bit 7 filled).
#include "mahjong/agari_quick.h"

#include <cstring>

namespace {

constexpr int SUIT_KEYS = 1953125;  // 5^9
uint8_t suit_memo[SUIT_KEYS];

constexpr uint8_t CUT_SETS = 1, CUT_PAIR = 2, CUT_DONE = 0x80;

int suit_key(const uint8_t c[9])
{
    int key = 0;
    for (int i = 8; i >= 0; --i)
        key = key * 5 + c[i];
    return key;
}

uint8_t suit_bits(uint8_t c[9]);

bool sets_only(uint8_t c[9])
{
    int i = 0;
    while (i < 9 && !c[i])
        ++i;
    if (i == 9)
        return true;
    bool ok = false;
    if (c[i] >= 3) {
        c[i] = static_cast<uint8_t>(c[i] - 3);
        ok = (suit_bits(c) & CUT_SETS) != 0;
        c[i] = static_cast<uint8_t>(c[i] + 3);
    }
    if (!ok && i <= 6 && c[i + 1] && c[i + 2]) {
        --c[i];
        --c[i + 1];
        --c[i + 2];
        ok = (suit_bits(c) & CUT_SETS) != 0;
        ++c[i];
        ++c[i + 1];
        ++c[i + 2];
    }
    return ok;
}

uint8_t suit_bits(uint8_t c[9])
{
    for (int i = 0; i < 9; ++i)
        if (c[i] > 4)
            return 0;  // no valid hand holds a fifth copy
    const int key = suit_key(c);
    if (suit_memo[key] & CUT_DONE)
        return suit_memo[key];
    int total = 0;
    for (int i = 0; i < 9; ++i)
        total += c[i];
    uint8_t bits = 0;
    if (total % 3 == 0 && sets_only(c))
        bits |= CUT_SETS;
    if (total % 3 == 2)
        for (int i = 0; i < 9 && !(bits & CUT_PAIR); ++i)
            if (c[i] >= 2) {
                c[i] = static_cast<uint8_t>(c[i] - 2);
                if (suit_bits(c) & CUT_SETS)
                    bits |= CUT_PAIR;
                c[i] = static_cast<uint8_t>(c[i] + 2);
            }
    suit_memo[key] = static_cast<uint8_t>(bits | CUT_DONE);
    return suit_memo[key];
}

constexpr int pow5[9] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625};

// The cut answers of a suit by its key (counts 0..4 only).
uint8_t suit_lookup(int key)
{
    if (suit_memo[key] & CUT_DONE)
        return suit_memo[key];
    uint8_t c[9];
    for (int i = 0; i < 9; ++i) {
        c[i] = static_cast<uint8_t>(key % 5);
        key /= 5;
    }
    return suit_bits(c);
}

int suit_key_of(const uint8_t cnt[HAI_TABLE], int g)
{
    int key = 0;
    for (int i = 8; i >= 0; --i)
        key = key * 5 + cnt[1 + 9 * g + i];
    return key;
}

// Cut answers of the four groups: the three suits and the honours.
uint8_t group_bits(const uint8_t cnt[HAI_TABLE], int g)
{
    if (g < 3) {
        for (int i = 1 + 9 * g; i <= 9 + 9 * g; ++i)
            if (cnt[i] > 4)
                return 0;  // no valid hand holds a fifth copy
        return suit_lookup(suit_key_of(cnt, g));
    }
    int pairs = 0;
    for (int k = HAI_TON; k <= HAI_TYUN; ++k) {
        if (cnt[k] == 2)
            ++pairs;
        else if (cnt[k] != 0 && cnt[k] != 3)
            return 0;
    }
    return pairs == 0 ? CUT_SETS : pairs == 1 ? CUT_PAIR : 0;
}

bool normal_ok(const uint8_t bits[4])
{
    for (int h = 0; h < 4; ++h) {
        if (!(bits[h] & CUT_PAIR))
            continue;
        bool rest = true;
        for (int g = 0; g < 4 && rest; ++g)
            if (g != h && !(bits[g] & CUT_SETS))
                rest = false;
        if (rest)
            return true;
    }
    return false;
}

using group_adds = agari_quick_group;

// The answers of a suit by its key, with its add answers, kept in a table
// filled on first use: sets in bits 0..8, pair in bits 9..17, the suit's
// own cut answers in bits 18..19, bit 31 filled.
constexpr uint32_t ADDS_DONE = 0x80000000u;
uint32_t suit_adds_memo[SUIT_KEYS];

group_adds suit_adds(int key)
{
    uint32_t m = suit_adds_memo[key];
    if (!(m & ADDS_DONE)) {
        m = ADDS_DONE | static_cast<uint32_t>(suit_lookup(key) & (CUT_SETS | CUT_PAIR)) << 18;
        int rest = key;
        for (int i = 0; i < 9; ++i, rest /= 5) {
            if (rest % 5 >= 4)
                continue;
            const uint8_t b = suit_lookup(key + pow5[i]);
            if (b & CUT_SETS)
                m |= 1u << i;
            if (b & CUT_PAIR)
                m |= 1u << (9 + i);
        }
        suit_adds_memo[key] = m;
    }
    return {static_cast<uint8_t>(m >> 18 & 3), static_cast<uint16_t>(m & 0x1FF), static_cast<uint16_t>(m >> 9 & 0x1FF)};
}

// The honours: every kind held 0, 2 or 3 times, with at most one pair.
group_adds honour_adds(const uint8_t h[7])
{
    int pairs = 0, bad = 0;
    for (int i = 0; i < 7; ++i) {
        pairs += h[i] == 2;
        bad += h[i] != 0 && h[i] != 2 && h[i] != 3;
    }
    auto bits_of = [](int p, int b) -> uint8_t { return b ? 0 : p == 0 ? CUT_SETS : p == 1 ? CUT_PAIR : 0; };
    group_adds out{bits_of(pairs, bad), 0, 0};
    for (int i = 0; i < 7; ++i) {
        int p = pairs, b = bad;
        switch (h[i]) {
        case 0: ++b; break;            // a single
        case 1: --b; ++p; break;       // a pair
        case 2: --p; break;            // a triplet
        default: continue;             // a fourth or fifth copy
        }
        const uint8_t bits = bits_of(p, b);
        if (bits & CUT_SETS)
            out.sets = static_cast<uint16_t>(out.sets | 1u << i);
        if (bits & CUT_PAIR)
            out.pair = static_cast<uint16_t>(out.pair | 1u << i);
    }
    return out;
}

constexpr int GROUP_FIRST[4] = {1, 10, 19, HAI_TON};

// For the groups' cut answers as two 4-bit masks (sets, pair), bit a of
// the low nibble: every group but a cuts into sets; of the high nibble:
// another group h holds the pair while every group but a and h cuts into sets.
struct adds_rule_table {
    uint8_t v[256];
    constexpr adds_rule_table() : v()
    {
        for (int sets = 0; sets < 16; ++sets)
            for (int pair = 0; pair < 16; ++pair) {
                uint8_t r = 0;
                for (int a = 0; a < 4; ++a) {
                    const int others = 0xF & ~(1 << a);
                    if ((sets & others) == others)
                        r = static_cast<uint8_t>(r | 1 << a);
                    for (int h = 0; h < 4; ++h) {
                        const int rest = others & ~(1 << h);
                        if (h != a && (pair >> h & 1) && (sets & rest) == rest)
                            r = static_cast<uint8_t>(r | 16 << a);
                    }
                }
                v[sets | pair << 4] = r;
            }
    }
};
constexpr adds_rule_table ADDS_RULE;

// The kinds (bit k) whose one more tile makes sets and one pair of the four
// groups: a group's added tile makes its pair while every other group cuts
// into sets, or makes its sets while another group holds the pair and the
// rest cut into sets.
uint64_t normal_adds(const group_adds g[4])
{
    int sets = 0, pair = 0;
    for (int h = 0; h < 4; ++h) {
        sets |= (g[h].bits & CUT_SETS ? 1 : 0) << h;
        pair |= (g[h].bits & CUT_PAIR ? 1 : 0) << h;
    }
    const uint8_t rule = ADDS_RULE.v[sets | pair << 4];
    uint64_t out = 0;
    for (int a = 0; a < 4; ++a) {
        const uint64_t m = (rule >> a & 1 ? g[a].pair : 0u) | (rule >> (4 + a) & 1 ? g[a].sets : 0u);
        out |= m << GROUP_FIRST[a];
    }
    return out;
}

// At least two (three) bits set in x, without a call for the bit count.
bool two_or_more(unsigned x) { return (x & (x - 1)) != 0; }
bool three_or_more(unsigned x) { return two_or_more(x & (x - 1)); }

// The groups (bit h) that cut neither into sets nor into sets and a pair.
// normal_adds finds no kind while two of them stay as they are: the added
// tile changes one group only, and every other group must already cut.
unsigned stuck_groups(const group_adds g[4])
{
    unsigned out = 0;
    for (int h = 0; h < 4; ++h)
        out |= (g[h].bits & (CUT_SETS | CUT_PAIR) ? 0u : 1u) << h;
    return out;
}

group_adds group_of(const uint8_t cnt[HAI_TABLE], int g)
{
    return g < 3 ? suit_adds(suit_key_of(cnt, g)) : honour_adds(cnt + HAI_TON);
}

void groups_of(const uint8_t cnt[HAI_TABLE], group_adds g[4])
{
    for (int s = 0; s < 4; ++s)
        g[s] = group_of(cnt, s);
}

bool pairs_or_orphans(const uint8_t cnt[HAI_TABLE], int melds)
{
    if (melds != 0)
        return false;
    int pairs = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (cnt[k] >= 2)
            ++pairs;
    if (pairs >= 7)
        return true;
    for (int k : yaochu_list)
        if (!cnt[k])
            return false;
    return true;
}

bool above_four(const uint8_t cnt[HAI_TABLE])
{
    uint8_t over = 0;  // no early exit: the table is read in a few vector steps
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        over |= cnt[k] > 4;
    return over != 0;
}

using pair_orphan_cnt = agari_quick_pair_orphans;

pair_orphan_cnt pairs_and_orphans(const uint8_t cnt[HAI_TABLE])
{
    pair_orphan_cnt n{0, 0};
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        n.pairs += cnt[k] >= 2;
    for (int k : yaochu_list)
        n.orphans += cnt[k] > 0;
    return n;
}

// The waits of the tiles (the tile count one short of complete and no fifth
// copy) from the kinds completing the standard shape (normal_adds of their
// groups) and the tiles' pairs_and_orphans.
uint64_t waits_of_normal(const agari_quick_t& q, uint64_t normal, pair_orphan_cnt po)
{
    const uint8_t* cnt = q.cnt;
    uint64_t out = normal;
    if (q.melds == 0) {
        // Seven pairs and thirteen orphans: the pair count and the orphan
        // kinds held, each raised by at most one by the added tile.
        const int pairs = po.pairs, orphans = po.orphans;
        if (pairs >= 6 || orphans >= 12) {
            uint64_t singles = 0, below_four = 0, orphan_missing = 0;
            for (int k = 1; k <= HAI_KIND_MAX; ++k) {
                singles |= uint64_t{cnt[k] == 1} << k;
                below_four |= uint64_t{cnt[k] < 4} << k;
            }
            for (int k : yaochu_list)
                orphan_missing |= uint64_t{cnt[k] == 0} << k;
            if (pairs >= 7 || orphans == 13)
                out |= AGARI_QUICK_KINDS;
            if (pairs == 6)
                out |= singles;
            if (orphans == 12)
                out |= orphan_missing;
            out &= below_four;
        }
    }
    return out;
}

}  // namespace

void agari_quick_load(const seat_rec* s, agari_quick_t& q)
{
    std::memset(&q, 0, sizeof q);
    q.melds = s->naki_cnt;
    // Counted in locals: the count bytes written on the way may alias q's
    // other fields as far as the compiler knows.
    int tiles = 0;
    bool odd = s->naki_cnt < 0 || s->naki_cnt > 4;
    for (int i = 0; i < 16; ++i) {
        const hai_code c = s->hai[i];
        if (!c)
            continue;
        if (!hai_valid(c)) {
            odd = true;
            continue;
        }
        ++q.cnt[hai_kind_of(c)];
        ++tiles;
    }
    q.tiles = tiles;
    q.odd = odd;
}

bool agari_quick_possible(const agari_quick_t& q)
{
    if (q.odd || q.tiles != 3 * (4 - q.melds) + 2)
        return true;
    if (above_four(q.cnt))
        return false;  // no such hand is valid
    if (pairs_or_orphans(q.cnt, q.melds))
        return true;
    // No count is above four here. A group that cuts neither way leaves no
    // standard shape.
    uint8_t bits[4];
    for (int g = 0; g < 4; ++g) {
        bits[g] = g < 3 ? suit_lookup(suit_key_of(q.cnt, g)) : group_bits(q.cnt, g);
        if (!(bits[g] & (CUT_SETS | CUT_PAIR)))
            return false;
    }
    return normal_ok(bits);
}

uint64_t agari_quick_waits(const agari_quick_t& q)
{
    constexpr uint64_t ALL = AGARI_QUICK_KINDS;
    if (q.odd || q.tiles != 3 * (4 - q.melds) + 1)
        return ALL;
    const uint8_t* cnt = q.cnt;
    if (above_four(cnt))
        return 0;
    group_adds g[4];
    groups_of(cnt, g);
    return waits_of_normal(q, normal_adds(g), pairs_and_orphans(cnt));
}

namespace {

// The last answers of agari_quick_waits_without by what it reads: the 16
// hand slots (the slot emptied) and the meld count. The computer seats ask
// about each other's hands at every discard decision, and a hand stands
// still between its own turns.
struct waits_memo_entry {
    uint8_t hai[16];
    int32_t melds;
    bool used;
    uint64_t waits;
};
constexpr int WAITS_MEMO = 8;
waits_memo_entry g_waits_memo[WAITS_MEMO];
int g_waits_memo_next = 0;

}  // namespace

uint64_t agari_quick_waits_without(seat_rec* s, int slot)
{
    uint8_t hai[16];
    std::memcpy(hai, s->hai, sizeof hai);
    hai[slot] = 0;
    for (const waits_memo_entry& e : g_waits_memo)
        if (e.used && e.melds == s->naki_cnt && std::memcmp(e.hai, hai, sizeof hai) == 0)
            return e.waits;
    const hai_code saved = s->hai[slot];
    s->hai[slot] = 0;
    agari_quick_t q;
    agari_quick_load(s, q);
    s->hai[slot] = saved;
    waits_memo_entry& e = g_waits_memo[g_waits_memo_next];
    g_waits_memo_next = (g_waits_memo_next + 1) % WAITS_MEMO;
    std::memcpy(e.hai, hai, sizeof hai);
    e.melds = s->naki_cnt;
    e.used = true;
    e.waits = agari_quick_waits(q);
    return e.waits;
}

void agari_quick_waits_by_kind::load_once(const seat_rec* s)
{
    if (loaded)
        return;
    agari_quick_load(s, full);
    full_po = pairs_and_orphans(full.cnt);
    full_over = above_four(full.cnt);
    loaded = true;
}

agari_quick_group agari_quick_waits_by_kind::full_group(int i)
{
    if (!(group_known >> i & 1)) {
        group[i] = group_of(full.cnt, i);
        group_known = static_cast<uint8_t>(group_known | 1u << i);
    }
    return group[i];
}

uint64_t agari_quick_waits_by_kind::get(seat_rec* s, int slot)
{
    const hai_code c = s->hai[slot];
    const int key = c == 0 ? 0 : hai_valid(c) ? hai_kind_of(c) : -1;
    if (key < 0)
        return agari_quick_waits_without(s, slot);
    if (known >> key & 1)
        return waits[key];
    known |= uint64_t{1} << key;
    load_once(s);
    if (key == 0)  // an empty slot: the tiles as they stand
        return waits[0] = agari_quick_waits(full);
    // As agari_quick_load with the slot emptied: one tile of the kind less.
    agari_quick_t q = full;
    --q.cnt[key];
    --q.tiles;
    if (q.odd || q.tiles != 3 * (4 - q.melds) + 1)
        return waits[key] = AGARI_QUICK_KINDS;
    if (full_over && above_four(q.cnt))
        return waits[key] = 0;
    // The other groups hold the same counts as the full tiles (none above
    // four, as just checked).
    const int own = hai_suit[key];
    group_adds g[4];
    for (int i = 0; i < 4; ++i) {
        if (i == own) {
            g[i] = {};
            continue;
        }
        g[i] = full_group(i);
    }
    // Two other groups that cut neither way leave no standard shape to add
    // to; the own group's answers are needed only otherwise.
    uint64_t normal = 0;
    if (!two_or_more(stuck_groups(g) & ~(1u << own))) {
        g[own] = group_of(q.cnt, own);
        normal = normal_adds(g);
    }
    // One tile of the kind less: a pair of it (or the orphan kind held once)
    // goes.
    pair_orphan_cnt po = full_po;
    po.pairs -= full.cnt[key] == 2;
    po.orphans -= full.cnt[key] == 1 && hai_class[key] != 0;  // a terminal or an honour
    return waits[key] = waits_of_normal(q, normal, po);
}

bool agari_quick_waits_by_kind::none(seat_rec* s, int last)
{
    load_once(s);
    if (full.odd || full.tiles != 3 * (4 - full.melds) + 2 || full_over)
        return false;
    if (full_po.pairs >= 6 || full_po.orphans >= 12)
        return false;
    for (int slot = 0; slot <= last; ++slot)
        if (!s->hai[slot])
            return false;
    group_adds g[4];
    for (int i = 0; i < 4; ++i)
        g[i] = full_group(i);
    return three_or_more(stuck_groups(g));
}

int agari_quick_normal_tenpai(const agari_quick_t& q, uint64_t allowed)
{
    const int full = 3 * (4 - q.melds) + 2;
    if (q.odd || (q.tiles != full - 1 && q.tiles != full))
        return -1;
    uint8_t cnt[HAI_TABLE];
    std::memcpy(cnt, q.cnt, sizeof cnt);
    if (above_four(cnt))
        return -1;  // left to the full test
    group_adds g[4];
    int keys[3];
    for (int s = 0; s < 3; ++s) {
        keys[s] = suit_key_of(cnt, s);
        g[s] = suit_adds(keys[s]);
    }
    g[3] = honour_adds(cnt + HAI_TON);
    if (q.tiles == full - 1)
        return (normal_adds(g) & allowed) != 0;
    // One tile of a kind held taken out, one of an allowed kind put in. An
    // exchange changes two groups at most, so it cannot help while two
    // groups besides the one the tile leaves cut neither way.
    const unsigned stuck = stuck_groups(g);
    for (int r = 1; r <= HAI_KIND_MAX; ++r) {
        if (!cnt[r])
            continue;
        const int gr = hai_suit[r];
        if (two_or_more(stuck & ~(1u << gr)))
            continue;
        group_adds with[4] = {g[0], g[1], g[2], g[3]};
        if (gr < 3) {
            with[gr] = suit_adds(keys[gr] - pow5[r - GROUP_FIRST[gr]]);
        } else {
            --cnt[r];
            with[gr] = honour_adds(cnt + HAI_TON);
            ++cnt[r];
        }
        if (normal_adds(with) & allowed)
            return 1;
    }
    return 0;
}
