// The quick shape tests may only refuse what the full shape tests refuse:
// on random hands (biased toward complete and near-complete ones, with and
// without melds) every "cannot" agrees with the three shape tests, and the
// quick tenpai answer agrees with the standard tenpai search; the waits are
// exactly the kinds whose added tile passes the quick complete-hand test.
#include "mahjong/agari.h"
#include "mahjong/agari_quick.h"
#include "mahjong/tumo.h"
#include "mj_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST_F(TableTest, QuickShapeTestsNeverRefuseACompleteHand)
{
    std::mt19937 gen(11);
    int complete = 0, near = 0;
    for (int round = 0; round < 4000; ++round) {
        seat_rec* s = &ru3_sys_cur->seat[0];
        std::memset(s->hai, 0, sizeof s->hai);
        std::memset(s->naki, 0, sizeof s->naki);
        s->naki_cnt = 0;
        std::vector<hai_code> all;
        for (int c = 0; c < 136; ++c)
            all.push_back(hai_make(1 + c % 34, c / 34));
        std::shuffle(all.begin(), all.end(), gen);
        // Narrow the kinds for most hands so that sets and pairs are common.
        if (round % 4) {
            const int lo = 1 + static_cast<int>(gen() % 30);
            std::stable_partition(all.begin(), all.end(), [&](hai_code c) {
                return hai_kind_of(c) >= lo && hai_kind_of(c) < lo + 6;
            });
            std::shuffle(all.begin(), all.begin() + 20, gen);
        }
        const int melds = static_cast<int>(gen() % 2);
        size_t next = 0;
        if (melds) {
            const int kind = 28 + static_cast<int>(gen() % 7);
            s->naki[0] = {NAKI_PON, 1, 3, hai_make(kind, 3), {hai_make(kind, 3), hai_make(kind, 2), hai_make(kind, 1), 0}};
            s->naki_cnt = 1;
            all.erase(std::remove_if(all.begin(), all.end(), [&](hai_code c) { return hai_kind_of(c) == kind && hai_copy_of(c) > 0; }),
                      all.end());
        }
        const int tiles = (round % 2 ? 14 : 13) - 3 * melds;
        for (int i = 0; i < tiles; ++i)
            s->hai[i] = all[next++];
        agari_quick_t q;
        agari_quick_load(s, q);
        if (tiles + 3 * melds == 14) {
            const bool full = agarichk_kokusi(s) || agarichk_7toitu(s) || agarichk_normal(s);
            complete += full;
            if (!agari_quick_possible(q)) {
                ASSERT_FALSE(full) << round;
            }
            if (full) {
                ASSERT_TRUE(agari_quick_possible(q)) << round;
            }
        }
        // The tenpai search itself, without the quick gate of tenpaichk_normal.
        const bool search = tiles % 3 == 1 ? tenpaichk_add(s->hai, s) : tenpaichk_swap(s->hai, s);
        near += search;
        if (!agari_quick_normal_tenpai(q, ~uint64_t{0})) {
            ASSERT_FALSE(search) << round;
        }
        // tenpaichk_normal answers from the tables, exactly as the search.
        ASSERT_EQ(tenpaichk_normal(s), search) << round;
        // Every kind the quick table rules out makes no arrangement.
        if (tiles + 3 * melds == 13) {
            const uint64_t waits = agari_quick_waits(q);
            // Exactly the kinds whose tile added leaves a hand the complete
            // test may not refuse.
            for (int k = 1; k <= HAI_KIND_MAX; ++k) {
                agari_quick_t more = q;
                ++more.cnt[k];
                ++more.tiles;
                ASSERT_EQ((waits >> k & 1) != 0, agari_quick_possible(more)) << round << " kind " << k;
            }
            const int slot = hai_first_empty(s);
            for (int k = 1; k <= HAI_KIND_MAX; ++k) {
                if (waits >> k & 1)
                    continue;
                s->hai[slot] = static_cast<hai_code>(k);
                ASSERT_EQ(agari_list(s), 0) << round << " kind " << k;
            }
            s->hai[slot] = 0;
        }
    }
    EXPECT_GT(complete, 20);
    EXPECT_GT(near, 100);
}

