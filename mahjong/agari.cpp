// Tenpai and complete-hand tests and the decomposition into arrangements.
// The count tables are 64 entries wide so that a stray byte of kind 35..63
// can never index past them; the entries of interest are 1..34.
#include "mahjong/agari.h"

#include "mahjong/agari_quick.h"

#include "mahjong/rule_choices.h"
#include "mahjong/small_move.h"
#include "mahjong/ten.h"
#include "mahjong/yaku.h"

#include <bit>
#include <cstring>

agari_rec agari_list_rec[AGARI_LIST_MAX];
int agari_list_cnt = 0;
agari_rec agari_copy[AGARI_LIST_MAX];

using count_t = uint8_t[64];

static int melds_of(const seat_rec* s) { return s->naki_cnt < 0 ? 0 : s->naki_cnt > 4 ? 4 : s->naki_cnt; }

// Counts n bytes by kind; kind 0 lands on entry 0.
static void count_bytes(const uint8_t* b, int n, count_t cnt)
{
    for (int i = 0; i < n; ++i)
        ++cnt[b[i] & 63];
}

// Meld contribution: kans add 4 to their first tile's kind, a pon 3, a chi 1
// to each of its three tiles.
static void count_melds(const seat_rec* s, count_t cnt)
{
    for (int m = 0; m < melds_of(s); ++m) {
        const naki_rec& n = s->naki[m];
        switch (n.type) {
        case NAKI_ANKAN: case NAKI_MINKAN: case NAKI_KAKAN:
            cnt[n.tiles[0] & 63] += 4;
            break;
        case NAKI_PON:
            cnt[n.tiles[0] & 63] += 3;
            break;
        case NAKI_CHI:
            for (int j = 0; j < 3; ++j)
                ++cnt[n.tiles[j] & 63];
            break;
        default:
            break;
        }
    }
    cnt[0] = 0;
}

// Entry 0 (empty slots) is cleared by every caller first, so the whole
// table is read in one pass with no early exit.
static bool any_above(const count_t cnt, int limit)
{
    const uint8_t lim = static_cast<uint8_t>(limit);
    uint8_t over = 0;
    for (int k = 0; k < 64; ++k)
        over |= cnt[k] > lim;
    return over != 0;
}

bool hand_valid(const seat_rec* s)
{
    count_t cnt = {};
    for (int i = 0; i < 16; ++i) {
        hai_code c = s->hai[i];
        if (c && !hai_valid(c))
            return false;
        ++cnt[c & 63];
    }
    if (s->naki_cnt < 0 || s->naki_cnt > 4)
        return false;
    for (int m = 0; m < s->naki_cnt; ++m) {
        const naki_rec& n = s->naki[m];
        if (n.type < NAKI_ANKAN || n.type > NAKI_KAKAN)
            return false;
        int tiles = n.type == NAKI_CHI || n.type == NAKI_PON ? 3 : 4;
        for (int j = 0; j < tiles; ++j)
            if (!hai_valid(n.tiles[j]))
                return false;
        int k0 = hai_kind_of(n.tiles[0]);
        if (n.type == NAKI_CHI) {
            int a = hai_kind_of(n.tiles[0]), b = hai_kind_of(n.tiles[1]), c = hai_kind_of(n.tiles[2]);
            int lo = a < b ? (a < c ? a : c) : (b < c ? b : c);
            bool run = hai_suit[lo] < 3 && hai_num[lo] <= 7 && a + b + c == 3 * lo + 3 &&
                       (a == lo || b == lo || c == lo) && a != b && b != c && a != c;
            if (!run)
                return false;
        } else {
            for (int j = 1; j < tiles; ++j)
                if (hai_kind_of(n.tiles[j]) != k0)
                    return false;
        }
    }
    count_melds(s, cnt);
    return !any_above(cnt, 4);
}

int agari_hai_kind(const seat_rec* s)
{
    for (int i = 15; i >= 0; --i)
        if (s->hai[i])
            return s->hai[i] & 63;
    return 0;
}

