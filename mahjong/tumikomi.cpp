// Stacked deals (see tumikomi.h).
#include "mahjong/tumikomi.h"

#include "app/rand.h"
#include "mahjong/shape.h"
#include "mahjong/yamamake.h"
#include "platform/log.h"
#include "platform/seed.h"

#include <algorithm>
#include <cstring>

// Builds part of a starting hand around a pattern code and writes it into the hand being dealt.
// tumikomi fills tumi_ok with the kinds that suit the pattern, works out a target size, lets
// tumi_build reserve tiles in tumi_buf, then moves a random selection to the hand and releases the
// rest. A reserved tile is marked in yama_used and counted in yama_cnt, and the builders read both
// to see what is left. tumi_ok must be filled and tumi_cnt reset before tumi_build runs; all this
// state is global, so deals must be built one at a time.
uint8_t tumi_ok[HAI_TABLE];
uint8_t tumi_buf[TUMI_BUF];
uint8_t tumi_cnt;

namespace {

// Looked up by position as code minus TUMI_CODE_FIRST, so the rows must stay in code order without
// gaps.
constexpr tumi_pattern TUMI_PATTERNS[] = {
    {20, 3, 3, 12},   {21, 9, 12, 13},  {22, 9, 12, 14},  {23, 5, 6, 15},   {24, 10, 10, 16},
    {25, 7, 9, 17},   {26, 7, 9, 18},   {27, 10, 12, 19}, {28, 10, 12, 20}, {29, 10, 12, 21},
    {30, 8, 9, 22},   {31, 7, 8, 24},   {32, 10, 10, 25}, {33, 11, 12, 26}, {34, 10, 10, 27},
    {35, 6, 9, 28},   {36, 9, 12, 30},  {37, 10, 12, 37}, {38, 10, 12, 40}, {39, 7, 10, 43},
    {40, 9, 12, 44},  {41, 9, 12, 46},  {42, 9, 12, 48},  {43, 9, 12, 49},  {44, 9, 12, 50},
    {45, 10, 13, 51},
};

// Indexed directly by code; entries 20..45 name the patterns of the table above, so inserting a
// name shifts all later ones.
const char* const SYO_WAZA_NAME_TBL[SYO_WAZA_NAMES] = {
    "なし",
    "東牌弾", "南牌弾", "西牌弾", "北牌弾", "白牌弾", "發牌弾", "中牌弾", "萬子弾", "筒子弾", "索子弾",
    "字牌弾", "風牌弾", "役牌弾", "平和弾", "ドラ牌弾", "一盃口弾", "三色同順弾", "三色同刻弾", "一気通貫弾",
    "役牌積", "平和積", "タンヤオ積", "一盃口積", "対々和積", "三色同順積", "一気通貫積", "七対子積",
    "チャンタ積", "混一色積", "三暗刻積", "小三元積", "純チャンタ積", "二盃口積", "混老頭積", "三色同刻積",
    "清一色積", "国士無双積", "四暗刻積", "大三元積", "大車輪積", "四喜和積", "字一色積", "清老頭積",
    "緑一色積", "九蓮宝燈積",
    "役牌陣", "平和陣", "タンヤオ陣", "一盃口陣", "対々和陣", "三色同順陣", "一気通貫陣", "七対子陣",
    "チャンタ陣", "混一色陣", "三暗刻陣", "小三元陣", "純チャンタ陣", "二盃口陣", "混老頭陣", "三色同刻陣",
    "清一色陣", "国士無双陣", "四暗刻陣", "大三元陣", "大車輪陣", "四喜和陣", "字一色陣", "清老頭陣",
    "緑一色陣", "九蓮宝燈陣",
};

constexpr uint8_t LIST_TERMINALS[6] = {1, 9, 10, 18, 19, 27};
constexpr uint8_t LIST_RUN_STARTS[6] = {1, 7, 10, 16, 19, 25};
// The list walkers skip a zero, which passes its chance on to the next nonzero entry. In LIST_7
// the starts 0, 1 and 2 all lead to kind 1, giving it three chances in seven while it can be used.
constexpr uint8_t LIST_13[13] = {1, 9, 10, 18, 19, 27, 0, 0, 1, 7, 10, 16, 19};
constexpr uint8_t LIST_7[7] = {0, 0, 1, 7, 10, 16, 19};

uint32_t rword() { return rand_get() & 0xFFFF; }

// Wraps the suit number, so callers may pass a start plus an offset: 2 + 1 gives suit 0 and base
// 1.
int suit_base(int s) { return 1 + 9 * (s % 3); }

int unplaced(int kind)
{
    int n = 0;
    for (int c = 0; c < 4; ++c)
        n += yama_used[hai_make(kind, c)] == 0;
    return n;
}

bool valid_kind(int k) { return k >= 1 && k <= HAI_KIND_MAX; }

// A given filter replaces tumi_ok, it does not narrow it: a builder that passes its own filter can
// place kinds the pattern's mask leaves out.
bool allowed(const uint8_t* filter, int k)
{
    if (!valid_kind(k))
        return false;
    return filter ? filter[k] != 0 : tumi_ok[k] != 0;
}

// At most one copy may be gone, by both the count and the per-tile marks, so three copies remain.
// That is enough for a triplet as well as a pair, and a kind that has just received either is not
// picked again.
bool pairable(const uint8_t* filter, int k)
{
    return allowed(filter, k) && yama_cnt[k] <= 1 && 4 - unplaced(k) <= 1;
}

// The honour test comes before the number test, and a number up to 7 keeps k + 2 inside the suit.
// The filter is applied to the first kind only; the other two just need a copy left.
bool run_start_ok(const uint8_t* filter, int k)
{
    return allowed(filter, k) && k < HAI_TON && hai_num[k] <= 7 && yama_cnt[k] < 4 && yama_cnt[k + 1] < 4 &&
           yama_cnt[k + 2] < 4;
}

// Ignores tile 0 and a full buffer, so callers can pass the result of tumi_free_hai unchecked.
// Both marks set here must be undone together for a tile that is not dealt.
void add(hai_code t)
{
    if (!t || tumi_cnt >= TUMI_BUF)
        return;
    tumi_buf[tumi_cnt++] = t;
    yama_used[t] = 1;
    ++yama_cnt[t & 63];
}

// Adds the first `n` unplaced copies of a kind, copy 0 first.
void add_copies(int kind, int n)
{
    for (int c = 0; c < 4 && n > 0; ++c) {
        const hai_code t = hai_make(kind, c);
        if (!yama_used[t]) {
            add(t);
            --n;
        }
    }
}

void add_first_unplaced(int kind) { add_copies(kind, 1); }

// The kind choice of the pair, triplet and run builders.
int choose_kind(const uint8_t* filter, bool run)
{
    int k = static_cast<int>(rword() % 35);
    // Up to eight jumps of 5..8 look for a permitted kind, which spreads the choice when few kinds
    // are allowed. Stock is not checked yet, and k can pass 34, hence the remainder.
    for (int i = 0; i < 8; ++i) {
        if (k % 35 != 0 && allowed(filter, k % 35))
            break;
        k += 5 + static_cast<int>(rword() & 3);
    }
    // Scans all 35 values from the landing point, so 0 comes back only when no kind fits.
    for (int i = 0; i < 35; ++i) {
        const int kind = (k + i) % 35;
        if (run ? run_start_ok(filter, kind) : pairable(filter, kind))
            return kind;
    }
    return 0;
}

// Tested between blocks, not inside them, so a build can overshoot: with n = 4, two triplets
// reserve 6 tiles. tumikomi deals no more than n and releases the surplus.
bool full(int n) { return tumi_cnt >= n; }

bool in_list(int kind)
{
    for (int i = 0; i < tumi_cnt; ++i)
        if ((tumi_buf[i] & 63) == kind)
            return true;
    return false;
}

// Only sets entries, so filters can be combined; clear the array first to start a new one.
void kinds_of_suit(uint8_t f[HAI_TABLE], int s, int lo, int hi)
{
    for (int n = lo; n <= hi; ++n)
        f[suit_base(s) + n - 1] = 1;
}

void kinds_of_honors(uint8_t f[HAI_TABLE])
{
    for (int k = HAI_TON; k <= HAI_TYUN; ++k)
        f[k] = 1;
}

// The suit whose nine kinds all give a tile, tried from s over four tries;
// else the one with the most (ties to the later suit).
int flush_suit(int s)
{
    for (int t = 0; t < 4; ++t) {
        const int suit = (s + t) % 3;
        bool all = true;
        // A kind with a single copy left counts as missing here, because tumi_free_hai needs two.
        for (int n = 0; n < 9 && all; ++n)
            all = tumi_free_hai(suit_base(suit) + n) != 0;
        if (all)
            return suit;
    }
    int best = 0, best_n = -1;
    for (int suit = 0; suit < 3; ++suit) {
        int cnt = 0;
        for (int n = 0; n < 9; ++n)
            cnt += tumi_free_hai(suit_base(suit) + n) != 0;
        if (cnt >= best_n) {
            best = suit;
            best_n = cnt;
        }
    }
    return best;
}

// The first round searches the suits and run starts from random points until one fits. Once
// something has been placed, a later round tries a single position and gives up if it does not
// fit.
void build_doubled(int reps, int n)
{
    bool built = false;
    for (int rep = 0; rep < reps; ++rep) {
        const int s = static_cast<int>(rword() % 3);
        bool done = false;
        for (int si = 0; si < 3 && !done; ++si) {
            const int base = suit_base(s + si);
            const int r = static_cast<int>(rword() % 7);
            for (int st = 0; st < 7 && !done; ++st) {
                if (full(n)) {
                    done = true;
                    break;
                }
                const int k = base + (r + st) % 7;
                if (tumi_free_cnt(k) >= 2 && tumi_free_cnt(k + 1) >= 2 && tumi_free_cnt(k + 2) >= 2) {
                    for (int j = 0; j < 3; ++j) {
                        add(tumi_free_hai(k + j));
                        add(tumi_free_hai(k + j));
                    }
                    done = true;
                } else if (built) {
                    done = true;
                }
            }
        }
        built = built || tumi_cnt > 0;
    }
}

void build_straight(int n)
{
    const int suit = flush_suit(static_cast<int>(rword() % 3));
    for (int i = 0; i < 9 && !full(n); ++i)
        add(tumi_free_hai(suit_base(suit) + i));
}

// Each round that fits places one tile of the same number in all three suits, then moves up by
// one. With r = 2 the rounds place the 3s, the 4s and the 5s, which makes 345 in every suit. The
// fit test looks ahead over all three numbers.
void build_columns(int n)
{
    int r = static_cast<int>(rword() % 7);
    for (int t = 0; t < 7 && !full(n); ++t) {
        r %= 7;
        bool fit = true;
        for (int s = 0; s < 3 && fit; ++s)
            for (int j = 1; j <= 3 && fit; ++j)
                fit = tumi_free_cnt(suit_base(s) + r + j - 1) >= 2;
        if (fit)
            for (int s = 0; s < 3; ++s)
                add(tumi_free_hai(suit_base(s) + r));
        ++r;
    }
}

void build_color_triplets(int n)
{
    int r = static_cast<int>(rword() % 9);
    for (int t = 0; t < 9; ++t) {
        r %= 9;
        if (tumi_free_cnt(suit_base(0) + r) >= 3 && tumi_free_cnt(suit_base(2) + r) >= 3 &&
            tumi_free_cnt(suit_base(1) + r) >= 3) {
            for (int s = 0; s < 3; ++s)
                for (int j = 0; j < 3; ++j) {
                    add(tumi_free_hai(suit_base(s) + r));
                    if (full(n))
                        break;
                }
            if (full(n))
                return;
        }
        ++r;
    }
}

void build_half_flush(int n)
{
    uint8_t f[HAI_TABLE] = {};
    kinds_of_honors(f);
    if (!full(n))
        tumi_koutu(f);
    std::memset(f, 0, sizeof f);
    kinds_of_suit(f, static_cast<int>(rword() % 3), 1, 9);
    bool triplet = false;
    // The first of these blocks comes from the suit alone, since the honours join the filter after
    // it. From then on honours can enter only through the triplet branch, because run_start_ok
    // rejects them. At most one triplet is tried, with a chance of one in four per round.
    for (int i = 0; i < 4 && !full(n); ++i) {
        if ((rword() & 3) == 0 && !triplet) {
            tumi_koutu(f);
            triplet = true;
        } else {
            tumi_juntu(f);
        }
        if (i == 0)
            kinds_of_honors(f);
    }
}

void build_full_flush(int n)
{
    uint8_t f[HAI_TABLE] = {};
    kinds_of_suit(f, static_cast<int>(rword() % 3), 1, 9);
    bool triplet = false;
    // Seven rounds leave room for rounds that find no fitting kind and place nothing.
    for (int i = 0; i < 7 && !full(n); ++i) {
        if ((rword() & 1) == 0 && !triplet) {
            tumi_koutu(f);
            triplet = true;
        } else {
            tumi_juntu(f);
        }
    }
}

// One of each number, then two more 1s and 9s: 1112345678999, 9 + 4 = 13 tiles when all copies are
// available.
void build_nine_gates(int n)
{
    const int suit = flush_suit(static_cast<int>(rword() % 3));
    const int base = suit_base(suit);
    for (int i = 0; i < 9 && !full(n); ++i)
        add(tumi_free_hai(base + i));
    for (int t = 0; t < 2; ++t) {
        add(tumi_free_hai(base));
        if (full(n))
            return;
        add(tumi_free_hai(base + 8));
        if (full(n))
            return;
    }
}

void build_honors(int n)
{
    // With at least three kinds still good for a triplet it builds triplets, otherwise pairs;
    // single honours not yet in the buffer then fill up towards n.
    if (tumi_toitu_cnt() >= 3) {
        for (int i = 0; i < 4 && !full(n); ++i)
            tumi_koutu(nullptr);
    } else {
        for (int i = 0; i < 6 && !full(n); ++i)
            tumi_toitu(nullptr);
    }
    for (int k = HAI_TON; k <= HAI_TYUN; ++k) {
        if (!in_list(k) && tumi_free_cnt(k) != 0)
            add(tumi_free_hai(k));
        if (full(n))
            return;
    }
}

// The cap on calls ends the loop even when the builder finds no kind and tumi_cnt stops growing.
template <typename F>
void blocks(int max, int n, F&& f)
{
    for (int i = 0; i < max && !full(n); ++i)
        f();
}

}  // namespace

