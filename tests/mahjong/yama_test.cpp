// The wall: shuffle, deal, stacking, and the queries on where tiles are.
#include "app/rand.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "mj_fixture.h"
#include "tools/lib/match_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST_F(TableTest, ShuffleHoldsEveryCodeOnceAndDealsFourSeats)
{
    yama_reset();
    ru3_sys* t = ru3_sys_cur;
    EXPECT_EQ(tile_places_fault(t), "");
    for (const yama_ent& e : t->yama) {
        EXPECT_EQ(e.state, YAMA_HIDDEN);
        EXPECT_EQ(e.owner, YAMA_OWNER_WALL);
    }
    yama_ent wall[136];
    std::memcpy(wall, t->yama, sizeof wall);
    haipai_kubari();
    EXPECT_EQ(t->tumo_pos, 52);
    EXPECT_EQ(yama_left(), 70);
    const int dealer_places[13] = {0, 1, 2, 3, 16, 17, 18, 19, 32, 33, 34, 35, 48};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(t->seat[0].hai[i], wall[dealer_places[i]].hai) << i;
    EXPECT_EQ(t->seat[1].hai[0], wall[4].hai);
    EXPECT_EQ(t->seat[3].hai[12], wall[51].hai);
    EXPECT_EQ(t->yama[51].owner, 3);
    EXPECT_EQ(tile_places_fault(t), "");
}

TEST_F(TableTest, TwoSeatDealLeavesOtherRecordsAlone)
{
    make_table(MJ_LAYOUT_VS);
    ru3_sys* t = ru3_sys_cur;
    t->seat[2].hai[0] = 0x11;
    yama_reset();
    haipai_kubari();
    EXPECT_EQ(yama_left(), 36);
    EXPECT_EQ(t->tumo_pos, 26);
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(t->seat[r].hai[i] != 0, i < 13);
    EXPECT_EQ(t->seat[2].hai[0], 0x11);
    EXPECT_EQ(t->seat[3].hai[0], 0);
}

TEST_F(TableTest, StackedHandIsDealtExactly)
{
    rand_reset();
    yama_reset();
    std::vector<hai_code> want = pool.codes("1111m234p567s115z");
    ASSERT_EQ(want.size(), 13u);
    EXPECT_EQ(yama_stack_hand(&ru3_sys_cur->seat[2], want.data()), 13);
    EXPECT_EQ(tile_places_fault(ru3_sys_cur), "");
    haipai_kubari();
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(ru3_sys_cur->seat[2].hai[i], want[i]);
}

TEST_F(TableTest, WallQueries)
{
    yama_reset();
    ru3_sys* t = ru3_sys_cur;
    // A code that is not in the wall cannot be swapped.
    hai_code a = t->yama[10].hai, b = t->yama[20].hai;
    t->jogai[t->jogai_cnt++] = a;
    EXPECT_EQ(yama_swap(a, b), 0);
    EXPECT_EQ(yama_swap(0, b), 0);
    t->jogai_cnt = 0;
    EXPECT_EQ(yama_swap(a, b), 1);
    EXPECT_EQ(t->yama[10].hai, b);

    // Indicators: shown ones are out of the wall unless the dora are hidden.
    dora_open();
    hai_code ind = t->yama[126].hai;
    int kind = hai_kind_of(ind);
    EXPECT_TRUE(dora_indicator_chk(ind));
    EXPECT_EQ(dora_count(dora_next[kind]), 1);
    int in_wall = yama_kind_count(kind);
    EXPECT_EQ(yama_hai_find(ind), 0);
    t->dora_hide = 1;
    EXPECT_FALSE(dora_indicator_chk(ind));
    EXPECT_EQ(yama_kind_count(kind), in_wall + 1);
    EXPECT_EQ(yama_hai_find(ind), ind);
    EXPECT_EQ(dora_count(dora_next[kind]), 1);  // counted while hidden too
    t->dora_hide = 0;

    // A removed tile counts once whether or not it was drawn before.
    haipai_kubari();
    seat_rec* s = &t->seat[0];
    hai_code h = s->hai[0];
    int used = hai_used_count(hai_kind_of(h));
    ASSERT_TRUE(hai_chg_tumo(s, h));
    EXPECT_EQ(hai_used_count(hai_kind_of(h)), used);
    EXPECT_TRUE(jogai_chk(h));
    EXPECT_EQ(tile_places_fault(t), "");

    // The seat form changes the drawn tile, and only a drawn tile.
    const int slot = tumo_slot(s);
    if (!s->hai[slot]) {
        ASSERT_TRUE(tumo_set(s));
    }
    const hai_code drawn = s->hai[slot];
    ASSERT_TRUE(hai_chg_tumo(s));
    EXPECT_TRUE(jogai_chk(drawn));
    EXPECT_NE(s->hai[slot], 0);
    EXPECT_NE(s->hai[slot], drawn);
    EXPECT_EQ(tile_places_fault(t), "");
    seat_rec empty = *s;
    empty.hai[slot] = 0;
    EXPECT_FALSE(hai_chg_tumo(&empty));
    EXPECT_FALSE(hai_chg_tumo(nullptr));
}