// ---------------------------------------------------------------------------
// Set extraction.

static void mentu_push(mentu_rec& out, uint8_t type, int a, int b, int c)
{
    if (out.count >= 5)
        return;
    out.type[out.count] = type;
    out.tiles[out.count][0] = static_cast<uint8_t>(a);
    out.tiles[out.count][1] = static_cast<uint8_t>(b);
    out.tiles[out.count][2] = static_cast<uint8_t>(c);
    out.tiles[out.count][3] = 0;
    ++out.count;
}

// Runs of one suit, start numbers ascending, up to four per start; false
// when a tile of the suit is left over.
static bool mentu_runs(uint8_t* w, int first, mentu_rec& out)
{
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    // The kinds are taken lowest first; the runs from one kind leave every
    // kind below the next one empty, so the next is the lowest left. A tile
    // still left at the lowest kind after its runs is left over for good:
    // the answer is known there (the record of a failed cut is not read).
    for (;;) {
        uint64_t low;  // the suit's numbers 1..8, a byte each
        std::memcpy(&low, w + first, sizeof low);
        const uint64_t held = (((low & low7) + low7) | low) & ~low7;  // the top bit of each nonzero byte
        int k;
        if (held)
            k = first + (__builtin_ctzll(held) >> 3);
        else if (w[first + 8])
            k = first + 8;
        else
            return true;
        if (k > first + 6)
            return false;
        for (int n = 0; n < 4 && w[k] && w[k + 1] && w[k + 2]; ++n) {
            --w[k];
            --w[k + 1];
            --w[k + 2];
            mentu_push(out, MENTU_RUN, k, k + 1, k + 2);
        }
        if (w[k])
            return false;
    }
}

int mentu_nuki(const uint8_t table[HAI_TABLE], mentu_rec& out, const uint8_t cand[4])
{
    std::memset(&out, 0, sizeof out);
    uint8_t w[HAI_TABLE];
    std::memcpy(w, table, HAI_TABLE);
    for (int i = 0; i < 4; ++i) {
        int k = cand[i] & 63;
        if (k && k <= HAI_KIND_MAX && w[k] >= 3) {
            w[k] = static_cast<uint8_t>(w[k] - 3);
            mentu_push(out, MENTU_TRIPLET, k, k, k);
        }
    }
    if (!mentu_runs(w, HAI_MAN1, out) || !mentu_runs(w, HAI_PIN1, out) || !mentu_runs(w, HAI_SOU1, out))
        return 0;
    for (int k = HAI_TON; k <= HAI_TYUN; ++k)
        if (w[k] >= 3) {
            w[k] = static_cast<uint8_t>(w[k] - 3);
            mentu_push(out, MENTU_TRIPLET, k, k, k);
        }
    return out.count;
}

// The subsets of the four triplet candidates in the order they are tried
// (by size, then by their lowest candidates), and for each set of present
// candidates the tried ones that name only present candidates.
struct mentu_subset_order {
    uint8_t mask[16][16];
    uint8_t count[16];
};
static constexpr mentu_subset_order mentu_subsets = [] {
    constexpr uint8_t order[16] = {
        0x0, 0x1, 0x2, 0x4, 0x8, 0x3, 0x5, 0x9, 0x6, 0xA, 0xC, 0x7, 0xB, 0xD, 0xE, 0xF,
    };
    mentu_subset_order o{};
    for (int present = 0; present < 16; ++present)
        for (uint8_t mask : order)
            if (!(mask & ~present))
                o.mask[present][o.count[present]++] = mask;
    return o;
}();