const tumi_pattern* tumi_pattern_get(int code)
{
    if (code < TUMI_CODE_FIRST || code > TUMI_CODE_LAST)
        return nullptr;
    return &TUMI_PATTERNS[code - TUMI_CODE_FIRST];
}

const char* syo_waza_name(int code)
{
    return code >= 0 && code < SYO_WAZA_NAMES ? SYO_WAZA_NAME_TBL[code] : "";
}

// Never returns 1: a lone remaining copy is reported as 0, so the results are 0, 2, 3 or 4.
uint8_t tumi_free_cnt(int kind)
{
    if (!valid_kind(kind) || !tumi_ok[kind] || yama_cnt[kind] > 3)
        return 0;
    const int n = unplaced(kind);
    return n >= 2 ? static_cast<uint8_t>(n) : 0;
}

// Inherits the two-copy rule of tumi_free_cnt, so the last copy of a kind is not handed out here;
// add_copies has no such limit.
hai_code tumi_free_hai(int kind)
{
    if (!tumi_free_cnt(kind))
        return 0;
    for (int c = 0; c < 4; ++c)
        if (!yama_used[hai_make(kind, c)])
            return hai_make(kind, c);
    return 0;
}

// Counts the permitted kinds that could still take a pair or triplet, not pairs already placed.
uint8_t tumi_toitu_cnt()
{
    uint8_t n = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        n += pairable(nullptr, k);
    return n;
}

