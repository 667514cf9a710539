// Waits and their value. Hands are seated through the mjhand set-up (the
// majiang notation of the scored-hands files); every wait value is checked
// against the valuation of the completed hand, seated on its own from the
// 14-tile text, so the slot juggling of the routines is checked against an
// independent seating of each hand.
#include "mahjong/agari.h"
#include "mahjong/mati_ten.h"
#include "mahjong/rand_deck.h"
#include "mahjong/ten.h"
#include "mahjong/tumo.h"
#include "match/mjgamechr.h"
#include "tools/lib/mjhand_eval.h"
#include "tools/lib/mjhand_waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A table actor for the seat (the winning-draw search reads only its seat).
mjgamechr* actor(seat_rec* s)
{
    static mjgamechr chr;
    chr = mjgamechr{};
    chr.seat = s;
    return &chr;
}

std::string line(const std::string& hand, int seat = 1, int round = 0, const std::string& hupai = "",
                 const std::string& dora = "")
{
    return "{\"shoupai\":\"" + hand + "\",\"param\":{\"zhuangfeng\":" + std::to_string(round) +
           ",\"menfeng\":" + std::to_string(seat) + ",\"hupai\":{" + hupai + "},\"baopai\":[" + dora + "]}}";
}

// The hand text with the kind added as the last concealed tile.
std::string with_tile(const std::string& hand, int kind)
{
    size_t comma = hand.find(',');
    std::string out = hand;
    out.insert(comma == std::string::npos ? out.size() : comma, mjhand_tile_name(kind));
    return out;
}

// The points of the best arrangement of a 14-tile hand, 0 when it is no win
// (seated on its own table state).
int value_of(const std::string& text)
{
    std::string error;
    const int p = mjhand_best_points(text, error);
    if (p < 0) {
        ADD_FAILURE() << text << ": " << error;
        return 0;
    }
    return p;
}

class MatiTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = ru3_sys_cur; }
    void TearDown() override { ru3_sys_cur = saved_; }
    // Seats the hand and makes its table current.
    seat_rec* seat(const std::string& text)
    {
        std::string error;
        int winner = 0;
        EXPECT_TRUE(mjhand_setup_text(text, table_, winner, error)) << text << ": " << error;
        ru3_sys_cur = &table_;
        return &table_.seat[winner];
    }
    ru3_sys table_;
    ru3_sys* saved_ = nullptr;
};

struct Hand {
    const char* hand;
    int seat;
    const char* dora;
};

// Hands waiting to draw: closed, open, several waits, dealer, dora.
const Hand tenpai_hands[] = {
    {"m23p123s123789p99", 1, ""},        // 1m (sanshoku) or 4m
    {"m1112345678999", 0, ""},           // nine gates, dealer: every character
    {"m19s19p19z1234567", 1, ""},        // thirteen orphans, thirteen-sided
    {"m13p456s789p111z33", 1, "\"m1\""},  // kanchan 2m, dora 2m
    {"m13s789p111z33,p4-56", 1, ""},     // open, no yaku
    {"m22334455p1199s1", 2, ""},         // seven pairs, single wait
    {"z1112223334445", 1, ""},           // four winds
    {"m456p45s44z777,s7-89", 3, ""},     // open, red triplet: 3p / 6p
};

}  // namespace

// Every kind's points equal the best valuation of the completed hand.
TEST_F(MatiTest, WaitPointsAreTheCompletedHandsValue)
{
    for (const Hand& h : tenpai_hands) {
        seat_rec* s = seat(line(h.hand, h.seat, 0, "", h.dora));
        ASSERT_EQ(s->hai[tumo_slot(s)], 0) << h.hand;
        uint8_t before[16];
        std::memcpy(before, s->hai, sizeof before);
        uint32_t table[MATI_TABLE];
        const int n = mati_ten_get(s, table);
        int winners = 0;
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            const int want = value_of(line(with_tile(h.hand, k), h.seat, 0, "", h.dora));
            EXPECT_EQ(static_cast<int>(table[k]), want) << h.hand << " + " << mjhand_tile_name(k);
            winners += want > 0;
        }
        EXPECT_EQ(n, winners) << h.hand;
        EXPECT_EQ(std::memcmp(before, s->hai, sizeof before), 0) << h.hand;
        for (int k = 35; k < MATI_TABLE; ++k)
            ASSERT_EQ(table[k], 0u);
    }
}