// The waits kept by the kind taken out answer for every slot as the waits
// of that slot emptied, with copies of a kind in several slots, an empty
// slot and a byte that is no tile.
TEST_F(TableTest, QuickWaitsByKindAnswerAsEachSlotEmptied)
{
    std::mt19937 gen(23);
    int none = 0;
    for (int round = 0; round < 2000; ++round) {
        seat_rec* s = &ru3_sys_cur->seat[0];
        std::memset(s->hai, 0, sizeof s->hai);
        s->naki_cnt = 0;
        // Every third hand spreads over all the groups.
        const int span = round % 3 == 0 ? HAI_KIND_MAX : 7;
        const int lo = span == 7 ? 1 + static_cast<int>(gen() % 28) : 1;
        for (int i = 0; i < 14; ++i)
            s->hai[i] = hai_make(lo + static_cast<int>(gen() % static_cast<uint32_t>(span)), static_cast<int>(gen() % 4));
        if (round % 5 == 1)
            s->hai[gen() % 14] = 0;
        if (round % 7 == 2) {
            // A byte of kind 0 that is no tile after an empty slot: the two
            // must not share an answer (without the byte the hand waits).
            s->hai[13] = 0;
            s->hai[14] = 0x40;
        }
        if (round % 11 == 3)
            s->hai[gen() % 14] = 0x3F;  // kind 63: no tile
        if (round % 23 == 7) {
            // A fifth copy in a hand otherwise one tile from complete:
            // no slot emptied leaves a wait.
            const int first = 1 + 9 * static_cast<int>(gen() % 3);
            const int shape[14] = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8};
            for (int i = 0; i < 14; ++i)
                s->hai[i] = hai_make(first + shape[i], i % 4);
            std::swap(s->hai[gen() % 14], s->hai[gen() % 14]);
        }
        if (round % 6 == 3) {
            // A tile moved to a spare slot leaves a hole among the others.
            const int from = static_cast<int>(gen() % 14);
            s->hai[14 + round % 2] = s->hai[from];
            s->hai[from] = 0;
        }
        if (round % 13 == 4) {
            // Thirteen orphans near complete: the orphan count moves with
            // the kind taken out (a pair of one, a missing other).
            for (int i = 0; i < 13; ++i)
                s->hai[i] = hai_make(yaochu_list[i], 0);
            s->hai[gen() % 13] = hai_make(yaochu_list[gen() % 13], 1);
            s->hai[13] = hai_make(gen() % 2 ? yaochu_list[gen() % 13] : 5, 2);
        }
        if (round % 17 == 5) {
            // Seven pairs near complete: the pair count moves with it.
            for (int i = 0; i < 14; ++i)
                s->hai[i] = hai_make(lo + (i / 2 + round) % 7, i % 2);
            s->hai[gen() % 14] = hai_make(1 + static_cast<int>(gen() % 34), 3);
        }
        agari_quick_waits_by_kind quick;
        for (int slot = 0; slot < 16; ++slot) {
            const hai_code before = s->hai[slot];
            ASSERT_EQ(quick.get(s, slot), agari_quick_waits_without(s, slot)) << round << " slot " << slot;
            ASSERT_EQ(s->hai[slot], before);
        }
        // "No slot waits" holds only where every slot up to the last
        // answers 0 (an empty slot or a byte that is no tile among them
        // answers more).
        agari_quick_waits_by_kind probe;
        if (probe.none(s, 13)) {
            ++none;
            for (int slot = 0; slot <= 13; ++slot)
                ASSERT_EQ(agari_quick_waits_without(s, slot), 0u) << round << " slot " << slot;
        }
    }
    EXPECT_GT(none, 150);
}

// The waits of a hand with one slot emptied are kept for the hands asked
// about last: every answer is the one the tiles counted afresh give, while
// more hands than are kept come back in a shuffled order, with the slot's
// own byte, the two spare slots and the meld count each changing the
// answer's inputs.
TEST_F(TableTest, QuickWaitsWithoutASlotAnswerAsTheTilesCountedAfresh)
{
    std::mt19937 gen(31);
    struct hand {
        uint8_t hai[16];
        int32_t melds;
    };
    std::vector<hand> hands;
    for (int h = 0; h < 12; ++h) {
        hand x{};
        const int lo = 1 + static_cast<int>(gen() % 28);
        for (int i = 0; i < 14; ++i)
            x.hai[i] = hai_make(lo + static_cast<int>(gen() % 7), static_cast<int>(gen() % 4));
        x.melds = 0;
        hands.push_back(x);
        // The same tiles but a meld count, or a byte in a spare slot.
        hand y = x;
        y.melds = 1;
        hands.push_back(y);
        hand z = x;
        z.hai[14 + h % 2] = x.hai[0];
        hands.push_back(z);
    }
    seat_rec* s = &ru3_sys_cur->seat[0];
    int differ = 0;
    for (int ask = 0; ask < 6000; ++ask) {
        const hand& x = hands[gen() % hands.size()];
        std::memcpy(s->hai, x.hai, sizeof s->hai);
        s->naki_cnt = x.melds;
        const int slot = static_cast<int>(gen() % 16);
        seat_rec fresh = *s;
        fresh.hai[slot] = 0;
        agari_quick_t q;
        agari_quick_load(&fresh, q);
        const uint64_t want = agari_quick_waits(q);
        ASSERT_EQ(agari_quick_waits_without(s, slot), want) << ask << " slot " << slot;
        ASSERT_EQ(std::memcmp(s->hai, x.hai, sizeof s->hai), 0);
        // Another slot of the same tiles asks about other tiles.
        const int other = (slot + 1 + static_cast<int>(gen() % 13)) % 14;
        fresh = *s;
        fresh.hai[other] = 0;
        agari_quick_load(&fresh, q);
        differ += agari_quick_waits(q) != want;
        ASSERT_EQ(agari_quick_waits_without(s, other), agari_quick_waits(q)) << ask << " slot " << other;
    }
    EXPECT_GT(differ, 500);
}