int mentu_nuki_all(const uint8_t table[HAI_TABLE], mentu_rec out[16], const uint8_t cand[4])
{
    int present = 0;  // a subset naming an empty candidate is passed over
    for (int i = 0; i < 4; ++i)
        present |= (cand[i] != 0) << i;
    int kept = 0;
    for (int s = 0; s < mentu_subsets.count[present]; ++s) {
        const uint8_t mask = mentu_subsets.mask[present][s];
        uint8_t c[4] = {};
        int n = 0;
        for (int i = 0; i < 4; ++i)
            if (mask & (1 << i))
                c[n++] = cand[i];
        if (mentu_nuki(table, out[kept], c))
            ++kept;
    }
    return kept;
}

// The triplet candidates of a count table: its first four kinds held three
// times or more, zero after them.
static void mentu_cands(const uint8_t table[HAI_TABLE], uint8_t cand[4])
{
    std::memset(cand, 0, 4);
    int c = 0;
    for (int k = 1; k <= HAI_KIND_MAX && c < 4; ++k)
        if (table[k] >= 3)
            cand[c++] = static_cast<uint8_t>(k);
}

// Counts a set-test list into a 35-entry table; false when a byte names no
// kind or a suit count is not a multiple of 3. Fills the candidates.
static bool mentu_prepare(const uint8_t* tiles, int n, uint8_t table[HAI_TABLE], uint8_t cand[4])
{
    std::memset(table, 0, HAI_TABLE);
    std::memset(cand, 0, 4);
    int suit[4] = {};
    for (int i = 0; i < n; ++i) {
        int k = tiles[i] & 63;
        if (!k)
            continue;
        if (k > HAI_KIND_MAX)
            return false;
        ++table[k];
        ++suit[hai_suit[k]];
    }
    for (int s = 0; s < 4; ++s)
        if (suit[s] % 3)
            return false;
    mentu_cands(table, cand);
    return true;
}

static mentu_rec mentu_scratch[16];

bool mentu_chk(const uint8_t tiles[12], const seat_rec* seat)
{
    if (melds_of(seat) >= 4)
        return true;
    uint8_t table[HAI_TABLE], cand[4];
    if (!mentu_prepare(tiles, 12, table, cand))
        return false;
    int n = mentu_nuki_all(table, mentu_scratch, cand);
    for (int i = 0; i < n; ++i)
        if (mentu_scratch[i].count + melds_of(seat) >= 4)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Complete-hand tests.

// The set count of one extraction (as mentu_nuki) without writing a record.
static int mentu_count(const uint8_t table[HAI_TABLE], const uint8_t* cand, int ncand)
{
    uint8_t w[HAI_TABLE];
    std::memcpy(w, table, HAI_TABLE);
    int sets = 0;
    for (int i = 0; i < ncand; ++i) {
        int k = cand[i];
        if (w[k] >= 3) {
            w[k] = static_cast<uint8_t>(w[k] - 3);
            ++sets;
        }
    }
    for (int first : {HAI_MAN1, HAI_PIN1, HAI_SOU1}) {
        for (int k = first; k <= first + 6; ++k)
            for (int n = 0; n < 4 && w[k] && w[k + 1] && w[k + 2]; ++n) {
                --w[k];
                --w[k + 1];
                --w[k + 2];
                ++sets;
            }
        for (int k = first; k <= first + 8; ++k)
            if (w[k])
                return 0;
    }
    for (int k = HAI_TON; k <= HAI_TYUN; ++k)
        if (w[k] >= 3)
            ++sets;
    return sets;
}

// The set test on a count table (the tiles left after the pair): the same
// subsets in the same order as mentu_nuki_all, stopping at the first cut
// that makes four sets with the melds.
static bool mentu_table_chk(const uint8_t table[HAI_TABLE], int melds)
{
    if (melds >= 4)
        return true;
    int suit[4] = {};
    uint8_t cand[4];
    int ncand = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        suit[hai_suit[k]] += table[k];
        if (table[k] >= 3 && ncand < 4)
            cand[ncand++] = static_cast<uint8_t>(k);
    }
    for (int i = 0; i < 4; ++i)
        if (suit[i] % 3)
            return false;
    static const uint8_t subsets[16] = {
        0x0, 0x1, 0x2, 0x4, 0x8, 0x3, 0x5, 0x9, 0x6, 0xA, 0xC, 0x7, 0xB, 0xD, 0xE, 0xF,
    };
    for (uint8_t mask : subsets) {
        if (mask >> ncand)
            continue;
        uint8_t c[4];
        int n = 0;
        for (int i = 0; i < ncand; ++i)
            if (mask & (1 << i))
                c[n++] = cand[i];
        if (mentu_count(table, c, n) + melds >= 4)
            return true;
    }
    return false;
}