// The same over random tenpai hands: a random complete hand (one set called
// now and then) less one tile.
TEST_F(MatiTest, RandomTenpaiHands)
{
    std::mt19937 rng(5);
    int waits = 0;
    for (int round = 0; round < 40; ++round) {
        int count[HAI_TABLE] = {};
        std::vector<int> tiles;
        std::string meld;
        const int pair = 1 + static_cast<int>(rng() % 34);
        count[pair] += 2;
        tiles.insert(tiles.end(), {pair, pair});
        const bool open = rng() % 3 == 0;
        for (int set = 0; set < 4; ++set) {
            for (;;) {
                const int k = 1 + static_cast<int>(rng() % 34);
                const bool run = hai_suit[k] < SUIT_JI && hai_num[k] <= 7 && rng() % 2;
                if (run) {
                    bool ok = count[k] < 4 && count[k + 1] < 4 && count[k + 2] < 4;
                    if (!ok)
                        continue;
                    ++count[k], ++count[k + 1], ++count[k + 2];
                    if (open && set == 0) {
                        std::string a = mjhand_tile_name(k), b = mjhand_tile_name(k + 1), c = mjhand_tile_name(k + 2);
                        meld = "," + a.substr(0, 1) + a[1] + "-" + b[1] + c[1];
                    } else {
                        tiles.insert(tiles.end(), {k, k + 1, k + 2});
                    }
                } else {
                    if (count[k] > 1)
                        continue;
                    count[k] += 3;
                    if (open && set == 0) {
                        std::string a = mjhand_tile_name(k);
                        meld = "," + a + a[1] + a[1] + "=";
                    } else {
                        tiles.insert(tiles.end(), {k, k, k});
                    }
                }
                break;
            }
        }
        tiles.erase(tiles.begin() + static_cast<long>(rng() % tiles.size()));
        std::sort(tiles.begin(), tiles.end());
        std::string hand;
        for (int k : tiles)
            hand += mjhand_tile_name(k);
        hand += meld;
        const int seat_wind = static_cast<int>(rng() % 4);
        seat_rec* s = seat(line(hand, seat_wind, 0, "", "\"p3\""));
        uint32_t table[MATI_TABLE];
        mati_ten_get(s, table);
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            if (count[k] >= 4)
                continue;  // a fifth copy: the set-up refuses such a hand
            const int want = value_of(line(with_tile(hand, k), seat_wind, 0, "", "\"p3\""));
            EXPECT_EQ(static_cast<int>(table[k]), want) << hand << " + " << mjhand_tile_name(k);
            waits += want > 0;
        }
    }
    EXPECT_GT(waits, 40);
}