// agari_list_in leaves everything as agari_list of the slot's tile replaced
// does, for every kind: the count, the seat (its arrangement and tiles), and
// each record of the list and its copy, also where a kind the waits rule out
// skips the decomposition (which must then have written no record).
TEST_F(TableTest, ListWithATileInASlotLeavesWhatTheFullListLeaves)
{
    std::mt19937 gen(47);
    seat_rec* s = &ru3_sys_cur->seat[0];
    auto snapshot = [&] {
        std::vector<uint8_t> v(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<const uint8_t*>(s + 1));
        auto add = [&](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            v.insert(v.end(), b, b + n);
        };
        add(agari_list_rec, sizeof agari_list_rec);
        add(agari_copy, sizeof agari_copy);
        add(&agari_list_cnt, sizeof agari_list_cnt);
        return v;
    };
    auto mark = [&](uint8_t m) {
        std::memset(agari_list_rec, m, sizeof agari_list_rec);
        std::memset(agari_copy, m, sizeof agari_copy);
        std::memset(&s->agari_sel, m, sizeof s->agari_sel);
        agari_list_cnt = m;
    };
    int wins = 0, skipped = 0;
    for (int round = 0; round < 300; ++round) {
        std::memset(s->hai, 0, sizeof s->hai);
        std::memset(s->naki, 0, sizeof s->naki);
        s->naki_cnt = 0;
        int tiles = 13;
        if (round % 3 == 1) {
            const int kind = 28 + static_cast<int>(gen() % 7);
            s->naki[0] = {NAKI_PON, 1, 3, hai_make(kind, 3), {hai_make(kind, 3), hai_make(kind, 2), hai_make(kind, 1), 0}};
            s->naki_cnt = 1;
            tiles = 10;
        }
        const int lo = 1 + static_cast<int>(gen() % 22);
        for (int i = 0; i < tiles; ++i)
            s->hai[i] = hai_make(lo + static_cast<int>(gen() % 6), static_cast<int>(gen() % 3));
        // The empty drawn-tile slot, or a held tile replaced.
        const int slot = round % 4 == 3 ? static_cast<int>(gen() % tiles) : tiles;
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            const hai_code tile = hai_make(k, 3);
            const uint8_t m = static_cast<uint8_t>(0x11 * (1 + k % 13));
            mark(m);
            const hai_code held = s->hai[slot];
            s->hai[slot] = tile;
            const int want_n = agari_list(s);
            s->hai[slot] = held;
            const std::vector<uint8_t> want = snapshot();
            mark(m);
            ASSERT_EQ(agari_list_in(s, slot, tile), want_n) << round << " kind " << k;
            ASSERT_TRUE(snapshot() == want) << round << " kind " << k;
            wins += want_n > 0;
            s->hai[slot] = 0;
            skipped += !(agari_quick_waits_without(s, slot) >> k & 1);
            s->hai[slot] = held;
        }
    }
    EXPECT_GT(wins, 25);
    EXPECT_GT(skipped, 5000);
}