void tumi_toitu(const uint8_t* filter)
{
    if (const int k = choose_kind(filter, false))
        add_copies(k, 2);
}

void tumi_koutu(const uint8_t* filter)
{
    if (const int k = choose_kind(filter, false))
        add_copies(k, 3);
}

void tumi_juntu(const uint8_t* filter)
{
    if (const int k = choose_kind(filter, true))
        for (int j = 0; j < 3; ++j)
            add_first_unplaced(k + j);
}

// Reads exactly 13 entries, so a shorter list must be padded with zeros. Candidates are checked
// against tumi_ok, and nothing is placed when none qualifies.
void tumi_toitu_list(const uint8_t* list)
{
    const int len = 13;
    const int i = static_cast<int>(rword() % len);
    for (int s = 0; s < len; ++s) {
        const int k = list[(i + s) % len];
        if (k && pairable(nullptr, k)) {
            add_copies(k, 2);
            return;
        }
    }
}

void tumi_koutu_list(const uint8_t* list, int len)
{
    if (len <= 0)
        return;
    const int i = static_cast<int>(rword() % static_cast<uint32_t>(len));
    for (int s = 0; s < len; ++s) {
        const int k = list[(i + s) % len];
        if (k && pairable(nullptr, k)) {
            add_copies(k, 3);
            return;
        }
    }
}

