// Hand shape analysis: the cuts of single suits, the counters and the
// distance class, the meld counters, the kind masks, and a property over
// random partial hands: adding a tile that completes one of the blocks found
// never moves the hand further from a winning shape.
#include "mahjong/shape.h"
#include "mahjong/yaku.h"
#include "mj_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class ShapeTest : public TableTest {
protected:
    shape_rec shape(const std::string& text, int rec = 0)
    {
        shape_rec out;
        hand_shape(hand(rec, text), out);
        return out;
    }
};

// A block as "type:k,k,k" for readable comparisons.
std::string block_str(const shape_block& b)
{
    std::string s = std::to_string(b.type) + ":";
    for (int j = 0; j < 3; ++j)
        s += (j ? "," : "") + std::to_string(b.tiles[j]);
    return s;
}

std::vector<std::string> blocks_of(const shape_suit& sec)
{
    std::vector<std::string> out;
    for (int i = 0; i < sec.block_cnt; ++i)
        out.push_back(block_str(sec.block[i]));
    return out;
}

}  // namespace

TEST_F(ShapeTest, SuitCuts)
{
    struct Case {
        const char* what;
        const char* hand;
        int suit;
        int best;
        std::vector<std::string> blocks;
    } cases[] = {
        // T = 5 with no kind held twice: nothing set aside, the run and then
        // the partial the completion adds.
        {"12345m", "12345m", SUIT_MAN, 4, {"2:1,2,3", "32:0,4,5"}},
        // T = 6: the first cut tried, triplet and run, scores 8 and is kept.
        {"234555m", "234555m", SUIT_MAN, 8, {"4:5,5,5", "2:2,3,4"}},
        // T = 4: start kind east keeps east apart (score 1); start kind south
        // sets south aside and finds the triplet (score 5), which replaces it.
        {"EEES", "1112z", SUIT_JI, 5, {"16:29,0,0", "4:28,28,28"}},
        // T = 2 and a gap: the completion gives a gapped partial.
        {"13p", "13p", SUIT_PIN, 0, {"32:19,0,21"}},
        // T = 8 (mod 3 = 2): the head pair set aside, then two runs.
        {"11234567s", "11234567s", SUIT_SOU, 11, {"65:10,10,0", "2:11,12,13", "2:14,15,16"}},
        // The runs are taken greedily from the lowest kind: 2-4-5-6-7 gives
        // the run 4-5-6 and two isolated tiles.
        {"24567p", "24567p", SUIT_PIN, 4, {"2:22,23,24", "16:20,0,0", "16:25,0,0"}},
        // A lone pair stays the head pair: a later cut that forms nothing
        // does not replace it.
        {"11m", "11m", SUIT_MAN, 3, {"65:1,1,0"}},
        // T = 4, no set: an isolated tile set aside, the rest completed.
        {"1469s", "1469s", SUIT_SOU, 1, {"16:10,0,0", "32:13,0,15", "16:18,0,0"}},
    };
    for (const Case& c : cases) {
        pool = CopyPool{};
        shape_rec r = shape(c.hand);
        EXPECT_EQ(r.suit[c.suit].best, c.best) << c.what;
        EXPECT_EQ(blocks_of(r.suit[c.suit]), c.blocks) << c.what;
    }
}