TEST_F(TableTest, UnseenCountsAndDuplicateRepair)
{
    yama_reset();
    ru3_sys* t = ru3_sys_cur;
    seat_rec* s = &t->seat[0];
    // Seat 0 holds two 5p and sees one in a river; the fourth is hidden.
    std::vector<hai_code> p5 = {hai_make(23, 0), hai_make(23, 1), hai_make(23, 2)};
    s->hai[0] = p5[0];
    s->hai[1] = p5[1];
    t->sute_log[0] = {p5[2], SUTE_NORMAL, 1, 0};
    t->sute_cnt = 1;
    uint8_t unseen[35];
    hai_unseen_count(unseen, s, 0);
    EXPECT_EQ(unseen[23], 1);

    // A skill turned a hand tile into a copy of a hidden wall tile: the
    // re-deal gives the hidden wall exactly the codes that are not in play,
    // and a tile removed from play stays removed.
    make_table(MJ_LAYOUT_P4);
    t = ru3_sys_cur;
    yama_reset();
    haipai_kubari();
    ASSERT_TRUE(hai_chg_tumo(&t->seat[1], t->seat[1].hai[0]));
    hai_code hidden = t->yama[122].hai;
    t->seat[0].hai[0] = hidden;
    EXPECT_NE(tile_places_fault(t), "");
    hai_copy_fix();
    EXPECT_EQ(tile_places_fault(t), "");

    // With no code out of play to deal from, the duplicate stays where it is
    // (the removed code stays removed) and the tile check still finds it.
    t->jogai[t->jogai_cnt++] = t->seat[0].hai[1];
    t->seat[0].hai[1] = t->yama[121].hai;
    yama_ent wall[136];
    std::memcpy(wall, t->yama, sizeof wall);
    hai_copy_fix();
    EXPECT_EQ(std::memcmp(wall, t->yama, sizeof wall), 0);
    EXPECT_NE(tile_places_fault(t), "");
}

