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

// Sets and one pair leave every group's tiles at 0 modulo 3 but one group's
// at 2; a group's cut answers hold sets only at 0 and a pair only at 2. So a
// tile added to (and one taken from) groups whose tiles modulo 3 cannot come
// out so makes no arrangement, and its cut answers need not be looked up.
struct group_rests {
    int rest[4];
    explicit group_rests(const uint8_t cnt[HAI_TABLE])
    {
        for (int g = 0; g < 4; ++g) {
            const int first = g < 3 ? 1 + 9 * g : HAI_TON, last = g < 3 ? 9 + 9 * g : HAI_TYUN;
            int n = 0;
            for (int k = first; k <= last; ++k)
                n += cnt[k];
            rest[g] = n % 3;
        }
    }
    // One more tile in group `add`, one fewer in group `take` (-1: none).
    bool fit(int add, int take) const
    {
        int twos = 0;
        for (int g = 0; g < 4; ++g) {
            const int r = (rest[g] + (g == add) - (g == take) + 3) % 3;
            if (r == 1)
                return false;
            twos += r == 2;
        }
        return twos == 1;
    }
};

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
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (cnt[k] > 4)
            return true;
    return false;
}

}  // namespace

void agari_quick_load(const seat_rec* s, agari_quick_t& q)
{
    std::memset(&q, 0, sizeof q);
    q.melds = s->naki_cnt;
    q.odd = s->naki_cnt < 0 || s->naki_cnt > 4;
    for (int i = 0; i < 16; ++i) {
        const hai_code c = s->hai[i];
        if (!c)
            continue;
        if (!hai_valid(c)) {
            q.odd = true;
            continue;
        }
        ++q.cnt[hai_kind_of(c)];
        ++q.tiles;
    }
}

bool agari_quick_possible(const agari_quick_t& q)
{
    if (q.odd || q.tiles != 3 * (4 - q.melds) + 2)
        return true;
    if (above_four(q.cnt))
        return false;  // no such hand is valid
    if (pairs_or_orphans(q.cnt, q.melds))
        return true;
    uint8_t bits[4];
    for (int g = 0; g < 4; ++g)
        bits[g] = group_bits(q.cnt, g);
    return normal_ok(bits);
}

uint64_t agari_quick_waits(const agari_quick_t& q)
{
    constexpr uint64_t ALL = ((uint64_t{1} << 35) - 1) & ~uint64_t{1};
    if (q.odd || q.tiles != 3 * (4 - q.melds) + 1)
        return ALL;
    uint8_t cnt[HAI_TABLE];
    std::memcpy(cnt, q.cnt, sizeof cnt);
    if (above_four(cnt))
        return 0;
    // Seven pairs and thirteen orphans: the pair count and the orphan kinds
    // held, each raised by at most one by the added tile.
    int pairs = 0, orphans = 0;
    bool orphan[HAI_TABLE] = {};
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        pairs += cnt[k] >= 2;
    for (int k : yaochu_list) {
        orphan[k] = true;
        orphans += cnt[k] > 0;
    }
    const bool closed = q.melds == 0;
    uint8_t base[4];
    int bad = 0, bad_group = -1;
    for (int g = 0; g < 4; ++g) {
        base[g] = group_bits(cnt, g);
        if (!base[g]) {
            ++bad;
            bad_group = g;
        }
    }
    int keys[3];
    for (int g = 0; g < 3; ++g)
        keys[g] = suit_key_of(cnt, g);
    const group_rests rests(cnt);
    bool fits[4];
    for (int g = 0; g < 4; ++g)
        fits[g] = rests.fit(g, -1);
    uint64_t out = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        if (cnt[k] >= 4)
            continue;  // a fifth copy makes no valid hand
        if (closed && (pairs + (cnt[k] == 1) >= 7 || orphans + (orphan[k] && !cnt[k]) == 13)) {
            out |= uint64_t{1} << k;
            continue;
        }
        const int g = hai_suit[k];
        // Every other group must already cut into sets or a pair.
        if (bad > 1 || (bad == 1 && bad_group != g) || !fits[g])
            continue;
        uint8_t bits[4];
        std::memcpy(bits, base, sizeof bits);
        if (g < 3) {
            bits[g] = suit_lookup(keys[g] + pow5[hai_num[k] - 1]);
        } else {
            ++cnt[k];
            bits[g] = group_bits(cnt, g);
            --cnt[k];
        }
        if (normal_ok(bits))
            out |= uint64_t{1} << k;
    }
    return out;
}

bool agari_quick_normal_near(const agari_quick_t& q)
{
    const int full = 3 * (4 - q.melds) + 2;
    if (q.odd || (q.tiles != full - 1 && q.tiles != full))
        return true;
    uint8_t cnt[HAI_TABLE];
    std::memcpy(cnt, q.cnt, sizeof cnt);
    if (above_four(cnt))
        return true;  // left to the full test
    uint8_t base[4];
    for (int g = 0; g < 4; ++g)
        base[g] = group_bits(cnt, g);
    const group_rests rests(cnt);
    // Each group's answer with one more tile of a kind, looked up when first
    // needed (NOT_YET until then; an answer is at most 0x83).
    constexpr uint8_t NOT_YET = 0xFF;
    uint8_t with[HAI_TABLE];
    std::memset(with, NOT_YET, sizeof with);
    auto with_of = [&](int k) {
        if (with[k] == NOT_YET) {
            ++cnt[k];
            with[k] = group_bits(cnt, hai_suit[k]);
            --cnt[k];
        }
        return with[k];
    };
    if (q.tiles == full - 1) {
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            if (cnt[k] >= 4 || !rests.fit(hai_suit[k], -1))
                continue;
            uint8_t bits[4];
            std::memcpy(bits, base, sizeof bits);
            bits[hai_suit[k]] = with_of(k);
            if (normal_ok(bits))
                return true;
        }
        return false;
    }
    for (int r = 1; r <= HAI_KIND_MAX; ++r) {
        if (!cnt[r])
            continue;
        const int gr = hai_suit[r];
        bool any = false;
        for (int g = 0; g < 4 && !any; ++g)
            any = rests.fit(g, gr);
        if (!any)
            continue;
        --cnt[r];
        const uint8_t removed = group_bits(cnt, gr);
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            if (cnt[k] >= 4 || !rests.fit(hai_suit[k], gr))
                continue;
            uint8_t bits[4];
            std::memcpy(bits, base, sizeof bits);
            bits[gr] = removed;
            const int gk = hai_suit[k];
            if (gk == gr) {
                ++cnt[k];
                bits[gk] = group_bits(cnt, gk);
                --cnt[k];
            } else {
                bits[gk] = with_of(k);
            }
            if (normal_ok(bits)) {
                ++cnt[r];
                return true;
            }
        }
        ++cnt[r];
    }
    return false;
}
