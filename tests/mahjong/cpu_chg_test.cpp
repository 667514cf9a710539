// The computer's exchange planning: the give-up flags, the river tile that
// completes a tenpai hand (own river only at four seats), the wants and
// gives of a hand that is not yet tenpai, and the lists' capacity.
#include "mahjong/cpu_chg.h"
#include "cpu_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

class CpuChg : public CpuTest {
protected:
    std::vector<int> flagged()
    {
        std::vector<int> out;
        for (int i = 0; i < 14; ++i)
            if (cpu_chg_flag[i])
                out.push_back(i);
        return out;
    }
};

}  // namespace

TEST_F(CpuChg, GiveUpFlags)
{
    struct Case {
        const char* hand;
        int limit;
        std::vector<int> slots;
    };
    const Case cases[] = {
        // blocks kept; the isolated 9m, 4s and honours go, in slot order
        {"1239m456p478s157z", 3, {3, 7, 10}},
        {"1239m456p478s157z", 0, {}},
        {"1239m456p478s157z", 20, {}},  // a limit of 20 or more flags nothing
        // four pairs or more: two of each pair kept
        {"1122m3344p55s123z", 13, {10, 11, 12}},
        // the thirteen-orphans shape keeps one tile of each simple kind
        {"19m19p19s12345z28m", 13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        pool = CopyPool{};
        cpu_chg_flag[0] = 7;
        cpu_chg_sel(hand(0, c.hand), c.limit);
        EXPECT_EQ(flagged(), c.slots) << c.hand << " limit " << c.limit;
    }
}

TEST_F(CpuChg, NoChoiceWithoutActorTeamOrSeat)
{
    uint8_t want[CPU_CHG_LIST_MAX], give[CPU_CHG_LIST_MAX];
    EXPECT_EQ(cpu_chg_pick(nullptr, 5, want, give), 0);
    actors[0].chg = {3, 4, 5};
    actors[0].team = nullptr;
    EXPECT_EQ(cpu_chg_pick(&actors[0], 5, want, give), 0);
    EXPECT_EQ(actors[0].chg.river, 3);
    actors[1].seat = nullptr;
    EXPECT_EQ(cpu_chg_pick(&actors[1], 5, want, give), 0);
    EXPECT_EQ(cpu_river_agari(nullptr, 0), 0);
    EXPECT_EQ(cpu_river_kae(nullptr, 5, want, give), 0);
}

// A winning hand gets no exchange unless the table's rule 2 keeps it from
// winning by itself; then the river tile that completes it after the first
// safe tenpai-keeping discard is taken.
TEST_F(CpuChg, WinningHandAndRiverWin)
{
    seat_rec* s = hand(0, "123m456p789s11z234s");
    discard(0, 4);  // own river: 4m
    uint8_t want[CPU_CHG_LIST_MAX], give[CPU_CHG_LIST_MAX];
    EXPECT_EQ(cpu_chg_pick(&actors[0], 5, want, give), 0);
    EXPECT_EQ(actors[0].chg.river, -1);

    ru3_sys_cur->rule_mode = RULE_NO_TUMO;
    ASSERT_EQ(cpu_chg_pick(&actors[0], 5, want, give), 1);
    EXPECT_EQ(hai_kind_of(want[0]), 4);
    EXPECT_EQ(give[0], s->hai[0]);  // the 1m
    EXPECT_EQ(actors[0].chg.river, 0);
    EXPECT_EQ(actors[0].chg.pos, 0);
    EXPECT_EQ(actors[0].chg.slot, 0);
    EXPECT_EQ(actors[0].sute_sel, -1);
}

TEST_F(CpuChg, OtherRiverOnlyAtTwoActors)
{
    hand(0, "123m456p789s11z234s");
    ru3_sys_cur->rule_mode = RULE_NO_TUMO;
    discard(1, 4);  // the 4m lies in record 1's river
    uint8_t want[CPU_CHG_LIST_MAX], give[CPU_CHG_LIST_MAX];
    EXPECT_EQ(cpu_chg_pick(&actors[0], 5, want, give), 0);
    use_actors(2);
    ASSERT_EQ(cpu_chg_pick(&actors[0], 5, want, give), 1);
    EXPECT_EQ(hai_kind_of(want[0]), 4);
    EXPECT_EQ(actors[0].chg.river, 2);
}

TEST_F(CpuChg, RiverWantsAgainstLoneTiles)
{
    // 1m 3m want 2m, the lone 55s wants a third; the honours are given.
    seat_rec* s = hand(0, "13m123z111p999p55s");
    uint8_t want[CPU_CHG_LIST_MAX], give[CPU_CHG_LIST_MAX];
    EXPECT_EQ(cpu_river_kae(s, 5, want, give), 0);  // nothing wanted lies in the river
    discard(0, 2);
    discard(0, 14);
    discard(0, 30);
    const int n = cpu_river_kae(s, 5, want, give);
    ASSERT_EQ(n, 2);
    std::vector<int> kinds = {hai_kind_of(want[0]), hai_kind_of(want[1])};
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{2, 14}));
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(hai_kind_of(give[i]) >= 28 && hai_kind_of(give[i]) <= 30);
    EXPECT_EQ(cpu_river_kae(s, 1, want, give), 1);
}

// However full the hand and the river, no list passes its capacity.
TEST_F(CpuChg, ListsStayWithinCapacity)
{
    std::mt19937 gen(3);
    for (int round = 0; round < 200; ++round) {
        make_table(MJ_LAYOUT_P4);
        std::vector<hai_code> all;
        for (int c = 0; c < 136; ++c)
            all.push_back(hai_make(1 + c % 34, c / 34));
        std::shuffle(all.begin(), all.end(), gen);
        seat_rec* s = &ru3_sys_cur->seat[0];
        for (int i = 0; i < 14; ++i)
            s->hai[i] = all[i];
        ru3_sys* t = ru3_sys_cur;
        const int river = static_cast<int>(gen() % 100);
        for (int i = 0; i < river; ++i)
            t->sute_log[t->sute_cnt++] = {all[14 + i], SUTE_NORMAL, 0, 0};
        uint8_t want[CPU_CHG_LIST_MAX + 8], give[CPU_CHG_LIST_MAX + 8];
        std::memset(want, 0xEE, sizeof want);
        std::memset(give, 0xEE, sizeof give);
        const int n = cpu_river_kae(s, 1000, want, give);
        EXPECT_LE(n, CPU_CHG_LIST_MAX);
        for (int i = CPU_CHG_LIST_MAX; i < CPU_CHG_LIST_MAX + 8; ++i) {
            ASSERT_EQ(want[i], 0xEE) << round;
            ASSERT_EQ(give[i], 0xEE) << round;
        }
    }
}