TEST_F(ShapeTest, CountersClassAndProgress)
{
    struct Case {
        const char* what;
        const char* hand;
        int toitu, yaochu, cls, progress;
    } cases[] = {
        // Thirteen orphans: all 13 kinds; with a doubled one instead of red, 12 + 1.
        {"orphans", "19m19s19p1234567z", 0, 13, 2, 13},
        {"orphans doubled", "19m19s19p1234566z", 1, 13, 2, 13},
        // Seven distinct pairs: the pair alternative, class 2 and progress 14.
        {"seven pairs", "1122m3344p5566s77z", 7, 3, 2, 14},
        // 13 tiles, three runs and two partials, waiting to draw: class 2.
        {"three runs two partials", "12357m13789p789s", 0, 4, 2, 13},
        // Two runs and nothing else close: class 1.
        {"two runs", "123m456p1s5s9s1z3z5z7z", 0, 7, 1, 6},
        // Nine terminal and honour kinds: the orphans alternative (1, 9).
        {"nothing", "1m5m9m2s6s1p5p9p1z2z3z4z5z", 0, 9, 1, 9},
    };
    for (const Case& c : cases) {
        pool = CopyPool{};
        shape_rec r = shape(c.hand);
        EXPECT_EQ(r.toitu_cnt, c.toitu) << c.what;
        EXPECT_EQ(r.yaochu_var, c.yaochu) << c.what;
        EXPECT_EQ(r.class_no, c.cls) << c.what;
        EXPECT_EQ(r.progress, c.progress) << c.what;
    }

    pool = CopyPool{};
    shape_rec r = shape("12357m13789p789s");
    EXPECT_EQ(r.run_cnt, 3);
    EXPECT_EQ(r.partial_cnt, 2);
    EXPECT_EQ(r.kind_cnt, 13);
    EXPECT_EQ(r.simple_cnt, 9);  // 2 3 5 7m, 3 7 8p, 7 8s
    EXPECT_EQ(r.green_cnt, 1);   // 8s
    EXPECT_EQ(r.kinds[0], 1);
    EXPECT_EQ(r.kinds[12], 18);

    // Two runs and two partials: class 2 while waiting to draw, class 1
    // when holding a drawn tile (three near blocks are needed then).
    pool = CopyPool{};
    r = shape("123m456p13s57s9s1z2z");
    EXPECT_EQ(r.class_no, 2);
    pool = CopyPool{};
    r = shape("123m456p13s57s9s1z2z4z");
    EXPECT_EQ(r.class_no, 1);
}

// Melds enter as blocks 8, 0x82, 0x84 and 0x88 and are counted in their own
// counters, never as concealed runs, triplets or pairs; any meld clears the
// pair count and the terminal-and-honour variety.
TEST_F(ShapeTest, MeldCounters)
{
    hand(0, "11m");
    meld(0, NAKI_CHI, "234p");
    meld(0, NAKI_PON, "555s");
    meld(0, NAKI_ANKAN, "7777z");
    meld(0, NAKI_MINKAN, "9999p");
    shape_rec r;
    hand_shape(&ru3_sys_cur->seat[0], r);
    EXPECT_EQ(r.chi_cnt, 1);
    EXPECT_EQ(r.pon_cnt, 1);
    EXPECT_EQ(r.ankan_cnt, 1);
    EXPECT_EQ(r.minkan_cnt, 1);
    EXPECT_EQ(r.run_cnt, 0);
    EXPECT_EQ(r.triplet_cnt, 0);
    EXPECT_EQ(r.pair_cnt, 1);  // the concealed 11m
    EXPECT_EQ(r.head_cnt, 1);
    EXPECT_EQ(r.anko_sum, 1);
    EXPECT_EQ(r.kan_sum, 2);
    EXPECT_EQ(r.anko_score, 2);
    EXPECT_EQ(r.toitu_cnt, 0);
    EXPECT_EQ(r.yaochu_var, 0);
    EXPECT_EQ(r.class_no, 2);  // four sets and a pair
    EXPECT_EQ(r.progress, 12 + 2);
    // The meld blocks sit in the section of their suit with their tile codes.
    const shape_suit& pin = r.suit[SUIT_PIN];
    ASSERT_EQ(pin.block_cnt, 2);
    EXPECT_EQ(pin.block[0].type, SHAPE_CHI);
    EXPECT_EQ(hai_kind_of(pin.block[0].tiles[0]), 20);
    EXPECT_EQ(pin.block[1].type, SHAPE_MINKAN);
    EXPECT_EQ(r.suit[SUIT_JI].block[0].type, SHAPE_ANKAN);
    EXPECT_EQ(r.suit[SUIT_SOU].block[0].type, SHAPE_PON);

    // An added kan counts as an open kan.
    ru3_sys_cur->seat[0].naki[3].type = NAKI_KAKAN;
    hand_shape(&ru3_sys_cur->seat[0], r);
    EXPECT_EQ(r.minkan_cnt, 1);
}