// The win range under an assumed riichi, ippatsu and self-draw: the lowest
// and highest points of the winning kinds of the drawn-tile slot.
TEST_F(MatiTest, RangeIsMinAndMaxUnderAssumedRiichiAndTsumo)
{
    struct Case {
        const char* hand;
        int seat;
        bool valid;
    } cases[] = {
        {"m23p123s123789p99", 1, true},     // 1m haneman, 4m cheaper
        {"m13p456s789p111z33", 1, true},    // no yaku of its own
        {"m13s789p111z33,p4-56", 1, false}, // open, no yaku on any kind
        {"m456p45s44z777,s7-89", 0, true},  // open with red, dealer
        {"m1112345678999", 2, true},        // nine gates
    };
    for (const Case& c : cases) {
        seat_rec* s = seat(line(c.hand, c.seat));
        const seat_rec before = *s;
        mati_ten_range(s);
        int lo = -1, hi = -1;
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            const int p = value_of(line(with_tile(c.hand, k), c.seat, 0, "\"lizhi\":1,\"yifa\":1"));
            if (p <= 0)
                continue;
            lo = lo < 0 || p < lo ? p : lo;
            hi = std::max(hi, p);
        }
        EXPECT_EQ(s->wait_range[0], c.valid ? 1 : 0) << c.hand;
        EXPECT_EQ(hi >= 0, c.valid) << c.hand;
        if (c.valid) {
            EXPECT_EQ(s->wait_range[1], lo) << c.hand;
            EXPECT_EQ(s->wait_range[2], hi) << c.hand;
        }
        const int last = tumo_slot(s);
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(s->sute_ok[i], i == last && c.valid ? 1 : 0) << c.hand << " slot " << i;
        EXPECT_EQ(s->riti, before.riti);
        EXPECT_EQ(s->riti_turn, before.riti_turn);
        EXPECT_EQ(s->turn_cnt, before.turn_cnt);
        EXPECT_EQ(s->ippatsu, before.ippatsu);
        EXPECT_EQ(s->tumo, before.tumo);
        EXPECT_EQ(std::memcmp(s->hai, before.hai, sizeof s->hai), 0);
    }

    // Two kinds of different value give a true range.
    seat_rec* s = seat(line("m23p123s123789p99", 1));
    mati_ten_range(s);
    EXPECT_LT(s->wait_range[1], s->wait_range[2]);
    EXPECT_EQ(s->wait_range[2], 16000);  // 1m: riichi, ippatsu, tsumo, pinfu, sanshoku, junchan

    // Below 1000 points there is no range, tenpai or not.
    s = seat(line("m23p123s123789p99", 1));
    s->ten = 900;
    mati_ten_range(s);
    EXPECT_EQ(s->wait_range[0], 0);
    EXPECT_EQ(s->wait_lo[tumo_slot(s)], -1);
    EXPECT_FALSE(mati_ten_minmax(s, tumo_slot(s)));

    // Yakuman only: no range without a yakuman wait, a range with one.
    s = seat(line("m23p123s123789p99", 1));
    table_.rule_mode = RULE_YAKUMAN_ONLY;
    mati_ten_range(s);
    EXPECT_EQ(s->wait_range[0], 0);
    s = seat(line("m19s19p19z1234567", 1));
    table_.rule_mode = RULE_YAKUMAN_ONLY;
    mati_ten_range(s);
    const int yakuman = value_of(line("m19s19p19z1234567m1", 1, 0, "\"lizhi\":1,\"yifa\":1"));
    EXPECT_GE(yakuman, 32000);
    EXPECT_EQ(s->wait_range[0], 1);
    EXPECT_EQ(s->wait_range[1], yakuman);
    EXPECT_EQ(s->wait_range[2], yakuman);
}

TEST_F(MatiTest, MinmaxWidensTheSlotRange)
{
    seat_rec* s = seat(line("m23p123s123789p99", 1));
    const int last = tumo_slot(s);
    s->wait_lo[last] = -1;
    s->wait_hi[last] = -1;
    ASSERT_TRUE(mati_ten_minmax(s, last));
    const int lo = s->wait_lo[last], hi = s->wait_hi[last];
    EXPECT_EQ(lo, value_of(line("m23p123s123789p99m4", 1)));
    EXPECT_EQ(hi, value_of(line("m23p123s123789p99m1", 1)));
    // agari_sel keeps the last kind that won (4m), not the empty last try.
    EXPECT_EQ(s->agari_sel.points, lo);
    // A narrower range already there is widened, a wider one kept.
    s->wait_lo[last] = lo + 100;
    s->wait_hi[last] = hi + 100;
    mati_ten_minmax(s, last);
    EXPECT_EQ(s->wait_lo[last], lo);
    EXPECT_EQ(s->wait_hi[last], hi + 100);
}

