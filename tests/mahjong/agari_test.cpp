// Complete-hand and tenpai tests and the decomposition, checked against a
// brute-force recogniser written here independently (lowest tile first:
// triplet or run), over random hands, plus the arrangement edge cases.
#include "mahjong/agari.h"
#include "mahjong/tumo.h"
#include "mahjong/yaku.h"
#include "mj_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

namespace {

// ---- brute-force recogniser ------------------------------------------------

using Counts = std::array<int, 35>;  // by kind
using Cut = std::vector<int>;     // pair first, then sets sorted (k*2 triplet, k*2+1 run)

bool suited_run_start(int k) { return k <= 27 && (k - 1) % 9 <= 6; }

void sets_of(Counts& c, int need, std::vector<int>& path, std::set<std::vector<int>>& out)
{
    int k = 1;
    while (k <= 34 && c[k] == 0)
        ++k;
    if (k > 34) {
        if (need == 0) {
            std::vector<int> p = path;
            std::sort(p.begin(), p.end());
            out.insert(p);
        }
        return;
    }
    if (need == 0)
        return;
    if (c[k] >= 3) {
        c[k] -= 3;
        path.push_back(k * 2);
        sets_of(c, need - 1, path, out);
        path.pop_back();
        c[k] += 3;
    }
    if (suited_run_start(k) && c[k + 1] && c[k + 2]) {
        --c[k], --c[k + 1], --c[k + 2];
        path.push_back(k * 2 + 1);
        sets_of(c, need - 1, path, out);
        path.pop_back();
        ++c[k], ++c[k + 1], ++c[k + 2];
    }
}

std::set<Cut> brute_cuts(Counts c, int sets)
{
    std::set<Cut> cuts;
    for (int p = 1; p <= 34; ++p) {
        if (c[p] < 2)
            continue;
        c[p] -= 2;
        std::set<std::vector<int>> found;
        std::vector<int> path;
        sets_of(c, sets, path, found);
        for (const auto& f : found) {
            Cut cut{p};
            cut.insert(cut.end(), f.begin(), f.end());
            cuts.insert(cut);
        }
        c[p] += 2;
    }
    return cuts;
}

// The same search answering only whether some cut exists (no allocation).
bool can_cut(Counts& c, int need)
{
    int k = 1;
    while (k <= 34 && c[k] == 0)
        ++k;
    if (k > 34)
        return need == 0;
    if (need == 0)
        return false;
    if (c[k] >= 3) {
        c[k] -= 3;
        bool ok = can_cut(c, need - 1);
        c[k] += 3;
        if (ok)
            return true;
    }
    if (suited_run_start(k) && c[k + 1] && c[k + 2]) {
        --c[k], --c[k + 1], --c[k + 2];
        bool ok = can_cut(c, need - 1);
        ++c[k], ++c[k + 1], ++c[k + 2];
        if (ok)
            return true;
    }
    return false;
}

bool brute_standard(Counts c, int sets)
{
    for (int p = 1; p <= 34; ++p) {
        if (c[p] < 2)
            continue;
        c[p] -= 2;
        bool ok = can_cut(c, sets);
        c[p] += 2;
        if (ok)
            return true;
    }
    return false;
}

bool brute_pairs(const Counts& c)
{
    int pairs = 0, tiles = 0;
    for (int k = 1; k <= 34; ++k) {
        tiles += c[k];
        if (c[k] == 2)
            ++pairs;
    }
    return tiles == 14 && pairs == 7;
}

bool brute_orphans(const Counts& c)
{
    const int y[13] = {1, 9, 10, 18, 19, 27, 28, 29, 30, 31, 32, 33, 34};
    int tiles = 0, have = 0, two = 0;
    for (int k = 1; k <= 34; ++k)
        tiles += c[k];
    for (int k : y) {
        if (c[k] >= 1)
            ++have;
        if (c[k] == 2)
            ++two;
    }
    return tiles == 14 && have == 13 && two == 1;
}

bool brute_complete(const Counts& concealed, int melds)
{
    if (brute_standard(concealed, 4 - melds))
        return true;
    return melds == 0 && (brute_pairs(concealed) || brute_orphans(concealed));
}

// ---- the hands of the seat ---------------------------------------------------

struct Hand {
    Counts concealed = {};
    Counts total = {};  // with melds
    naki_rec melds[4] = {};
    int meld_cnt = 0;
};

// A short list of kinds without heap allocation.
struct Kinds {
    int k[16];
    int n = 0;
    int back() const { return k[n - 1]; }
};

// Writes the hand into the seat (tiles in kind order, winning tile last as
// given), with distinct copies.
void put_hand(seat_rec* s, const Kinds& kinds, const Hand& h)
{
    std::memset(s->hai, 0, sizeof s->hai);
    std::memset(s->naki, 0, sizeof s->naki);
    int used[35] = {};
    const naki_rec* melds = h.melds;
    s->naki_cnt = h.meld_cnt;
    for (int m = 0; m < h.meld_cnt; ++m) {
        s->naki[m] = melds[m];
        for (int j = 0; j < 4; ++j)
            if (s->naki[m].tiles[j]) {
                int k = s->naki[m].tiles[j];
                s->naki[m].tiles[j] = hai_make(k, used[k]++ & 3);
            }
    }
    for (int i = 0; i < kinds.n && i < 16; ++i)
        s->hai[i] = hai_make(kinds.k[i], used[kinds.k[i]]++ & 3);
}

std::set<Cut> list_cuts()
{
    std::set<Cut> cuts;
    for (int i = 0; i < agari_list_cnt; ++i) {
        const agari_rec& r = agari_list_rec[i];
        Cut cut;
        std::vector<int> sets;
        int pair = 0;
        bool standard = false;
        for (int b = 0; b < r.block_cnt; ++b) {
            int k = r.block_hai[b][0] & 63;
            if (r.block_type[b] == BLOCK_ANKOU)
                sets.push_back(k * 2), standard = true;
            else if (r.block_type[b] == BLOCK_SHUNTSU)
                sets.push_back(k * 2 + 1), standard = true;
            else if (r.block_type[b] == BLOCK_PAIR)
                pair = pair ? -1 : k;
        }
        if (!standard || pair <= 0)
            continue;  // seven pairs and thirteen orphans records
        std::sort(sets.begin(), sets.end());
        cut.push_back(pair);
        cut.insert(cut.end(), sets.begin(), sets.end());
        cuts.insert(cut);
    }
    return cuts;
}

// A random hand: a few melds, then concealed tiles drawn either as sets and a
// pair (often complete) or freely from a narrow range (often close).
Hand random_hand(std::mt19937& rng)
{
    Hand h;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int melds = pick(0, 9) < 7 ? 0 : pick(1, 3);
    auto room = [&](int k, int n) { return h.total[k] + n <= 4; };
    for (int m = 0; m < melds; ++m) {
        naki_rec n = {};
        for (int tries = 0; tries < 20; ++tries) {
            int kind = pick(1, 34);
            if (pick(0, 1) && suited_run_start(kind) && room(kind, 1) && room(kind + 1, 1) && room(kind + 2, 1)) {
                n = {NAKI_CHI, 1, 3, static_cast<uint8_t>(kind), {static_cast<uint8_t>(kind),
                     static_cast<uint8_t>(kind + 1), static_cast<uint8_t>(kind + 2), 0}};
                ++h.total[kind], ++h.total[kind + 1], ++h.total[kind + 2];
                break;
            }
            if (room(kind, 3)) {
                uint8_t k8 = static_cast<uint8_t>(kind);
                n = {NAKI_PON, 1, 3, k8, {k8, k8, k8, 0}};
                h.total[kind] += 3;
                break;
            }
        }
        if (n.type)
            h.melds[h.meld_cnt++] = n;
    }
    const int want = 14 - 3 * h.meld_cnt;
    int have = 0;
    auto add = [&](int k) {
        ++h.concealed[k];
        ++h.total[k];
        ++have;
    };
    if (pick(0, 1)) {
        // Sets and a pair from one or two suits and the honours.
        int suit_a = pick(0, 2), suit_b = pick(0, 3);
        auto any_kind = [&]() {
            int s = pick(0, 2) ? suit_a : suit_b;
            return s == 3 ? pick(28, 34) : s * 9 + pick(1, 9);
        };
        for (int tries = 0; tries < 200 && have + 2 <= want; ++tries) {
            int k = any_kind();
            if (have == 0) {
                if (room(k, 2))
                    add(k), add(k);
                continue;
            }
            if (have + 3 > want)
                break;
            if (pick(0, 2) == 0 && room(k, 3))
                add(k), add(k), add(k);
            else if (suited_run_start(k) && room(k, 1) && room(k + 1, 1) && room(k + 2, 1))
                add(k), add(k + 1), add(k + 2);
        }
        if (pick(0, 1) && have > 0) {
            // Change one tile.
            int k = 1;
            do
                k = pick(1, 34);
            while (!h.concealed[k]);
            --h.concealed[k], --h.total[k], --have;
            int j;
            do
                j = any_kind();
            while (!room(j, 1));
            add(j);
        }
    }
    while (have < want) {
        int base = pick(0, 3);
        int k = base == 3 ? pick(28, 34) : base * 9 + pick(1, 9);
        if (pick(0, 3) == 0)
            k = pick(1, 34);
        if (room(k, 1))
            add(k);
    }
    return h;
}

Kinds kinds_in_order(const Counts& c, std::mt19937& rng)
{
    Kinds out;
    for (int k = 1; k <= 34; ++k)
        for (int n = 0; n < c[k] && out.n < 16; ++n)
            out.k[out.n++] = k;
    // The winning tile (last) is any of them.
    if (out.n) {
        int w = std::uniform_int_distribution<int>(0, out.n - 1)(rng);
        std::swap(out.k[w], out.k[out.n - 1]);
        std::sort(out.k, out.k + out.n - 1);
    }
    return out;
}

bool brute_tenpai13(const Hand& h)
{
    for (int k = 1; k <= 34; ++k) {
        if (h.total[k] >= 4)
            continue;
        Counts c = h.concealed;
        ++c[k];
        if (brute_complete(c, h.meld_cnt))
            return true;
    }
    return false;
}

}  // namespace