void tumi_juntu_list(const uint8_t* list)
{
    const int len = 6;
    const int i = static_cast<int>(rword() % len);
    for (int s = 0; s < len; ++s) {
        const int k = list[(i + s) % len];
        if (k && run_start_ok(nullptr, k)) {
            for (int j = 0; j < 3; ++j)
                add_first_unplaced(k + j);
            return;
        }
    }
}

void tumi_build(int code, int n)
{
    switch (code) {
    case 20:
        if (!full(n))
            tumi_koutu(nullptr);
        break;
    case 24:
    case 34:
    case 38:
    case 41:
    case 43:
        blocks(4, n, [] { tumi_koutu(nullptr); });
        break;
    case 21:
        blocks(4, n, [] { tumi_juntu(nullptr); });
        break;
    case 27:
        blocks(7, n, [] { tumi_toitu(nullptr); });
        break;
    case 30:
    case 31:
    case 39:
        // Three blocks at most. Above 7 tiles only triplets are used, as three of them reach 9;
        // for smaller targets a coin chooses pair or triplet each time.
        blocks(3, n, [n] {
            if (n > 7)
                tumi_koutu(nullptr);
            else if (rword() & 1)
                tumi_toitu(nullptr);
            else
                tumi_koutu(nullptr);
        });
        break;
    case 22:
        blocks(7, n, [] {
            if (crt_rand() & 1)
                tumi_koutu(nullptr);
            else
                tumi_juntu(nullptr);
        });
        break;
    case 44:
        blocks(4, n, [] {
            if (crt_rand() & 1)
                tumi_juntu(nullptr);
            else
                tumi_koutu(nullptr);
        });
        break;
    case 23:
        build_doubled(1, n);
        break;
    case 33:
        build_doubled(2, n);
        break;
    case 26:
        build_straight(n);
        break;
    case 25:
        build_columns(n);
        break;
    case 35:
        build_color_triplets(n);
        break;
    case 29:
        build_half_flush(n);
        break;
    case 36:
        build_full_flush(n);
        break;
    case 40: {
        uint8_t f[HAI_TABLE] = {};
        // Numbers 2..8 are seven kinds, just enough for the seven distinct pairs that the seven
        // calls can place.
        kinds_of_suit(f, static_cast<int>(rword() % 3), 2, 8);
        blocks(7, n, [&f] { tumi_toitu(f); });
        break;
    }
    case 37: {
        int i = static_cast<int>(rword() % 13);
        // Fourteen steps over thirteen kinds: the last returns to the starting kind and gives it a
        // second tile when n is 14.
        for (int s = 0; s < 14 && !full(n); ++s) {
            add(tumi_free_hai(yaochu_list[i]));
            i = (i + 1) % 13;
        }
        break;
    }
    case 45:
        build_nine_gates(n);
        break;
    case 28: {
        int t = 0;
        blocks(4, n, [&t] {
            const uint32_t w = rword();
            // t counts the triplet and pair attempts. The first block is always a triplet attempt;
            // after that an even word tries a run and an odd one a pair, until two pair attempts
            // make t 3 and only runs remain.
            if (((w & 1) == 0 && t > 0) || t > 2) {
                tumi_juntu_list(LIST_RUN_STARTS);
            } else if (t == 0) {
                tumi_koutu_list(LIST_7, 7);
                ++t;
            } else {
                tumi_toitu_list(LIST_13);
                ++t;
            }
        });
        break;
    }
    case 32: {
        int t = 0;
        blocks(4, n, [&t] {
            // Tries at most two terminal triplets; every other block is a run that contains a 1 or
            // a 9.
            if ((rword() & 1) && t <= 1) {
                tumi_koutu_list(LIST_TERMINALS, 6);
                ++t;
            } else {
                tumi_juntu_list(LIST_RUN_STARTS);
            }
        });
        break;
    }
    case 42:
        build_honors(n);
        break;
    default:
        break;
    }
}