TEST_F(MatiTest, YakuSlot)
{
    // Self-drawn, a closed hand always has a yaku; by ron this one has none.
    seat_rec* s = seat(line("m13p456s789p111z33", 1));
    const int last = tumo_slot(s);
    EXPECT_TRUE(tenpai_yaku_slot(s, last));
    EXPECT_EQ(s->agari_sel.points, value_of(line("m13p456s789p111z33m2", 1)));
    EXPECT_EQ(s->hai[last], 0);
    s->tumo = 0;
    s->ron = 1;
    EXPECT_FALSE(tenpai_yaku_slot(s, last));
    EXPECT_EQ(s->hai[last], 0);
    // An open hand without yaku: false whatever the draw.
    s = seat(line("m13s789p111z33,p4-56", 1));
    EXPECT_FALSE(tenpai_yaku_slot(s, tumo_slot(s)));
    // The first winning kind ends the search: 1m before 4m.
    s = seat(line("m23p123s123789p99", 1));
    ASSERT_TRUE(tenpai_yaku_slot(s, tumo_slot(s)));
    EXPECT_EQ(s->agari_sel.points, value_of(line("m23p123s123789p99m1", 1)));
}

// A 14-tile hand outside riichi lists the kinds that complete it in place of
// any one tile; in riichi only the drawn-tile slot is tried, and the drawn
// tile stays in the hand.
TEST_F(MatiTest, FourteenTiles)
{
    // 23m 123p 123s 789s 99p with a stray 5z drawn.
    const std::string hand = "m23p123s123789p99z5";
    seat_rec* s = seat(line(hand, 1));
    uint8_t before[16];
    std::memcpy(before, s->hai, sizeof before);
    uint32_t table[MATI_TABLE];
    const int n = mati_ten_get(s, table);
    EXPECT_EQ(std::memcmp(before, s->hai, sizeof before), 0);
    // The reference: for each slot in turn, each kind in that slot.
    uint32_t want[MATI_TABLE] = {};
    int want_n = 0;
    const int last = tumo_slot(s);
    std::vector<int> kinds;
    for (int i = 0; i <= last; ++i)
        kinds.push_back(hai_kind_of(before[i]));
    for (int slot = 0; slot <= last; ++slot)
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            std::string text;
            for (int i = 0; i < last; ++i)
                text += mjhand_tile_name(i == slot ? k : kinds[i]);
            text += mjhand_tile_name(slot == last ? k : kinds[last]);
            int c[HAI_TABLE] = {};
            bool ok = true;
            for (int i = 0; i <= last; ++i)
                ok = ok && ++c[i == slot ? k : kinds[i]] <= 4;
            const int p = ok ? value_of(line(text, 1)) : 0;
            if (p > 0 && want[k] == 0) {
                want[k] = static_cast<uint32_t>(p);
                ++want_n;
            }
        }
    EXPECT_EQ(n, want_n);
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        EXPECT_EQ(table[k], want[k]) << mjhand_tile_name(k);
    EXPECT_GT(table[1], 0u);  // 5z out, 1m in
    EXPECT_GT(table[4], 0u);
    // In riichi: only the drawn-tile slot, so only kinds that win with the
    // drawn 5z replaced; the 5z is back afterwards.
    s->riti = 1;
    const int nr = mati_ten_get(s, table);
    EXPECT_EQ(std::memcmp(before, s->hai, sizeof before), 0);
    EXPECT_EQ(nr, 2);
    EXPECT_GT(table[1], 0u);
    EXPECT_GT(table[4], 0u);
}