TEST_F(TableTest, RecogniserAgreesOnRandomHands)
{
    std::mt19937 rng(20240611);
    seat_rec* s = &ru3_sys_cur->seat[0];
    int complete = 0, tenpai13 = 0, tenpai14 = 0, checked13 = 0, checked14 = 0;
    const int hands = 200000;
    for (int n = 0; n < hands; ++n) {
        Hand h = random_hand(rng);
        int melds = h.meld_cnt;
        Kinds kinds = kinds_in_order(h.concealed, rng);
        put_hand(s, kinds, h);
        s->riti = melds == 0;  // every closed arrangement then has a yaku

        bool standard = brute_standard(h.concealed, 4 - melds);
        ASSERT_EQ(agarichk_normal(s), standard) << n;
        if (melds == 0) {
            ASSERT_EQ(agarichk_7toitu(s), brute_pairs(h.concealed)) << n;
            ASSERT_EQ(agarichk_kokusi(s), brute_orphans(h.concealed)) << n;
        }
        if (standard && melds == 0) {
            ++complete;
            ASSERT_TRUE(agarichk(s)) << n;
            ASSERT_EQ(list_cuts(), brute_cuts(h.concealed, 4)) << n;
        }
        if (n % 8 == 0) {
            // 13 tiles: drop the last.
            Hand d = h;
            int last = kinds.back();
            --d.concealed[last];
            --d.total[last];
            Kinds k13 = kinds;
            --k13.n;
            put_hand(s, k13, h);
            bool want = brute_tenpai13(d);
            ASSERT_EQ(tenpaichk(s), want) << n;
            tenpai13 += want;
            ++checked13;
        }
        if (n % 100 == 0) {
            // 14 tiles: tenpai when some discard leaves a tenpai hand.
            bool want = false;
            for (int j = 1; j <= 34 && !want; ++j) {
                if (!h.concealed[j])
                    continue;
                Hand d = h;
                --d.concealed[j];
                --d.total[j];
                want = brute_tenpai13(d);
            }
            put_hand(s, kinds, h);
            ASSERT_EQ(tenpaichk(s), want) << n;
            tenpai14 += want;
            ++checked14;
        }
    }
    // The generator reaches both sides of every question.
    EXPECT_GT(complete, hands / 20);
    EXPECT_GT(tenpai13, checked13 / 10);
    EXPECT_LT(tenpai13, checked13);
    EXPECT_GT(tenpai14, checked14 / 10);
    EXPECT_LT(tenpai14, checked14);
}