// Steps 2 and 3 of the standard test on the first 14 slots.
static bool normal_pairs_chk(const seat_rec* s)
{
    count_t cnt = {};
    count_bytes(s->hai, 14, cnt);
    cnt[0] = 0;
    if (any_above(cnt, 4))
        return false;
    uint8_t table[HAI_TABLE];
    for (int k = 0; k < HAI_TABLE; ++k)
        table[k] = cnt[k];
    int tiles = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        tiles += cnt[k];
    if (tiles - 2 > 12)
        return false;
    for (int p = 1; p <= HAI_KIND_MAX; ++p) {
        if (cnt[p] < 2)
            continue;
        table[p] = static_cast<uint8_t>(table[p] - 2);
        bool ok = mentu_table_chk(table, melds_of(s));
        table[p] = static_cast<uint8_t>(table[p] + 2);
        if (ok)
            return true;
    }
    return false;
}

bool agarichk_normal(const seat_rec* s)
{
    count_t cnt = {};
    count_bytes(s->hai, 16, cnt);
    count_melds(s, cnt);
    if (any_above(cnt, 4))
        return false;
    return normal_pairs_chk(s);
}

static void hand_counts(const seat_rec* s, count_t cnt)
{
    std::memset(cnt, 0, sizeof(count_t));
    count_bytes(s->hai, 16, cnt);
}

// The counts of the 13 terminal and honour kinds among the hand's 16 slots
// counted by kind.
static void yaochu_counts(const count_t cnt, int& singles, int& pairs, int& triplets, int& present, bool& two)
{
    singles = pairs = triplets = present = 0;
    two = false;
    for (int k : yaochu_list) {
        if (cnt[k] >= 1)
            ++present;
        if (cnt[k] == 1)
            ++singles;
        if (cnt[k] == 2)
            ++pairs;
        if (cnt[k] == 3)
            ++triplets;
        if (cnt[k] >= 2)
            two = true;
    }
}

// The complete-hand tests of the two special shapes on the hand's 16 slots
// counted by kind.
static bool kokusi_complete(const seat_rec* s, const count_t cnt)
{
    if (s->naki_cnt != 0)
        return false;
    int singles, pairs, triplets, present;
    bool two;
    yaochu_counts(cnt, singles, pairs, triplets, present, two);
    return singles == 12 && pairs == 1;
}

static bool toitu_complete(const seat_rec* s, const count_t cnt)
{
    if (s->naki_cnt != 0)
        return false;
    int pairs = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (cnt[k] >= 2)
            ++pairs;
    return pairs >= 7;
}

bool agarichk_kokusi(const seat_rec* s)
{
    count_t cnt;
    hand_counts(s, cnt);
    return kokusi_complete(s, cnt);
}

bool agarichk_7toitu(const seat_rec* s)
{
    count_t cnt;
    hand_counts(s, cnt);
    return toitu_complete(s, cnt);
}

bool tenpaichk_kokusi(const seat_rec* s)
{
    if (s->naki_cnt != 0)
        return false;
    count_t cnt;
    hand_counts(s, cnt);
    int singles, pairs, triplets, present;
    bool two;
    yaochu_counts(cnt, singles, pairs, triplets, present, two);
    return singles == 13 || present == 13 || (pairs == 1 && (singles == 12 || singles == 11)) ||
           (pairs == 2 && singles == 10) || (two && singles == 12) || (triplets == 1 && singles == 11);
}

