// Hand shape analysis and the yaku kind masks. All working tables live on the
// stack; the result goes to the caller's shape_rec.
//
// Melds enter the shape as blocks of their own types: a closed kan as 8, a
// chi as 0x82, a pon as 0x84, an open or added kan as 0x88. The chi, pon,
// closed-kan and open-kan counters count exactly those blocks, so they hold
// the number of such melds, and a meld never counts among the concealed runs,
// triplets or pairs. An added kan counts as an open kan.
#include "mahjong/shape.h"

#include "mahjong/small_move.h"

#include <cstring>

namespace {

struct suit_range {
    int first, last;
};
constexpr suit_range suit_kinds[4] = {{1, 9}, {10, 18}, {19, 27}, {28, 34}};

struct block_list {
    shape_block block[SHAPE_BLOCK_MAX];
    int cnt;
    // Into a suit's record: the blocks past the count are zero, whatever
    // this list's unused entries hold.
    void copy_to(shape_suit& sec) const
    {
        std::memcpy(sec.block, block, sizeof(shape_block) * static_cast<size_t>(cnt));
        std::memset(sec.block + cnt, 0, sizeof(shape_block) * static_cast<size_t>(SHAPE_BLOCK_MAX - cnt));
        sec.block_cnt = cnt;
    }
    void add(uint8_t type, int a, int b = 0, int c = 0)
    {
        if (cnt >= SHAPE_BLOCK_MAX)
            return;
        shape_block& x = block[cnt++];
        x.type = type;
        x.tiles[0] = static_cast<uint8_t>(a);
        x.tiles[1] = static_cast<uint8_t>(b);
        x.tiles[2] = static_cast<uint8_t>(c);
        x.tiles[3] = 0;
    }
};

// Working counts of one suit, indexed by kind.
using count_t = int[HAI_TABLE];

int list_score(const block_list& l)
{
    int s = 0;
    for (int i = 0; i < l.cnt; ++i)
        s += shape_block_score(l.block[i]);
    return s;
}

// Turns the leftovers of a cut into partial runs, pairs and isolated tiles.
void complete_leftovers(shape_suit& sec, count_t& w, int suit)
{
    const suit_range r = suit_kinds[suit];
    block_list l;
    std::memcpy(l.block, sec.block, sizeof l.block);
    l.cnt = sec.block_cnt;
    if (suit < SUIT_JI) {
        for (int k = r.first; k <= r.first + 6; ++k)
            for (int n = 0; n < 4; ++n) {
                if (!((w[k] && w[k + 1]) || (w[k + 1] && w[k + 2])))
                    break;
                int t[3];
                for (int j = 0; j < 3; ++j) {
                    t[j] = w[k + j] ? k + j : 0;
                    if (w[k + j])
                        --w[k + j];
                }
                l.add(SHAPE_PARTIAL, t[0], t[1], t[2]);
            }
        for (int k = r.first; k <= r.first + 6; ++k)
            for (int n = 0; n < 4; ++n) {
                if ((w[k] != 0) + (w[k + 1] != 0) + (w[k + 2] != 0) != 2)
                    break;
                int t[3];
                for (int j = 0; j < 3; ++j) {
                    t[j] = w[k + j] ? k + j : 0;
                    if (w[k + j])
                        --w[k + j];
                }
                l.add(SHAPE_PARTIAL, t[0], t[1], t[2]);
            }
        const int k8 = r.first + 7;
        for (int n = 0; n < 4 && w[k8] && w[k8 + 1]; ++n) {
            --w[k8];
            --w[k8 + 1];
            l.add(SHAPE_PARTIAL, k8, k8 + 1);
        }
    }
    for (int k = r.first; k <= r.last; ++k)
        if (w[k] >= 2) {
            w[k] -= 2;
            l.add(SHAPE_PAIR, k, k);
        }
    for (int k = r.first; k <= r.last; ++k)
        while (w[k] > 0) {
            --w[k];
            l.add(SHAPE_ISOLATED, k);
        }
    l.copy_to(sec);
}

// The small search of one suit: every triplet subset and start kind, the
// first cut with the highest score kept and completed.
void cut_suit_search(const uint8_t h[HAI_TABLE], int suit, shape_suit& sec)
{
    const suit_range r = suit_kinds[suit];
    int total = 0;
    int cand[HAI_TABLE];
    int c = 0;
    for (int k = r.first; k <= r.last; ++k) {
        total += h[k];
        if (h[k] >= 3)
            cand[c++] = k;
    }
    std::memset(&sec, 0, sizeof sec);
    const int rest = total % 3;
    // A cut that repeats an earlier one (the same blocks, the same tiles
    // left) changes nothing: it cannot score more than the best so far, and
    // a repeated cut without blocks completes to the cut already kept. So
    // the subsets are taken of all the candidates only (a subset of fewer
    // of them repeats the same subset of all), and of the starts that set
    // nothing aside only the first of each subset is tried.
    // Subsets of the candidates by size, largest first; within a size in
    // descending order of the flags read from the first candidate.
    for (int size = c; size >= 0; --size)
        for (int flags = (1 << c) - 1; flags >= 0; --flags) {
            if (__builtin_popcount(static_cast<unsigned>(flags)) != size)
                continue;
            bool plain_tried = false;
            for (int start = r.first; start <= r.last; ++start) {
                const bool aside = (rest == 1 && h[start] >= 1) || (rest == 2 && h[start] >= 2);
                if (!aside) {
                    if (plain_tried)
                        continue;
                    plain_tried = true;
                }
                count_t w = {};
                for (int k = r.first; k <= r.last; ++k)
                    w[k] = h[k];
                block_list l;
                l.cnt = 0;
                if (aside && rest == 1) {
                    l.add(SHAPE_ISOLATED, start);
                    w[start] -= 1;
                } else if (aside) {
                    l.add(SHAPE_HEAD, start, start);
                    w[start] -= 2;
                }
                for (int i = 0; i < c; ++i) {
                    const int k = cand[i];
                    if ((flags >> (c - 1 - i) & 1) && w[k] >= 3) {
                        l.add(SHAPE_TRIPLET, k, k, k);
                        w[k] -= 3;
                    }
                }
                if (suit < SUIT_JI)
                    for (int k = r.first; k <= r.first + 6; ++k)
                        for (int n = 0; n < 4 && w[k] && w[k + 1] && w[k + 2]; ++n) {
                            --w[k];
                            --w[k + 1];
                            --w[k + 2];
                            l.add(SHAPE_RUN, k, k + 1, k + 2);
                        }
                for (int k = r.first; k <= r.last; ++k)
                    if (w[k] >= 3) {
                        w[k] -= 3;
                        l.add(SHAPE_TRIPLET, k, k, k);
                    }
                const int score = list_score(l);
                int left = 0;
                if (score == 0)
                    for (int k = r.first; k <= r.last; ++k)
                        left += w[k] > 0;
                // A cut that forms no block is kept only while nothing
                // better was found, so that the leftovers of a suit
                // without blocks are still completed; a later cut must
                // otherwise score strictly more (RULE_SHAPE_FIRST_BEST_CUT).
                if (score > sec.best || (left > 0 && sec.best == 0)) {
                    l.copy_to(sec);
                    sec.best = score;
                    complete_leftovers(sec, w, suit);
                }
            }
        }
}

// The cut of a suit depends only on its counts, and a number suit's cut is
// the characters' cut moved to its kinds. Cuts found are kept by the counts
// (base 5, the honours apart) in a table where a newer cut takes the place
// of an older one of the same slot; a hand holding a fifth copy of a kind is
// searched every time. A kept cut fills one cache line: a suit of a hand
// holds at most 14 tiles, so at most 14 blocks, and a search block names at
// most three kinds (its fourth is always 0). The blocks past the count come
// out zero.
constexpr int CUT_MEMO_BITS = 15;
constexpr uint32_t CUT_MEMO_HONOURS = 1u << 24;
constexpr int CUT_MEMO_BLOCKS = 14;

struct alignas(64) cut_memo_entry {
    uint32_t key;  // 0 while empty
    uint8_t cnt;
    uint8_t best;
    uint8_t block[CUT_MEMO_BLOCKS][4];  // the type and three kinds
};
static_assert(sizeof(cut_memo_entry) == 64);
cut_memo_entry g_cut_memo[1 << CUT_MEMO_BITS];

bool cut_memo_fits(const shape_suit& cut)
{
    if (cut.block_cnt < 0 || cut.block_cnt > CUT_MEMO_BLOCKS || cut.best < 0 || cut.best > 255)
        return false;
    for (int i = 0; i < cut.block_cnt; ++i)
        if (cut.block[i].tiles[3] != 0)
            return false;
    return true;
}

void cut_memo_store(cut_memo_entry& e, uint32_t key, const shape_suit& cut)
{
    e.key = key;
    e.cnt = static_cast<uint8_t>(cut.block_cnt);
    e.best = static_cast<uint8_t>(cut.best);
    for (int i = 0; i < cut.block_cnt; ++i) {
        e.block[i][0] = cut.block[i].type;
        std::memcpy(&e.block[i][1], cut.block[i].tiles, 3);
    }
}

// `cut` (a characters' or honours' cut) moved by `shift` kinds, zero past
// its count.
void cut_moved(const shape_suit& cut, int shift, shape_suit& sec)
{
    small_clear(sec);
    const int n = cut.block_cnt < 0 ? 0 : cut.block_cnt > SHAPE_BLOCK_MAX ? SHAPE_BLOCK_MAX : cut.block_cnt;
    sec.block_cnt = cut.block_cnt;
    sec.best = cut.best;
    for (int i = 0; i < n; ++i) {
        sec.block[i] = cut.block[i];
        for (uint8_t& t : sec.block[i].tiles)
            if (t)
                t = static_cast<uint8_t>(t + shift);
    }
}

void cut_memo_load(const cut_memo_entry& e, int shift, shape_suit& sec)
{
    small_clear(sec);
    sec.block_cnt = e.cnt;
    sec.best = e.best;
    for (int i = 0; i < e.cnt; ++i) {
        shape_block& b = sec.block[i];
        b.type = e.block[i][0];
        for (int j = 0; j < 3; ++j) {
            const uint8_t t = e.block[i][1 + j];
            b.tiles[j] = t ? static_cast<uint8_t>(t + shift) : 0;
        }
    }
}

// A suit's counts read as a base-5 number, its first kind the lowest
// digit: each tile adds 5 to the power of its kind's place in the suit.
struct place_table {
    uint32_t v[HAI_TABLE];
    constexpr place_table() : v()
    {
        for (const suit_range& r : suit_kinds) {
            uint32_t p = 1;
            for (int k = r.first; k <= r.last; ++k, p *= 5)
                v[k] = p;
        }
    }
};
constexpr place_table PLACE5;

// `counts` is the suit's base-5 number (PLACE5), `over` set when a kind of
// it is held more than four times (the number is then not used).
void cut_suit(const uint8_t h[HAI_TABLE], int suit, uint32_t counts, bool over, shape_suit& sec)
{
    const suit_range r = suit_kinds[suit];
    if (over) {
        cut_suit_search(h, suit, sec);
        return;
    }
    const uint32_t key = (counts + 1) | (suit == SUIT_JI ? CUT_MEMO_HONOURS : 0u);
    cut_memo_entry& e = g_cut_memo[(key * 2654435761u) >> (32 - CUT_MEMO_BITS)];
    const int shift = suit == SUIT_JI ? 0 : r.first - 1;
    if (e.key != key) {
        uint8_t base[HAI_TABLE] = {};
        for (int k = r.first; k <= r.last; ++k)
            base[k - shift] = h[k];
        shape_suit cut;
        cut_suit_search(base, suit == SUIT_JI ? SUIT_JI : SUIT_MAN, cut);
        if (!cut_memo_fits(cut)) {
            // never for a hand's tiles: moved as found, not kept
            cut_moved(cut, shift, sec);
            return;
        }
        cut_memo_store(e, key, cut);
    }
    cut_memo_load(e, shift, sec);
}

uint8_t meld_block_type(uint8_t naki)
{
    switch (naki) {
    case NAKI_ANKAN: return SHAPE_ANKAN;
    case NAKI_CHI: return SHAPE_CHI;
    case NAKI_PON: return SHAPE_PON;
    case NAKI_MINKAN:
    case NAKI_KAKAN: return SHAPE_MINKAN;
    default: return 0;
    }
}

bool is_meld_block(uint8_t type)
{
    return type == SHAPE_ANKAN || type == SHAPE_CHI || type == SHAPE_PON || type == SHAPE_MINKAN;
}

}  // namespace