TEST_F(MatiTest, AfterDiscard)
{
    // 2345m 123p 789s 555z and a drawn 6z; sorted, 2m is slot 0.
    seat_rec* s = seat(line("m2345p123s789z555z6", 1));
    uint8_t before[16];
    std::memcpy(before, s->hai, sizeof before);
    const int last = tumo_slot(s);
    ASSERT_EQ(hai_kind_of(s->hai[0]), 2);
    uint32_t table[MATI_TABLE];
    // Discarding the drawn 6z leaves the 2m / 5m wait.
    EXPECT_EQ(mati_ten_sute(s, table, last), 2);
    EXPECT_EQ(table[2], static_cast<uint32_t>(value_of(line("m2345p123s789z555m2", 1))));
    EXPECT_EQ(table[5], static_cast<uint32_t>(value_of(line("m2345p123s789z555m5", 1))));
    EXPECT_EQ(std::memcmp(before, s->hai, sizeof before), 0);
    // Discarding 2m: the hand is sorted and waits on 6z alone.
    EXPECT_EQ(mati_ten_sute(s, table, 0), 1);
    EXPECT_EQ(table[33], static_cast<uint32_t>(value_of(line("m345p123s789z555z6z6", 1))));
    EXPECT_EQ(std::memcmp(before, s->hai, sizeof before), 0);
    // Discarding 3m leaves no wait.
    EXPECT_EQ(mati_ten_sute(s, table, 1), 0);
    // mati_ten_slot puts each kind in place of 2m, the drawn 6z still last.
    EXPECT_EQ(mati_ten_slot(s, table, 0), 1);
    EXPECT_GT(table[33], 0u);
    EXPECT_EQ(std::memcmp(before, s->hai, sizeof before), 0);
    // In riichi only the drawn-tile slot may be asked about.
    s->riti = 1;
    EXPECT_EQ(mati_ten_sute(s, table, 0), 0);
    EXPECT_EQ(mati_ten_sute(s, table, last), 2);
    EXPECT_EQ(mati_ten_slot(s, table, 3), 0);
    EXPECT_EQ(std::memcmp(before, s->hai, sizeof before), 0);
    // Slots out of range answer 0.
    EXPECT_EQ(mati_ten_sute(s, table, -1), 0);
    EXPECT_EQ(mati_ten_slot(s, table, 14), 0);
}

// The actor's winning-kind flags over the other seats, and the reading flag.
TEST_F(MatiTest, WinningKindFlags)
{
    seat_rec* own = seat(line("m23p123s123789p99", 0));  // record 0
    // Record 1 waits on 3m (kanchan, all simples); record 2 on 5z / 6z.
    std::string error;
    ru3_sys other;
    int winner = 0;
    ASSERT_TRUE(mjhand_setup_text(line("m24p456s678p222s55", 1), other, winner, error)) << error;
    std::memcpy(table_.seat[1].hai, other.seat[1].hai, 16);
    ASSERT_TRUE(mjhand_setup_text(line("m123p456s789z5566", 2), other, winner, error)) << error;
    std::memcpy(table_.seat[2].hai, other.seat[2].hai, 16);

    // Three table actors on records 0..2; the first asks.
    static mjgamechr actors[3];
    std::memset(actors, 0, sizeof actors);
    mjgamechr_list_clear();
    for (int i = 0; i < 3; ++i) {
        actors[i].seat = &table_.seat[i];
        mjgamechr_list_add(&actors[i]);
    }
    mjgamechr* me = &actors[0];
    ASSERT_EQ(me->seat, own);
    atarihai(me);
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        EXPECT_EQ(me->cpu.ata_other[k], k == 3 || k == 32 || k == 33 ? 1 : 0) << k;
    atarihai_own(me);
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        EXPECT_EQ(me->cpu.ata_own[k], k == 1 || k == 4 ? 1 : 0) << k;

    // Copy bits do not matter; without the reading flag nothing is known.
    me->cpu.read_flag = 1;
    EXPECT_TRUE(atarihai_chk(me, hai_make(3, 3)));
    EXPECT_FALSE(atarihai_chk(me, hai_make(2, 0)));
    // Slots: the empty drawn-tile slot is -1.
    EXPECT_EQ(atarihai_slot_chk(me, tumo_slot(own)), -1);
    EXPECT_EQ(atarihai_slot_chk(me, 0), 0);  // 2m
    EXPECT_EQ(atarihai_slot_chk(me, 1), 1);  // 3m
    me->cpu.read_flag = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        EXPECT_FALSE(atarihai_chk(me, hai_make(k, 0)));
    EXPECT_EQ(atarihai_slot_chk(me, 1), 0);
    mjgamechr_list_clear();
}