bool tenpaichk_7toitu(const seat_rec* s)
{
    if (s->naki_cnt != 0)
        return false;
    count_t cnt = {};
    count_bytes(s->hai, 16, cnt);
    int n = 0;
    for (int i = 0; i < 16; ++i)
        if (s->hai[i])
            ++n;
    int four = 0, three = 0, two = 0, exact2 = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        if (cnt[k] >= 4)
            ++four;
        if (cnt[k] >= 3)
            ++three;
        if (cnt[k] >= 2)
            ++two;
        if (cnt[k] == 2)
            ++exact2;
    }
    if (four)
        return false;
    if (two >= 7)
        return true;
    if (n == 13)
        return exact2 >= 6;
    if (n != 14 || three >= 2)
        return false;
    if (two >= 6)
        return true;
    return exact2 >= 6;
}

bool tenpaichk_add(uint8_t* hand, seat_rec* s)
{
    uint8_t saved[16];
    std::memcpy(saved, hand, 16);
    uint8_t list[13];
    int m = 0;
    for (int i = 0; i < 13; ++i)
        if (saved[i])
            list[m++] = saved[i];
    bool found = false;
    for (int k = 1; k <= HAI_KIND_MAX && !found; ++k) {
        std::memset(hand, 0, 16);
        std::memcpy(hand, list, m);
        hand[m] = static_cast<uint8_t>(k);
        count_t cnt = {};
        count_bytes(hand, 16, cnt);
        count_melds(s, cnt);
        if (any_above(cnt, 4))
            continue;
        found = normal_pairs_chk(s);
    }
    std::memcpy(hand, saved, 16);
    return found;
}

bool tenpaichk_swap(uint8_t* hand, seat_rec* s)
{
    uint8_t saved[16];
    std::memcpy(saved, hand, 16);
    count_t cnt = {};
    uint8_t list[14];
    int m = 0;
    for (int i = 0; i < 14; ++i) {
        if (!saved[i])
            continue;
        if (++cnt[saved[i] & 63] >= 5)
            return false;
        list[m++] = saved[i];
    }
    count_melds(s, cnt);
    bool found = false;
    for (int i = 0; i < m && !found; ++i) {
        hai_code t = list[i];
        int k = t & 63;
        hai_code cands[3] = {t, 0, 0};
        int nc = 1;
        if (k <= HAI_PIN9 && hai_num[k] >= 2)
            cands[nc++] = static_cast<hai_code>(t - 1);
        if (k <= HAI_PIN9 && hai_num[k] >= 1 && hai_num[k] <= 8)
            cands[nc++] = static_cast<hai_code>(t + 1);
        for (int ci = 0; ci < nc && !found; ++ci) {
            hai_code c = cands[ci];
            if (cnt[c & 63] >= 4)
                continue;
            for (int j = 0; j < m && !found; ++j) {
                std::memset(hand, 0, 16);
                std::memcpy(hand, list, m);
                hand[j] = c;
                found = agarichk_normal(s);
            }
        }
    }
    std::memcpy(hand, saved, 16);
    return found;
}

// The kinds a tile may become in the tenpai searches: below four copies
// with the melds, and for an exchange (14-tile form) a held kind or a number
// kind next to one.
static uint64_t tenpai_allowed(const count_t cnt, const uint8_t* hai, bool exchange)
{
    uint64_t below_four = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        below_four |= uint64_t{cnt[k] < 4} << k;
    if (!exchange)
        return below_four;
    uint64_t near = 0;
    for (int i = 0; i < 14; ++i) {
        const int k = hai[i] & 63;
        if (!k)
            continue;
        near |= uint64_t{1} << k;
        if (k <= HAI_PIN9 && hai_num[k] >= 2)
            near |= uint64_t{1} << (k - 1);
        if (k <= HAI_PIN9 && hai_num[k] >= 1 && hai_num[k] <= 8)
            near |= uint64_t{1} << (k + 1);
    }
    return near & below_four;
}