int shape_block_score(const shape_block& b)
{
    switch (b.type) {
    case SHAPE_PAIR:
    case SHAPE_HEAD: return 3;
    case SHAPE_RUN:
    case SHAPE_TRIPLET:
    case SHAPE_ANKAN:
    case SHAPE_CHI:
    case SHAPE_PON:
    case SHAPE_MINKAN: return 4;
    case SHAPE_PARTIAL: return 2;
    case SHAPE_ISOLATED: return 1;
    case 0: return 0;
    default: {
        int n = 0;
        for (uint8_t t : b.tiles)
            n += t != 0;
        return n;
    }
    }
}

void hand_shape(const seat_rec* s, shape_rec& out)
{
    small_clear(out);
    uint8_t h[HAI_TABLE] = {};
    uint32_t counts[4] = {};
    bool over[4] = {};
    for (int i = 0; i < 14; ++i) {
        const hai_code c = s->hai[i];
        if (!c || !hai_valid(c))
            continue;
        const int k = hai_kind_of(c);
        const int suit = hai_suit[k];
        const int n = ++h[k];
        over[suit] = over[suit] || n > 4;
        counts[suit] += PLACE5.v[k];
        out.kinds[out.kind_cnt++] = static_cast<uint8_t>(k);
    }
    for (int suit = 0; suit < 4; ++suit)
        cut_suit(h, suit, counts[suit], over[suit], out.suit[suit]);

    for (const naki_rec& n : s->naki) {
        const uint8_t type = meld_block_type(n.type);
        if (!type || !hai_valid(n.tiles[0]))
            continue;
        shape_suit& sec = out.suit[hai_suit[hai_kind_of(n.tiles[0])]];
        if (sec.block_cnt >= SHAPE_BLOCK_MAX)
            continue;
        shape_block& b = sec.block[sec.block_cnt++];
        b.type = type;
        std::memcpy(b.tiles, n.tiles, 4);
    }

    bool melds = false;
    for (const shape_suit& sec : out.suit)
        for (int i = 0; i < sec.block_cnt; ++i) {
            switch (sec.block[i].type) {
            case SHAPE_CHI: ++out.chi_cnt; break;
            case SHAPE_RUN: ++out.run_cnt; break;
            case SHAPE_PON: ++out.pon_cnt; break;
            case SHAPE_ANKAN: ++out.ankan_cnt; break;
            case SHAPE_MINKAN: ++out.minkan_cnt; break;
            case SHAPE_TRIPLET: ++out.triplet_cnt; break;
            case SHAPE_PAIR: ++out.pair_cnt; break;
            case SHAPE_HEAD:
                ++out.pair_cnt;
                ++out.head_cnt;
                break;
            case SHAPE_PARTIAL: ++out.partial_cnt; break;
            case SHAPE_ISOLATED: ++out.isolated_cnt; break;
            default: break;
            }
            melds = melds || is_meld_block(sec.block[i].type);
        }

    if (!melds) {
        bool twice = false;
        for (int k : yaochu_list) {
            out.yaochu_var += h[k] > 0;
            twice = twice || h[k] >= 2;
        }
        out.yaochu_var += twice;
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            out.toitu_cnt += h[k] >= 2;
    }
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        out.simple_cnt += hai_simple[k] ? h[k] : 0;
        out.green_cnt += hai_green[k] ? h[k] : 0;
    }
    out.anko_sum = out.triplet_cnt + out.ankan_cnt;
    out.kan_sum = out.minkan_cnt + out.ankan_cnt;
    out.anko_score = out.anko_sum + (out.pair_cnt < 2 ? out.pair_cnt : 2);

    // Distance class and progress.
    const int sets = 3 * (out.run_cnt + out.triplet_cnt + out.chi_cnt + out.pon_cnt + out.ankan_cnt + out.minkan_cnt);
    const int r = out.partial_cnt + out.pair_cnt;
    int last = 13 - 3 * (s->naki_cnt < 0 ? 0 : s->naki_cnt > 4 ? 4 : s->naki_cnt);
    const bool waiting = s->hai[last] == 0;
    int cls = 0;
    if (sets >= 3 && waiting && r >= 3)
        cls = 1;
    if (sets >= 6) {
        cls = 1;
        if ((waiting && r >= 2) || (!waiting && r >= 3))
            cls = 2;
    }
    if ((sets >= 9 && r != 0) || sets >= 12)
        cls = 2;
    int progress = sets + 2 * r;
    int alt_cls = 0, alt_progress = 0;
    if (out.toitu_cnt >= 4)
        alt_cls = 1, alt_progress = 2 * out.toitu_cnt;
    if (out.toitu_cnt >= 5)
        alt_cls = 2;
    if (out.yaochu_var >= 9)
        alt_cls = 1, alt_progress = out.yaochu_var;
    if (out.yaochu_var >= 11)
        alt_cls = 2;
    if (alt_cls > cls) {
        cls = alt_cls;
        progress = alt_progress;
    }
    out.class_no = cls;
    out.progress = progress;
}