TEST_F(ShapeTest, KindMasks)
{
    ru3_sys_cur->bakaze = 0;          // east round
    seat_rec* s = &ru3_sys_cur->seat[0];
    s->ba = 1;                        // south seat
    auto kinds = [&](int target) {
        uint8_t out[HAI_TABLE];
        hai_yaku_mask(s, target, out);
        std::string k;
        for (int i = 0; i < HAI_TABLE; ++i)
            k += static_cast<char>('0' + out[i]);
        return k;
    };
    // Kind 0, characters 1-9, bamboos 1-9, circles 1-9, ESWN, white green red.
    EXPECT_EQ(kinds(YAKU_NONE),       "0" "111111111" "111111111" "111111111" "1111" "111");
    EXPECT_EQ(kinds(YAKU_YAKUHAI),    "0" "000000000" "000000000" "000000000" "1100" "111");
    EXPECT_EQ(kinds(YAKU_PINFU),      "0" "111111111" "111111111" "111111111" "0011" "000");
    EXPECT_EQ(kinds(YAKU_TANYAO),     "0" "011111110" "011111110" "011111110" "0000" "000");
    EXPECT_EQ(kinds(YAKU_HONROUTOU),  "0" "100000001" "100000001" "100000001" "1111" "111");
    EXPECT_EQ(kinds(YAKU_RYUUIISOU),  "0" "000000000" "011101010" "000000000" "0000" "010");
    EXPECT_EQ(kinds(YAKU_DAISHARIN),  "0" "000000000" "000000000" "011111110" "0000" "000");
    EXPECT_EQ(kinds(YAKU_SHOUSUUSHI), "0" "000000000" "000000000" "000000000" "1111" "000");
    EXPECT_EQ(kinds(YMASK_HATU),      "0" "000000000" "000000000" "000000000" "0000" "010");
    EXPECT_EQ(kinds(YMASK_MANZU),     "0" "111111111" "000000000" "000000000" "0000" "000");
    EXPECT_EQ(kinds(YMASK_PINZU),     "0" "000000000" "000000000" "111111111" "0000" "000");
    EXPECT_EQ(kinds(YMASK_SOUZU),     "0" "000000000" "111111111" "000000000" "0000" "000");
    EXPECT_EQ(kinds(YMASK_JIHAI),     "0" "000000000" "000000000" "000000000" "1111" "111");
    EXPECT_EQ(kinds(YMASK_JIKAZE),    "0" "000000000" "000000000" "000000000" "0100" "000");
    EXPECT_EQ(kinds(68),              "0" "000000000" "000000000" "000000000" "0000" "000");
    EXPECT_EQ(kinds(-1),              "0" "000000000" "000000000" "000000000" "0000" "000");
    // Double wind: the round and the seat wind alike count once.
    s->ba = 0;
    EXPECT_EQ(kinds(YAKU_YAKUHAI),    "0" "000000000" "000000000" "000000000" "1000" "111");
    EXPECT_EQ(kinds(YAKU_PINFU),      "0" "111111111" "111111111" "111111111" "0111" "000");
}