bool tenpaichk_normal(seat_rec* s)
{
    count_t cnt = {};
    int n = 0;
    for (int i = 0; i < 14; ++i)
        if (s->hai[i])
            ++n;
    count_bytes(s->hai, 14, cnt);
    count_melds(s, cnt);
    if (any_above(cnt, 4))
        return false;
    agari_quick_t q;
    agari_quick_load(s, q);
    // Tiles that no single kind can complete need no search, and no
    // narrower set of kinds completes them either.
    if (!agari_quick_normal_tenpai(q, ~uint64_t{0}))
        return false;
    // The per-suit tables answer exactly what the searches below find when
    // the tiles lie in the slots the searches read (the first 13 for an
    // added tile, the first 14 for an exchange).
    const bool add = n % 3 == 1;
    if (!s->hai[14] && !s->hai[15] && (!add || !s->hai[13]) && n % 3 != 0) {
        const int quick = agari_quick_normal_tenpai(q, tenpai_allowed(cnt, s->hai, !add));
        if (quick >= 0)
            return quick != 0;
    }
    switch (n % 3) {
    case 1:
        return tenpaichk_add(s->hai, s);
    case 2:
        return tenpaichk_swap(s->hai, s);
    default:
        return false;
    }
}

bool tenpaichk(seat_rec* s)
{
    if (!hand_valid(s))
        return false;
    return tenpaichk_kokusi(s) || tenpaichk_7toitu(s) || tenpaichk_normal(s);
}

bool agarichk(seat_rec* s)
{
    if (!hand_valid(s))
        return false;
    agari_quick_t q;
    agari_quick_load(s, q);
    if (!agari_quick_possible(q))
        return false;
    if (!agarichk_kokusi(s) && !agarichk_7toitu(s) && !agarichk_normal(s))
        return false;
    agari_decompose(s);
    return agari_list_cnt > 0;
}

// ---------------------------------------------------------------------------
// Decomposition.

// The seat's dora and ura-dora counts, the same for every arrangement of one
// decomposition: counted once when it starts.
static int dora_now, ura_now;

static agari_rec* agari_next()
{
    if (agari_list_cnt >= AGARI_LIST_MAX)
        return nullptr;
    agari_rec* r = &agari_list_rec[agari_list_cnt];
    small_clear(*r);
    return r;
}

static void block_push(agari_rec& r, uint8_t type, int a, int b, int c, int d)
{
    if (r.block_cnt >= 14)
        return;
    r.block_type[r.block_cnt] = type;
    r.block_hai[r.block_cnt][0] = static_cast<uint8_t>(a);
    r.block_hai[r.block_cnt][1] = static_cast<uint8_t>(b);
    r.block_hai[r.block_cnt][2] = static_cast<uint8_t>(c);
    r.block_hai[r.block_cnt][3] = static_cast<uint8_t>(d);
    ++r.block_cnt;
}

static bool agari_kokusi(seat_rec* s, const count_t cnt)
{
    if (!kokusi_complete(s, cnt))
        return false;
    agari_rec& r = agari_list_rec[0];
    small_clear(r);
    int w = agari_hai_kind(s);
    yaku_chk_tenhou(r, s);
    if (cnt[w] == 2 && !s->yaku_flag)
        yaku_add(r, YAKU_KOKUSI13, YAKU_FAN_DOUBLE);
    else
        yaku_add(r, YAKU_KOKUSI, YAKU_FAN_YAKUMAN);
    agari_list_cnt = 1;
    return true;
}

static bool agari_7toitu(seat_rec* s, const count_t cnt)
{
    if (!toitu_complete(s, cnt))
        return false;
    agari_rec* r = agari_next();
    if (!r)
        return false;
    r->dora = dora_now;
    r->ura = ura_now;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (cnt[k] >= 2)
            block_push(*r, BLOCK_PAIR, k, k, 0, 0);
    yaku_chk_tenhou(*r, s);
    yaku_chk_riti(*r, s);
    yaku_add(*r, YAKU_7TOITU, 2);
    block_tally tally;
    block_tally_make(*r, tally);
    yaku_chk_tanyao(*r, tally);
    yaku_chk_iro(*r, tally);
    yaku_chk_daisharin(*r);
    ++agari_list_cnt;
    return true;
}