// Near-complete hands (a complete hand with none, one or two tiles
// exchanged, with and without melds): the waits kept by the kind taken out
// answer as each slot's waits counted afresh, and the quick exchange answer
// of the tenpai test agrees with trying every held tile against every
// allowed kind through the full standard-shape test.
TEST_F(TableTest, QuickWaitsAndExchangesOfNearCompleteHandsAgreeWithThePlainTests)
{
    std::mt19937 gen(59);
    seat_rec* s = &ru3_sys_cur->seat[0];
    int tenpai = 0, not_tenpai = 0, waiting_slots = 0, no_waits = 0;
    for (int round = 0; round < 1500; ++round) {
        std::memset(s->hai, 0, sizeof s->hai);
        std::memset(s->naki, 0, sizeof s->naki);
        const int melds = round % 5 == 4 ? 1 + static_cast<int>(gen() % 2) : 0;
        s->naki_cnt = melds;
        uint8_t cnt[HAI_TABLE] = {};
        std::vector<int> kinds;
        auto take = [&](int k, int n) {
            for (int i = 0; i < n; ++i)
                kinds.push_back(k);
            cnt[k] = static_cast<uint8_t>(cnt[k] + n);
        };
        for (int m = 0; m < melds; ++m) {
            const int k = HAI_TON + m;
            s->naki[m] = {NAKI_PON, 1, 3, hai_make(k, 3), {hai_make(k, 3), hai_make(k, 2), hai_make(k, 1), 0}};
            cnt[k] = 4;  // no concealed copy
        }
        // Mostly one or two suits, so that sets, pairs and waits are common.
        const int suit_a = static_cast<int>(gen() % 4), suit_b = static_cast<int>(gen() % 4);
        auto pick_suit = [&] { return gen() % 3 ? suit_a : suit_b; };
        while (static_cast<int>(kinds.size()) < 3 * (4 - melds)) {
            const int g = pick_suit();
            if (g < 3 && gen() % 3) {
                const int k = 1 + 9 * g + static_cast<int>(gen() % 7);
                if (cnt[k] < 4 && cnt[k + 1] < 4 && cnt[k + 2] < 4) {
                    take(k, 1);
                    take(k + 1, 1);
                    take(k + 2, 1);
                }
            } else {
                const int k = g < 3 ? 1 + 9 * g + static_cast<int>(gen() % 9) : HAI_TON + static_cast<int>(gen() % 7);
                if (cnt[k] <= 1)
                    take(k, 3);
            }
        }
        for (;;) {
            const int g = pick_suit();
            const int k = g < 3 ? 1 + 9 * g + static_cast<int>(gen() % 9) : HAI_TON + static_cast<int>(gen() % 7);
            if (cnt[k] <= 2) {
                take(k, 2);
                break;
            }
        }
        std::shuffle(kinds.begin(), kinds.end(), gen);
        // None, one or two tiles exchanged for any kind (a fifth copy now and
        // then).
        for (int x = round % 3; x > 0; --x)
            kinds[gen() % kinds.size()] = 1 + static_cast<int>(gen() % HAI_KIND_MAX);
        for (size_t i = 0; i < kinds.size(); ++i)
            s->hai[i] = hai_make(kinds[i], static_cast<int>(i % 4));

        agari_quick_waits_by_kind quick;
        agari_quick_waits_by_kind probe;
        const bool none = probe.none(s, static_cast<int>(kinds.size()) - 1);
        no_waits += none;
        for (int slot = 0; slot < 16; ++slot) {
            seat_rec fresh = *s;
            fresh.hai[slot] = 0;
            agari_quick_t q;
            agari_quick_load(&fresh, q);
            const uint64_t want = agari_quick_waits(q);
            waiting_slots += s->hai[slot] && want != 0;
            ASSERT_EQ(quick.get(s, slot), want) << round << " slot " << slot;
            if (none && slot < static_cast<int>(kinds.size())) {
                ASSERT_EQ(want, 0u) << round << " slot " << slot;
            }
        }

        agari_quick_t q;
        agari_quick_load(s, q);
        const uint64_t allowed = round % 2 ? ~uint64_t{0} : gen() | uint64_t{gen()} << 32;
        const int answer = agari_quick_normal_tenpai(q, allowed);
        if (answer < 0)
            continue;
        bool want = false;
        for (int slot = 0; slot < 14 && !want; ++slot) {
            const hai_code held = s->hai[slot];
            if (!held)
                continue;
            for (int k = 1; k <= HAI_KIND_MAX && !want; ++k) {
                if (!(allowed >> k & 1) || q.cnt[k] - (hai_kind_of(held) == k) >= 4)
                    continue;
                s->hai[slot] = hai_make(k, 3);
                want = agarichk_normal(s);
            }
            s->hai[slot] = held;
        }
        ASSERT_EQ(answer, want ? 1 : 0) << round;
        tenpai += want;
        not_tenpai += !want;
    }
    EXPECT_GT(tenpai, 300);
    EXPECT_GT(not_tenpai, 300);
    EXPECT_GT(waiting_slots, 3000);
    EXPECT_GT(no_waits, 100);
}