// ---------------------------------------------------------------------------
// Kinds by yaku and tile group.

namespace {

enum mask_bit : uint32_t {
    MB_MAN_123 = 0x2, MB_MAN_456 = 0x4, MB_MAN_789 = 0x8, MB_MAN_19 = 0x10, MB_MAN_28 = 0x20,
    MB_SOU_123 = 0x40, MB_SOU_456 = 0x80, MB_SOU_789 = 0x100, MB_SOU_19 = 0x200, MB_SOU_28 = 0x400,
    MB_PIN_123 = 0x800, MB_PIN_456 = 0x1000, MB_PIN_789 = 0x2000, MB_PIN_19 = 0x4000, MB_PIN_28 = 0x8000,
    MB_WINDS = 0x10000, MB_DRAGONS = 0x20000, MB_VALUE = 0x40000, MB_OTHER_WINDS = 0x80000,
    MB_GREEN = 0x100000, MB_TON = 0x200000, MB_TYUN = 0x8000000, MB_JIKAZE = 0x10000000,
};

constexpr uint32_t NUMBERS = 0x39ce;  // every number kind
constexpr uint32_t ONE_NINE = 0x4210;
constexpr uint32_t HONOURS = 0x30000;

}  // namespace

const uint32_t yaku_kind_mask[YAKU_MASK_TARGETS] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,         // 0..11
    MB_VALUE,                                   // 12 yakuhai
    0x839ce,                                    // 13 pinfu
    0x8420,                                     // 14 tanyao
    NUMBERS,                                    // 15
    NUMBERS | HONOURS,                          // 16
    NUMBERS, NUMBERS,                           // 17, 18
    NUMBERS | HONOURS,                          // 19
    0x3294a,                                    // 20 chanta
    NUMBERS | HONOURS, NUMBERS | HONOURS,       // 21, 22
    NUMBERS,                                    // 23
    MB_DRAGONS,                                 // 24
    0x294a,                                     // 25 junchan
    NUMBERS,                                    // 26
    ONE_NINE | HONOURS,                         // 27 honroutou
    NUMBERS,                                    // 28
    NUMBERS | HONOURS,                          // 29
    NUMBERS,                                    // 30
    0, 0, 0,                                    // 31..33
    NUMBERS,                                    // 34
    0, 0,                                       // 35, 36
    ONE_NINE | HONOURS, ONE_NINE | HONOURS,     // 37, 38
    0,                                          // 39
    NUMBERS | HONOURS, NUMBERS | HONOURS,       // 40, 41
    NUMBERS,                                    // 42
    MB_DRAGONS,                                 // 43
    MB_PIN_28,                                  // 44 daisharin
    MB_WINDS, MB_WINDS,                         // 45, 46
    NUMBERS | HONOURS,                          // 47
    HONOURS,                                    // 48
    ONE_NINE,                                   // 49
    MB_GREEN,                                   // 50
    NUMBERS, NUMBERS,                           // 51, 52
    0, 0, 0,                                    // 53..55
    0x200000, 0x400000, 0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000,  // 56..62
    0xe,                                        // 63 characters
    0x3800,                                     // 64 circles
    0x1c0,                                      // 65 bamboos
    HONOURS,                                    // 66 honours
    MB_JIKAZE,                                  // 67 seat wind
};