// Fills a standard record: melds, the cut's sets, the pair; then its dora
// and yaku. Keeps it when it has a yaku.
static void agari_normal_keep(seat_rec* s, const mentu_rec* cut, int pair)
{
    agari_rec* r = agari_next();
    if (!r)
        return;
    for (int m = 0; m < melds_of(s); ++m) {
        const naki_rec& n = s->naki[m];
        block_push(*r, n.type, n.tiles[0], n.tiles[1], n.tiles[2], n.tiles[3]);
    }
    if (cut)
        for (int i = 0; i < cut->count; ++i)
            block_push(*r, cut->type[i] == MENTU_RUN ? BLOCK_SHUNTSU : BLOCK_ANKOU, cut->tiles[i][0],
                       cut->tiles[i][1], cut->tiles[i][2], 0);
    block_push(*r, BLOCK_PAIR, pair, pair, 0, 0);
    r->dora = dora_now;
    r->ura = ura_now;
    mati_chk(*r, s);
    block_tally tally;
    block_tally_make(*r, tally);
    yaku_chk_tenhou(*r, s);
    yaku_chk_riti(*r, s);
    yaku_chk_tanyao(*r, tally);
    yaku_chk_iro(*r, tally);
    yaku_chk_koutu(*r, s);
    yaku_chk_jyuntu(*r);
    yaku_chk_ryuiso(*r, s, tally);
    yaku_chk_pinfu(*r, s);
    if (r->yaku_cnt)
        ++agari_list_cnt;
}

static mentu_rec mentu_cuts[16];

void agari_normal(seat_rec* s)
{
    uint8_t hai[16];
    std::memcpy(hai, s->hai, sizeof hai);
    int n = 0;
    for (int i = 0; i < 16; ++i)
        n += hai[i] != 0;
    // The counts of all 16 slots name the pairs; the set test reads the
    // tiles of the first n slots less the first two of the pair's kind, so
    // their counts are those of the first n slots less the pair.
    // Kinds held (bit k) once and twice in all the slots.
    uint64_t seen = 0, pairs = 0;
    for (int i = 0; i < 16; ++i) {
        const uint64_t bit = uint64_t{hai[i] != 0} << (hai[i] & 63);
        pairs |= seen & bit;
        seen |= bit;
    }
    uint8_t slots[HAI_TABLE] = {};
    int suit[4] = {};
    bool stray = false;  // a byte in the first n slots that names no kind
    uint64_t threes = 0;  // kinds held three times in the first n slots
    for (int i = 0; i < n; ++i) {
        const int k = hai[i] & 63;
        if (!k)
            continue;
        if (k > HAI_KIND_MAX) {
            stray = true;
            continue;
        }
        threes |= uint64_t{++slots[k] == 3} << k;
        ++suit[hai_suit[k]];
    }
    pairs &= ~uint64_t{1} & ((uint64_t{1} << (HAI_KIND_MAX + 1)) - 1);
    if (melds_of(s) >= 4) {
        if (pairs)
            agari_normal_keep(s, nullptr, __builtin_ctzll(pairs));
        return;
    }
    if (stray)
        return;  // no cut for any pair
    int off_thirds = 0;  // suits (bit g) whose count is no multiple of three
    for (int g = 0; g < 4; ++g)
        off_thirds |= (suit[g] % 3 != 0) << g;
    for (uint64_t ps = pairs; ps; ps &= ps - 1) {
        const int p = __builtin_ctzll(ps);
        const int skipped = slots[p] < 2 ? slots[p] : 2;
        if (n - skipped > 12)
            continue;
        // Every suit's count, less the pair, a multiple of three.
        const int gp = hai_suit[p];
        if ((off_thirds & ~(1 << gp)) || (suit[gp] - skipped) % 3)
            continue;
        uint8_t table[HAI_TABLE];
        std::memcpy(table, slots, HAI_TABLE);
        table[p] = static_cast<uint8_t>(table[p] - skipped);
        // The triplet candidates: the first four kinds still held three times.
        uint64_t left = threes & ~(uint64_t{table[p] < 3} << p);
        uint8_t cand[4] = {};
        for (int c = 0; c < 4 && left; ++c, left &= left - 1)
            cand[c] = static_cast<uint8_t>(__builtin_ctzll(left));
        const int cuts = mentu_nuki_all(table, mentu_cuts, cand);
        for (int c = 0; c < cuts; ++c)
            if (mentu_cuts[c].count + melds_of(s) >= 4)
                agari_normal_keep(s, &mentu_cuts[c], p);
    }
}