// Returns how many tiles were written from hand[count] on, 0 when nothing was stacked. The hand is
// filled up to 13 tiles at most, so the array needs that much room, and count must be 0..12.
int tumikomi(mjbtlteam* team, uint8_t* hand, int count)
{
    if (!team || !hand || count < 0 || count >= 13)
        return 0;
    const int code = team->deal_pattern;
    const tumi_pattern* pat = tumi_pattern_get(code);
    if (!pat)
        return 0;
    const seat_rec* seat = ru3_sys_cur ? &ru3_sys_cur->seat[team->team_no & 3] : nullptr;
    // Without a seat no kind is permitted, and only codes 29, 36 and 40, which bring their own
    // filters, can still place tiles.
    if (seat)
        hai_yaku_mask(seat, pat->yaku, tumi_ok);
    else
        std::memset(tumi_ok, 0, sizeof tumi_ok);
    tumi_ok[0] = 0;

    int n, max = pat->max;
    if (team->team_no == 0) {
        // For team 0 both bounds drop by a step that depends on the pattern's size. With min 10
        // and max 12, q is 4 and r is 6, leaving n = 4 and max = 6.
        const int q = max / 3;
        const int r = q == 1 ? 1 : q == 2 ? 2 : q == 3 ? 4 : q >= 4 ? 6 : 0;
        n = pat->min - r;
        max -= r;
    } else {
        const int32_t L = team->luck[0];
        // For the other teams luck scales the minimum, capped at 6: luck 20 with min 10 gives 70 *
        // 10 / 100 = 7, cut to 6.
        const int pct = L >= 40 ? 100 : L >= 35 ? 90 : L >= 30 ? 80 : L >= 25 ? 75 : L >= 20 ? 70 : L >= 10 ? 65 : 60;
        n = std::min(pct * pat->min / 100, 6);
        if (max <= n)
            max = n;
    }
    if (team->draw_mode == 100 || team->draw_mode == 200) {
        n = max = 13;
    } else if (team->draw_mode == 102) {
        // Takes the full maximum again, since the branch for team 0 may have lowered it. A stack
        // count below it becomes the base: 10 with max 12 can still gain a tile from the random
        // top-up, while 12 or more ends at 12 unless the code is listed below.
        max = pat->max;
        n = team->stack_cnt != 0 && team->stack_cnt < max ? team->stack_cnt : max;
        if (team->stack_cnt == 13 &&
            (code == 24 || code == 34 || code == 36 || code == 37 || code == 38 || code == 42 || code == 43 ||
             code == 44 || code == 45))
            n = 13;
    }
    // The top-up stays below max: n = 4 and max = 6 end as 4 or 5. The test also keeps the divisor
    // from being zero.
    if (max > n)
        n += crt_rand() % (max - n);
    std::memset(tumi_buf, 0, sizeof tumi_buf);
    tumi_cnt = 0;
    n = std::min(n, 14);
    DebugPrintf("ツミコミ rand %d 技：%s", code, syo_waza_name(code));

    tumi_build(code, n);
    // Nothing was reserved, so there is nothing to release, and the picks below may divide by
    // tumi_cnt.
    if (tumi_cnt == 0)
        return 0;

    int written = 0;
    // Each pick takes the first remaining tile from a random slot onward. The limit of 64 ends the
    // loop when the buffer runs out before n tiles are written.
    for (int pick = 0; pick < 64 && written < n && count + written < 13; ++pick) {
        const int j = static_cast<int>(rword() % tumi_cnt);
        for (int s = 0; s < tumi_cnt; ++s) {
            uint8_t& e = tumi_buf[(j + s) % tumi_cnt];
            if (e) {
                hand[count + written++] = e;
                // Emptying the slot marks the tile as dealt, so the release loop passes over it
                // and its yama_used mark stays.
                e = 0;
                break;
            }
        }
    }
    // Releases the tiles that were reserved but not dealt; otherwise they would still count as
    // placed although no hand holds them.
    for (int i = 0; i < tumi_cnt; ++i)
        if (const uint8_t t = tumi_buf[i]) {
            --yama_used[t];
            --yama_cnt[t & 63];
            tumi_buf[i] = 0;
        }
    return written;
}