void hai_yaku_mask(const seat_rec* s, int target, uint8_t out[HAI_TABLE])
{
    std::memset(out, 0, HAI_TABLE);
    if (target < 0 || target >= YAKU_MASK_TARGETS)
        return;
    const uint32_t mask = yaku_kind_mask[target];
    if (mask == 0) {
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            out[k] = 1;
        return;
    }
    const int round_wind = HAI_TON + (ru3_sys_cur ? ru3_sys_cur->bakaze & 3 : 0);
    const int seat_wind = HAI_TON + (s->ba & 3);
    auto range = [&](int first, int last) {
        for (int k = first; k <= last; ++k)
            ++out[k];
    };
    for (int bit = 1; bit < 32; ++bit) {
        const uint32_t b = 1u << bit;
        if (!(mask & b))
            continue;
        switch (b) {
        case MB_MAN_123: range(1, 3); break;
        case MB_MAN_456: range(4, 6); break;
        case MB_MAN_789: range(7, 9); break;
        case MB_MAN_19: ++out[1], ++out[9]; break;
        case MB_MAN_28: range(2, 8); break;
        case MB_SOU_123: range(10, 12); break;
        case MB_SOU_456: range(13, 15); break;
        case MB_SOU_789: range(16, 18); break;
        case MB_SOU_19: ++out[10], ++out[18]; break;
        case MB_SOU_28: range(11, 17); break;
        case MB_PIN_123: range(19, 21); break;
        case MB_PIN_456: range(22, 24); break;
        case MB_PIN_789: range(25, 27); break;
        case MB_PIN_19: ++out[19], ++out[27]; break;
        case MB_PIN_28: range(20, 26); break;
        case MB_WINDS: range(HAI_TON, HAI_PEI); break;
        case MB_DRAGONS: range(HAI_HAKU, HAI_TYUN); break;
        case MB_VALUE:
            ++out[round_wind];
            if (seat_wind != round_wind)
                ++out[seat_wind];
            range(HAI_HAKU, HAI_TYUN);
            break;
        case MB_OTHER_WINDS:
            for (int k = HAI_TON; k <= HAI_PEI; ++k)
                if (k != round_wind && k != seat_wind)
                    ++out[k];
            break;
        case MB_GREEN:
            for (int k = 1; k <= HAI_KIND_MAX; ++k)
                out[k] += hai_green[k];
            break;
        case MB_JIKAZE: ++out[seat_wind]; break;
        default:
            if (b >= MB_TON && b <= MB_TYUN)  // east .. red, one kind each
                ++out[HAI_TON + (bit - 21)];
            break;
        }
    }
    out[0] = 0;
}