TEST_F(TableTest, ArrangementEdgeCases)
{
    seat_rec* s = &ru3_sys_cur->seat[0];
    s->riti = 1;
    s->first_turn = 0;
    ru3_sys_cur->tumo_max = 70;  // not the last tile

    hand(0, "111222333m456p77s");
    ASSERT_TRUE(agarichk(s));
    EXPECT_EQ(agari_list_cnt, 2);
    int runs[2] = {}, trips[2] = {};
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < agari_list_rec[i].block_cnt; ++b) {
            runs[i] += agari_list_rec[i].block_type[b] == BLOCK_SHUNTSU;
            trips[i] += agari_list_rec[i].block_type[b] == BLOCK_ANKOU;
        }
    EXPECT_EQ(runs[0] + runs[1], 5);  // 3 + 1 and 0 + 1
    EXPECT_EQ(trips[0] + trips[1], 3);

    // Seven pairs and a standard reading are both kept.
    pool = {};
    hand(0, "223344m556677p88s");
    ASSERT_TRUE(agarichk(s));
    EXPECT_EQ(agari_list_cnt, 2);
    EXPECT_EQ(agari_list_rec[0].block_cnt, 7);
    EXPECT_EQ(agari_list_rec[1].block_cnt, 5);

    // Thirteen orphans on the doubled kind, and the same with substituted tiles.
    s->riti = 0;
    pool = {};
    hand(0, "19m19p19s1234567z1z");
    ASSERT_TRUE(agarichk(s));
    ASSERT_EQ(agari_list_cnt, 1);
    EXPECT_EQ(agari_list_rec[0].yaku[0].id, YAKU_KOKUSI13);
    EXPECT_EQ(agari_list_rec[0].yaku[0].fan, 1002);
    s->yaku_flag = 1;
    ASSERT_TRUE(agarichk(s));
    EXPECT_EQ(agari_list_rec[0].yaku[0].id, YAKU_KOKUSI);
    EXPECT_EQ(agari_list_rec[0].yaku[0].fan, 1001);
    s->yaku_flag = 0;

    // Four melds and a pair of 5p: five blocks, melds first.
    pool = {};
    meld(0, NAKI_PON, "555z");
    meld(0, NAKI_CHI, "123m");
    meld(0, NAKI_ANKAN, "9999s");
    meld(0, NAKI_PON, "777z");
    hand(0, "55p");
    ASSERT_TRUE(agarichk(s));
    ASSERT_EQ(agari_list_cnt, 1);
    const agari_rec& r4 = agari_list_rec[0];
    ASSERT_EQ(r4.block_cnt, 5);
    EXPECT_EQ(r4.block_type[0], NAKI_PON);
    EXPECT_EQ(r4.block_type[2], NAKI_ANKAN);
    EXPECT_EQ(r4.block_hai[2][3] & 63, 18);
    EXPECT_EQ(r4.block_type[4], BLOCK_PAIR);
    EXPECT_EQ(r4.block_hai[4][0], 23);

    // Four honour triplets: sixteen records of the same sets.
    s->naki_cnt = 0;
    pool = {};
    hand(0, "111222333444z55z");
    ASSERT_TRUE(agarichk(s));
    EXPECT_EQ(agari_list_cnt, 16);

    // Won on 3m with 1-2-3m and 3-4-5m: one penchan and one two-sided reading.
    s->riti = 1;
    pool = {};
    hand(0, "12345m678p99s2223m");
    ASSERT_TRUE(agarichk(s));
    bool seen = false;
    for (int i = 0; i < agari_list_cnt; ++i) {
        const agari_rec& r = agari_list_rec[i];
        if (r.penchan == 1 && r.ryanmen == 1)
            seen = true;
    }
    EXPECT_TRUE(seen);

    // An open hand without yaku: complete, but no arrangement is kept.
    s->riti = 0;
    pool = {};
    meld(0, NAKI_CHI, "234m");
    hand(0, "567p789s11s34m5m");
    EXPECT_TRUE(agarichk_normal(s));
    EXPECT_FALSE(agarichk(s));
    EXPECT_EQ(agari_list_cnt, 0);
}