// Over random partial hands: adding the tile that turns a partial into a run
// or a pair into a triplet never lowers the distance class. The progress
// score may lose one point: the runs are cut greedily from the lowest kind,
// so a completed run can leave two isolated tiles where a partial was
// (2-4-6-7 plus 5: the run 4-5-6 is taken, not 5-6-7 beside 2-4).
TEST_F(ShapeTest, CompletingABlockNeverMovesAway)
{
    std::mt19937 rng(20261214);
    int checked = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<int> deck;
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            for (int c = 0; c < 4; ++c)
                deck.push_back(k);
        std::shuffle(deck.begin(), deck.end(), rng);
        const int n = 1 + static_cast<int>(rng() % 13);
        seat_rec* s = &ru3_sys_cur->seat[0];
        std::memset(s->hai, 0, sizeof s->hai);
        int count[HAI_TABLE] = {};
        for (int i = 0; i < n; ++i) {
            s->hai[i] = hai_make(deck[i], count[deck[i]]++);
        }
        shape_rec before;
        hand_shape(s, before);
        // Every tile that completes a block of the cut found.
        std::vector<int> adds;
        for (const shape_suit& sec : before.suit)
            for (int b = 0; b < sec.block_cnt; ++b) {
                const shape_block& x = sec.block[b];
                if (x.type == SHAPE_PAIR || x.type == SHAPE_HEAD)
                    adds.push_back(x.tiles[0]);
                if (x.type != SHAPE_PARTIAL)
                    continue;
                int two[2], m = 0;
                for (uint8_t t : x.tiles)
                    if (t && m < 2)
                        two[m++] = t;
                if (m != 2)
                    continue;
                if (two[1] == two[0] + 2) {
                    adds.push_back(two[0] + 1);
                } else {
                    if (hai_num[two[0]] > 1)
                        adds.push_back(two[0] - 1);
                    if (hai_num[two[1]] < 9)
                        adds.push_back(two[1] + 1);
                }
            }
        for (int k : adds) {
            if (k < 1 || k > HAI_KIND_MAX || count[k] >= 4)
                continue;
            seat_rec t = *s;
            t.hai[n] = hai_make(k, count[k]);
            shape_rec after;
            hand_shape(&t, after);
            ++checked;
            const std::string hand_text = [&] {
                std::string h;
                for (int i = 0; i <= n; ++i)
                    h += std::to_string(hai_kind_of(t.hai[i])) + " ";
                return h;
            }();
            EXPECT_GE(after.class_no, before.class_no) << hand_text << "+" << k;
            EXPECT_GE(after.progress, before.progress - 1) << hand_text << "+" << k;
        }
    }
    EXPECT_GT(checked, 3000);
}

// Over random hands of 1 to 14 tiles, each seen twice (the second time the
// suits' cuts come from the kept ones): a suit's cut holds each of its tiles
// exactly once, every block names only kinds of its suit, the blocks past the
// count are empty, and the second look gives the same record.
TEST_F(ShapeTest, ACutHoldsEveryTileOfItsSuitOnce)
{
    std::mt19937 rng(20261216);
    seat_rec* s = &ru3_sys_cur->seat[0];
    std::vector<std::vector<hai_code>> hands;
    for (int round = 0; round < 2000; ++round) {
        std::vector<int> deck;
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            for (int c = 0; c < 4; ++c)
                deck.push_back(hai_make(k, c));
        std::shuffle(deck.begin(), deck.end(), rng);
        // Mostly one or two suits, so that long runs and many pairs come up.
        const int keep = static_cast<int>(rng() % 3);
        std::vector<hai_code> h;
        for (int c : deck) {
            const int suit = hai_suit[hai_kind_of(static_cast<hai_code>(c))];
            if (keep == 0 || suit == static_cast<int>(round % 4) || (keep == 2 && suit == static_cast<int>((round + 1) % 4)))
                h.push_back(static_cast<hai_code>(c));
            if (static_cast<int>(h.size()) == 1 + round % 14)
                break;
        }
        hands.push_back(h);
    }
    std::vector<shape_rec> first(hands.size());
    for (size_t i = 0; i < hands.size(); ++i) {
        std::memset(s->hai, 0, sizeof s->hai);
        std::copy(hands[i].begin(), hands[i].end(), s->hai);
        hand_shape(s, first[i]);
        int held[HAI_TABLE] = {}, found[HAI_TABLE] = {};
        for (hai_code c : hands[i])
            ++held[hai_kind_of(c)];
        for (int suit = 0; suit < 4; ++suit) {
            const shape_suit& sec = first[i].suit[suit];
            ASSERT_LE(sec.block_cnt, SHAPE_BLOCK_MAX);
            for (int b = 0; b < SHAPE_BLOCK_MAX; ++b) {
                const shape_block& x = sec.block[b];
                if (b >= sec.block_cnt) {
                    EXPECT_EQ(block_str(x), "0:0,0,0") << "hand " << i << " suit " << suit << " block " << b;
                    continue;
                }
                EXPECT_EQ(x.tiles[3], 0);
                for (int j = 0; j < 3; ++j) {
                    if (!x.tiles[j])
                        continue;
                    ASSERT_LE(x.tiles[j], HAI_KIND_MAX);
                    EXPECT_EQ(hai_suit[x.tiles[j]], suit) << "hand " << i << " " << block_str(x);
                    ++found[x.tiles[j]];
                }
            }
        }
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            EXPECT_EQ(found[k], held[k]) << "hand " << i << " kind " << k;
    }
    for (size_t i = hands.size(); i-- > 0;) {
        std::memset(s->hai, 0, sizeof s->hai);
        std::copy(hands[i].begin(), hands[i].end(), s->hai);
        shape_rec again;
        hand_shape(s, again);
        EXPECT_EQ(std::memcmp(&again, &first[i], sizeof again), 0) << "hand " << i;
    }
}