// The seen map is built in one pass over the melds and hands; on random
// tables (melds that share codes and kinds across seats, four of a kind in
// one seat's melds or hand, discards and shown indicators) every code must
// get the answer of the per-code checks, in both modes.
TEST_F(TableTest, SeenMapAgreesWithThePerCodeChecks)
{
    std::mt19937 gen(11);
    ru3_sys* t = ru3_sys_cur;
    auto code = [&] { return hai_make(1 + static_cast<int>(gen() % 34), static_cast<int>(gen() % 4)); };
    int by_kind = 0;  // codes seen only through four of their kind in one seat
    for (int round = 0; round < 400; ++round) {
        yama_reset();
        haipai_kubari();
        for (int r = 0; r < 4; ++r) {
            seat_rec& s = t->seat[r];
            s.naki_cnt = static_cast<int>(gen() % 5);
            const int base = static_cast<int>(gen() % 30) + 1;
            for (int m = 0; m < s.naki_cnt; ++m) {
                naki_rec& n = s.naki[m];
                n = {};
                n.type = NAKI_PON;
                for (int j = 0; j < 4; ++j) {
                    // Mostly the same few kinds, so that four of a kind gather.
                    const int kind = gen() % 2 ? base : hai_kind_of(code());
                    n.tiles[j] = j == 3 && gen() % 2 ? 0 : hai_make(kind, static_cast<int>(gen() % 4));
                }
            }
            if (gen() % 4 == 0)
                for (int i = 0; i < 4; ++i)
                    s.hai[i] = hai_make(base, i);
        }
        t->sute_cnt = static_cast<int>(gen() % 40);
        for (int i = 0; i < t->sute_cnt; ++i)
            t->sute_log[i] = {code(), SUTE_NORMAL, 1, 0};
        t->dora_cnt = static_cast<int>(gen() % 4);
        t->dora_hide = gen() % 5 == 0;
        t->dead_pos = 126 + static_cast<int>(gen() % 12);  // the indicators wrap past the wall's end
        for (uint8_t& u : t->ura_open)
            u = gen() % 3 == 0;
        const seat_rec* own = gen() % 3 ? &t->seat[gen() % 4] : nullptr;
        for (int mode = 0; mode < 2; ++mode) {
            uint8_t map[256];
            hai_seen_map(map, own, mode);
            for (int c = 0; c < 256; ++c) {
                bool seen = false;
                const hai_code h = static_cast<hai_code>(c);
                if (hai_valid(h)) {
                    seen = dora_indicator_chk(h) || sute_hai_state(h) != 0 || (mode ? tehai_naki_chk(h) : naki_hai_chk(h));
                    bool in_meld = false;
                    for (const seat_rec& s : t->seat)
                        for (int m = 0; m < s.naki_cnt; ++m)
                            for (hai_code x : s.naki[m].tiles)
                                in_meld = in_meld || x == h;
                    by_kind += !mode && naki_hai_chk(h) && !in_meld;
                }
                if (own)
                    for (int i = 0; i < 14; ++i)
                        seen = seen || (own->hai[i] && own->hai[i] == c);
                ASSERT_EQ(map[c], seen ? 1 : 0) << "round " << round << " mode " << mode << " code " << c;
            }
        }
    }
    EXPECT_GT(by_kind, 50);
}

// The shown indicators' wall places: each open dora indicator two places
// apart from the dead wall's start, the ura one below where it is open, the
// places wrapping past the wall's end, at most five of each, none while the
// dora are hidden.
TEST_F(TableTest, ShownIndicatorPlaces)
{
    struct Case {
        int dead_pos, dora_cnt, ura_mask, hide;
        std::vector<int> places;
    };
    const Case cases[] = {
        {126, 1, 0, 0, {126}},
        {126, 2, 1, 0, {126, 127, 128}},
        {133, 3, 0b100, 0, {133, 135, 1, 2}},
        {134, 7, 0b10000, 0, {134, 0, 2, 4, 6, 7}},  // five at most
        {126, 0, 0b1, 0, {}},
        {126, -2, 0b1, 0, {}},
        {126, 3, 0b111, 1, {}},
        {-4, 1, 0b1, 0, {132, 133}},
    };
    ru3_sys* t = ru3_sys_cur;
    for (const Case& c : cases) {
        t->dead_pos = c.dead_pos;
        t->dora_cnt = c.dora_cnt;
        t->dora_hide = c.hide;
        for (int k = 0; k < 5; ++k)
            t->ura_open[k] = c.ura_mask >> k & 1;
        std::vector<int> got;
        for (int p = 0; p < 136; ++p)
            if (yama_shown_indicator(p))
                got.push_back(p);
        std::vector<int> want = c.places;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.dead_pos << " " << c.dora_cnt << " " << c.ura_mask;
    }
}