void mati_chk(agari_rec& r, const seat_rec* s)
{
    int w = agari_hai_kind(s);
    r.kanchan = r.penchan = r.tanki = r.shanpon = r.ryanmen = 0;
    for (int i = 0; i < r.block_cnt && i < 14; ++i) {
        int k = r.block_hai[i][0] & 63;
        switch (r.block_type[i]) {
        case BLOCK_ANKOU:
            if (k == w)
                ++r.shanpon;
            break;
        case BLOCK_SHUNTSU: {
            if (k + 1 == w)
                ++r.kanchan;
            if (k > HAI_KIND_MAX || w > HAI_KIND_MAX || hai_suit[k] != hai_suit[w] || hai_suit[k] > 2)
                break;
            int a = hai_num[k], b = hai_num[w];
            if ((a == 1 && b == 3) || (a == 7 && b == 7))
                ++r.penchan;
            if ((a == 1 && b == 1) || (a == 7 && b == 9) || (a >= 2 && a <= 6 && (b == a || b == a + 2)))
                ++r.ryanmen;
            break;
        }
        case BLOCK_PAIR:
            if (k == w)
                ++r.tanki;
            break;
        default:
            break;
        }
    }
}

void agari_decompose(seat_rec* s)
{
    // Each record is cleared when it is taken, so emptying the list is
    // enough to clear it.
    small_clear(s->agari_sel);
    agari_list_cnt = 0;
    // The hand's slots are counted once for the dora and both special shapes.
    count_t cnt;
    hand_counts(s, cnt);
    dora_hand_counts(s, cnt, dora_now, ura_now);
    agari_kokusi(s, cnt);
    agari_7toitu(s, cnt);
    agari_normal(s);
}

int agari_list(seat_rec* s)
{
    small_clear(s->agari_sel);
    agari_list_cnt = 0;
    if (!hand_valid(s))
        return 0;
    agari_decompose(s);
    for (int i = 0; i < agari_list_cnt; ++i)
        small_copy(agari_copy[i], agari_list_rec[i]);
    return agari_list_cnt;
}

int agari_list_in(seat_rec* s, int slot, hai_code tile)
{
    if (hai_valid(tile) && !(agari_quick_waits_without(s, slot) >> hai_kind_of(tile) & 1)) {
        // The decompositions find no cut and write no record for such tiles.
        small_clear(s->agari_sel);
        agari_list_cnt = 0;
        return 0;
    }
    const hai_code saved = s->hai[slot];
    s->hai[slot] = tile;
    const int n = agari_list(s);
    s->hai[slot] = saved;
    return n;
}

void hai_count_set(const seat_rec* s)
{
    count_t cnt = {};
    count_bytes(s->hai, 14, cnt);
    for (int m = 0; m < melds_of(s); ++m)
        for (int j = 0; j < 4; ++j)
            if (s->naki[m].tiles[j])
                ++cnt[s->naki[m].tiles[j] & 63];
    cnt[0] = 0;
    for (int k = 0; k < HAI_TABLE; ++k)
        hai_hist[k] = cnt[k];
}