// The search of a suit's cut skips the cuts that only repeat earlier ones.
// Its answers are the ones the full search gave: every suit of at most 14
// tiles was compared once against the search trying every subset and start;
// this fingerprint of 6,000 random suits (each group, 1 to 14 tiles) was
// taken from that search.
TEST_F(ShapeTest, SuitCutsAreTheOnesTheFullSearchGave)
{
    seat_rec* s = &ru3_sys_cur->seat[0];
    std::mt19937 rng(59);
    uint64_t fp = 1469598103934665603ull;
    auto mix = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            fp ^= v >> (8 * i) & 0xFF;
            fp *= 1099511628211ull;
        }
    };
    for (int round = 0; round < 6000; ++round) {
        const int suit = round % 4;
        const int first = suit == 3 ? HAI_TON : 1 + 9 * suit;
        const int kinds = suit == 3 ? 7 : 9;
        std::memset(s->hai, 0, sizeof s->hai);
        int cnt[9] = {};
        const int tiles = 1 + static_cast<int>(rng() % 14);
        for (int t = 0; t < tiles;) {
            const int i = static_cast<int>(rng() % static_cast<uint32_t>(kinds));
            if (cnt[i] < 4) {
                s->hai[t++] = hai_make(first + i, cnt[i]++);
            }
        }
        shape_rec out;
        hand_shape(s, out);
        const shape_suit& sec = out.suit[suit];
        mix(static_cast<uint32_t>(sec.block_cnt));
        mix(static_cast<uint32_t>(sec.best));
        for (int b = 0; b < sec.block_cnt && b < SHAPE_BLOCK_MAX; ++b)
            mix(sec.block[b].type | uint32_t{sec.block[b].tiles[0]} << 8 | uint32_t{sec.block[b].tiles[1]} << 16 |
                uint32_t{sec.block[b].tiles[2]} << 24);
    }
    EXPECT_EQ(fp, 0x11161b2cfb640bd4ull);
}

namespace {

// Leaves a pattern in the stack below the caller, where the next call's
// locals will lie.
[[gnu::noinline]] void stain_stack(uint8_t v)
{
    volatile uint8_t junk[16384];
    for (size_t i = 0; i < sizeof junk; ++i)
        junk[i] = v;
}

}  // namespace

