// Seeded scripts of whole hands on the table state: shuffle, stacked deal,
// draws with discards, a closed kan with its replacement draw and indicator,
// tiles removed from play; after every step each of the 136 codes is in
// exactly one place.
#include "app/rand.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "mj_fixture.h"
#include "platform/seed.h"
#include "tools/lib/match_check.h"

#include <gtest/gtest.h>

namespace {

// Builds the closed kan straight in the seat's records. The seat must hold all four tiles of the
// kind: count is set to 4 regardless, and a missing tile would leave a zero in tiles, including
// the tiles[3] copied to n.hai.
void ankan_of(seat_rec* s, int kind)
{
    naki_rec& n = s->naki[s->naki_cnt];
    std::memset(&n, 0, sizeof n);
    n.type = NAKI_ANKAN;
    n.from = s->seat_id;
    n.count = 4;
    int j = 0;
    for (int i = 0; i < 16; ++i)
        if (s->hai[i] && hai_kind_of(s->hai[i]) == kind && j < 4) {
            n.tiles[j++] = s->hai[i];
            // Emptying the slot as the tile is copied keeps its code from being counted in both
            // hand and meld.
            s->hai[i] = 0;
        }
    n.hai = n.tiles[3];
    ++s->naki_cnt;
    hai_sort(s->hai);
}

class TableScript : public TableTest, public ::testing::WithParamInterface<int> {};

}  // namespace

// The place check is repeated after each change, so the first failing message names the seed and
// the step that lost or doubled a tile.
TEST_P(TableScript, EveryCodeStaysInOnePlace)
{
    const int mode = GetParam();
    const int seats = mode == MJ_LAYOUT_P4 ? 4 : 2;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        make_table(mode);
        seed_set(seed);
        rand_reset();
        for (int i = 0; i < 5; ++i)
            rand_stir(60);
        ru3_sys* t = ru3_sys_cur;
        // Seeds 1 to 12 pass the deal round evenly: with four seats, seed 5 makes seat 1 the
        // dealer, and each seat deals three times.
        t->oya_no = static_cast<uint8_t>(seed % seats);
        kyoku_init();
        yama_reset();
        ASSERT_EQ(tile_places_fault(t), "") << seed;

        // The dealer is dealt all four copies of one kind.
        const int kan_kind = 1 + static_cast<int>(rand_get() % 34);
        uint8_t target[13];
        int n = 0;
        for (int c = 0; c < 4; ++c)
            target[n++] = hai_make(kan_kind, c);
        // Nine more tiles follow in wall order. Skipping kan_kind keeps the four codes already in
        // target from being asked for twice.
        for (int p = 0; p < 136 && n < 13; ++p)
            if (hai_kind_of(t->yama[p].hai) != kan_kind)
                target[n++] = t->yama[p].hai;
        seat_rec* dealer = seat_at_pos(t->oya_no);
        ASSERT_EQ(yama_stack_hand(dealer, target), 13);
        ASSERT_EQ(tile_places_fault(t), "") << seed;
        haipai_kubari();
        ASSERT_EQ(tile_places_fault(t), "") << seed;
        dora_open();
        hai_sort_all();
        ASSERT_EQ(tile_places_fault(t), "") << seed;

        bool kan_done = false, removed = false, exchanged = false;
        int steps = 0;
        while (yama_left() > 0) {
            seat_rec* s = turn_seat();
            ASSERT_TRUE(tumo_set(s)) << seed << " step " << steps;
            ASSERT_EQ(tile_places_fault(t), "") << seed << " draw " << steps;
            // Only the dealer was stacked with the four tiles, so the kan waits for that seat's
            // draw: 14 tiles less 4, plus the replacement, leave 11 before the discard.
            if (!kan_done && s == dealer) {
                ankan_of(s, kan_kind);
                ASSERT_EQ(tile_places_fault(t), "") << seed << " kan";
                int shown = t->dora_cnt;
                ASSERT_TRUE(kan_tumo(s));
                EXPECT_EQ(t->dora_cnt, shown + 1);
                EXPECT_EQ(s->rinshan, 1);
                ASSERT_EQ(tile_places_fault(t), "") << seed << " replacement";
                kan_done = true;
            }
            if (!exchanged && steps == 9) {
                ASSERT_TRUE(hai_chg_tumo(s, s->hai[0]));
                ASSERT_EQ(tile_places_fault(t), "") << seed << " exchange";
                exchanged = true;
            }
            int last = hai_last_used(s);
            // The pick spans slots 0 to last, and a hole there would pass code 0 to sute_set,
            // hence the sorting after the kan and each discard.
            int pick = static_cast<int>(rand_get() % static_cast<uint32_t>(last + 1));
            ASSERT_TRUE(sute_set(s, s->hai[pick], 0));
            hai_sort(s->hai);
            ASSERT_EQ(tile_places_fault(t), "") << seed << " discard " << steps;
            if (!removed && steps == 5) {
                // Runs right after the discard, while that tile is still the last one in the
                // river.
                sute_remove(sute_last_hai());
                ASSERT_EQ(tile_places_fault(t), "") << seed << " removal";
                removed = true;
            }
            t->turn = static_cast<uint8_t>((t->turn + 1) % seats);
            ++steps;
        }
        EXPECT_TRUE(kan_done && removed && exchanged);
        EXPECT_EQ(yama_left(), 0);
        // The kan's replacement draw costs no step in these totals: 69 with four seats, 35 with
        // two.
        EXPECT_EQ(steps, seats == 4 ? 70 - 1 : 36 - 1);  // one draw went to the exchange
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TableScript, ::testing::Values(MJ_LAYOUT_P4, MJ_LAYOUT_VS));