// The winning-draw search over a wall: only hidden copies of winning kinds,
// never a kind whose copies are all in sight; the seat is left unchanged.
TEST_F(MatiTest, WinningDraw)
{
    seat_rec* s = seat(line("m13p456s789p111z33", 1));  // waits on 2m only
    // The wall: every code that is not in the hand, hidden.
    int p = 0;
    bool held[256] = {};
    for (int i = 0; i < 14; ++i)
        held[s->hai[i]] = true;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        for (int c = 0; c < 4; ++c) {
            const hai_code code = hai_make(k, c);
            if (held[code])
                table_.yama[p++] = {code, YAMA_TAKEN, 1, 0};
            else
                table_.yama[p++] = {code, YAMA_HIDDEN, YAMA_OWNER_WALL, 0};
        }
    table_.dead_pos = 126;
    table_.dora_cnt = 0;
    rand_deck_a_make(7);
    const seat_rec before = *s;
    for (int q = 0; q < 6; ++q) {
        const hai_code c = tumo_agari_find(actor(s), q % 2);
        EXPECT_EQ(hai_kind_of(c), 2) << q;
        EXPECT_EQ(std::memcmp(&before, s, sizeof before), 0);
    }
    // The query answers the lowest hidden copy.
    const int pos0 = 4;  // 2m copy 0 sits at wall position 4
    EXPECT_EQ(table_.yama[pos0].hai, hai_make(2, 0));
    EXPECT_EQ(tumo_agari_find(actor(s), 1), hai_make(2, 0));
    table_.yama[pos0].state = YAMA_TAKEN;
    table_.yama[pos0].owner = 2;
    EXPECT_EQ(tumo_agari_find(actor(s), 1), hai_make(2, 1));
    // Every copy in sight: no winning draw at all.
    for (int c = 1; c < 4; ++c) {
        table_.yama[pos0 + c].state = YAMA_TAKEN;
        table_.yama[pos0 + c].owner = 3;
    }
    EXPECT_EQ(tumo_agari_find(actor(s), 0), 0);
    EXPECT_EQ(tumo_agari_find(actor(s), 1), 0);
    // Two winning kinds: the pick mode offers both over a few draws, the
    // query mode always the lower one.
    s = seat(line("m23p123s123789p99", 1));  // 1m / 4m
    p = 0;
    std::memset(held, 0, sizeof held);
    for (int i = 0; i < 14; ++i)
        held[s->hai[i]] = true;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        for (int c = 0; c < 4; ++c) {
            const hai_code code = hai_make(k, c);
            table_.yama[p++] = held[code] ? yama_ent{code, YAMA_TAKEN, 1, 0}
                                          : yama_ent{code, YAMA_HIDDEN, YAMA_OWNER_WALL, 0};
        }
    bool seen[HAI_TABLE] = {};
    for (int q = 0; q < 40; ++q) {
        const hai_code c = tumo_agari_find(actor(s), 0);
        ASSERT_TRUE(hai_kind_of(c) == 1 || hai_kind_of(c) == 4) << q;
        seen[hai_kind_of(c)] = true;
    }
    EXPECT_TRUE(seen[1] && seen[4]);
    EXPECT_EQ(tumo_agari_find(actor(s), 1), hai_make(1, 0));
    // Not tenpai: 0 at once.
    s = seat(line("m19p456s789p111z34", 1));
    EXPECT_EQ(tumo_agari_find(actor(s), 0), 0);
    // No actor or no seat: 0, nothing read.
    EXPECT_EQ(tumo_agari_find(nullptr, 0), 0);
    EXPECT_EQ(tumo_agari_find(actor(nullptr), 1), 0);
}