// A suit holding a fifth copy of a kind is searched afresh every time; its
// record is the same whatever the stack held before, with nothing but zeros
// past the blocks found.
TEST_F(ShapeTest, ASuitWithAFifthCopyCutsTheSameWhateverTheStackHeld)
{
    seat_rec* s = &ru3_sys_cur->seat[0];
    std::memset(s->hai, 0, sizeof s->hai);
    const int kinds[] = {1, 1, 1, 1, 1, 2, 3, 5, 6, 7, 9};  // five of the first kind
    for (int i = 0; i < 11; ++i)
        s->hai[i] = hai_make(kinds[i], i < 5 ? i % 4 : 0);
    shape_rec a, b;
    stain_stack(0xA5);
    hand_shape(s, a);
    stain_stack(0x5A);
    hand_shape(s, b);
    ASSERT_GT(a.suit[0].block_cnt, 0);
    EXPECT_EQ(std::memcmp(&a.suit[0], &b.suit[0], sizeof a.suit[0]), 0);
    const shape_block zero{};
    for (int i = a.suit[0].block_cnt; i < SHAPE_BLOCK_MAX; ++i)
        EXPECT_EQ(std::memcmp(&a.suit[0].block[i], &zero, sizeof zero), 0) << "block " << i;
}

// The kind counters are counted tile by tile as the hand is read; on random
// hands (melds of every kind, holes, bytes that are no tile, repeated kinds)
// each equals its count over the kinds held, and the orphan and pair
// counters stay 0 with a meld.
TEST_F(ShapeTest, KindCountersAgreeWithTheCountsByKind)
{
    std::mt19937 rng(61);
    seat_rec* s = &ru3_sys_cur->seat[0];
    const uint8_t types[] = {NAKI_CHI, NAKI_PON, NAKI_ANKAN, NAKI_MINKAN, NAKI_KAKAN, 0};
    int with_melds = 0, orphans_twice = 0;
    for (int round = 0; round < 3000; ++round) {
        std::memset(s->hai, 0, sizeof s->hai);
        std::memset(s->naki, 0, sizeof s->naki);
        s->naki_cnt = round % 3 == 0 ? static_cast<int>(rng() % 5) : 0;
        for (int m = 0; m < s->naki_cnt; ++m) {
            const int k = 1 + static_cast<int>(rng() % HAI_KIND_MAX);
            s->naki[m].type = types[rng() % 6];
            for (int j = 0; j < 3; ++j)
                s->naki[m].tiles[j] = hai_make(k, j);
        }
        const int lo = 1 + static_cast<int>(rng() % HAI_KIND_MAX);
        const int span = round % 2 ? HAI_KIND_MAX : 1 + static_cast<int>(rng() % 9);
        for (int i = 0; i < 14; ++i)
            s->hai[i] = hai_make(1 + (lo - 1 + static_cast<int>(rng() % static_cast<uint32_t>(span))) % HAI_KIND_MAX,
                                 static_cast<int>(rng() % 4));
        if (round % 5 == 1)
            s->hai[rng() % 14] = 0;
        if (round % 7 == 2)
            s->hai[rng() % 14] = 0x3F;  // no tile
        int h[HAI_TABLE] = {};
        for (int i = 0; i < 14; ++i)
            if (s->hai[i] && hai_valid(s->hai[i]))
                ++h[hai_kind_of(s->hai[i])];
        bool melds = false;
        for (const naki_rec& n : s->naki)
            melds = melds || (n.type != 0 && hai_valid(n.tiles[0]));
        int yaochu = 0, toitu = 0, simple = 0, green = 0;
        bool twice = false;
        for (int k : yaochu_list) {
            yaochu += h[k] > 0;
            twice = twice || h[k] >= 2;
        }
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            toitu += h[k] >= 2;
            simple += hai_simple[k] ? h[k] : 0;
            green += hai_green[k] ? h[k] : 0;
        }
        shape_rec out;
        hand_shape(s, out);
        with_melds += melds;
        orphans_twice += !melds && twice;
        EXPECT_EQ(out.yaochu_var, melds ? 0 : yaochu + twice) << round;
        EXPECT_EQ(out.toitu_cnt, melds ? 0 : toitu) << round;
        EXPECT_EQ(out.simple_cnt, simple) << round;
        EXPECT_EQ(out.green_cnt, green) << round;
    }
    EXPECT_GT(with_melds, 500);
    EXPECT_GT(orphans_twice, 300);
}