TEST_F(TableTest, TenpaiEdgeCases)
{
    struct Case {
        const char* hand;
        bool kokushi, chiitoi, normal;
    } cases[] = {
        {"19m19p19s1234567z", true, false, false},
        {"19m19p19s1234567z5m", true, false, false},
        {"19m19p19s123456z1z", true, false, false},   // 11 singles and a pair
        {"19m19p19s123456z5m", false, false, false},  // 12 singles and another tile
        {"1112m345p678s777z5m", false, false, true},
        {"1122m33p44s55z6677m", false, true, false},  // six pairs, two singles: 14 tiles
        {"1122m33p44s55z666m7m", false, true, false},
        {"1122m33p44s555z666m", false, false, false},
        {"1111m22p33p44s55s66s7s", false, false, true},  // six pairs, one of them held four times
        {"1112345678999m", false, false, true},
        {"1112345678999m5p", false, false, true},
    };
    for (const Case& c : cases) {
        pool = {};
        seat_rec* s = hand(0, c.hand);
        EXPECT_EQ(tenpaichk_kokusi(s), c.kokushi) << c.hand;
        EXPECT_EQ(tenpaichk_7toitu(s), c.chiitoi) << c.hand;
        EXPECT_EQ(tenpaichk_normal(s), c.normal) << c.hand;
    }
    // Nine gates shape: every character completes it.
    pool = {};
    seat_rec* s = hand(0, "1112345678999m");
    for (int k = 1; k <= 9; ++k) {
        s->hai[13] = hai_make(k, 3);
        EXPECT_TRUE(agarichk_normal(s)) << k;
    }
    // The only wait is a kind whose four copies the seat already holds.
    pool = {};
    s = hand(0, "1111m234p567s789s");
    EXPECT_FALSE(tenpaichk_normal(s));
    // Four melds and one tile waits on itself.
    pool = {};
    meld(0, NAKI_PON, "111z");
    meld(0, NAKI_PON, "222z");
    meld(0, NAKI_PON, "333z");
    meld(0, NAKI_PON, "444z");
    s = hand(0, "5z");
    EXPECT_TRUE(tenpaichk_normal(s));
}

TEST_F(TableTest, OutsideDataIsRefused)
{
    seat_rec* s = hand(0, "123456789m123p5s5s");
    EXPECT_TRUE(hand_valid(s));
    s->hai[0] = 0x23;  // kind 35
    EXPECT_FALSE(hand_valid(s));
    EXPECT_FALSE(agarichk(s));
    EXPECT_FALSE(tenpaichk(s));
    s->hai[0] = 0x3F;  // kind 63
    EXPECT_FALSE(agarichk(s));
    EXPECT_FALSE(agari_list(s));
    pool = {};
    s = hand(0, "11111m234p567s78s");  // five copies
    EXPECT_FALSE(hand_valid(s));
    EXPECT_FALSE(agarichk(s));
    EXPECT_FALSE(tenpaichk(s));
    pool = {};
    s = hand(0, "11m");
    meld(0, NAKI_PON, "111m");
    meld(0, NAKI_PON, "222m");
    meld(0, NAKI_PON, "333m");
    meld(0, NAKI_PON, "444m");
    EXPECT_FALSE(hand_valid(s));  // 1m five times with the meld
    s->naki[0].tiles[1] = 0x02;
    EXPECT_FALSE(hand_valid(s));  // a pon of two kinds
}
