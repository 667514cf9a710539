// The discard written from the chosen slot under the confusion word: the
// choice moves by -2..+2 over the occupied slots, wrapping, and never lands
// on an emptied slot.
#include "table/hand_sute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "app/rand.h"
#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"

namespace {

struct Confusion : ::testing::Test {
    std::unique_ptr<seat_rec> seat = std::make_unique<seat_rec>();
    std::unique_ptr<mjbtlteam> team = std::make_unique<mjbtlteam>();
    mjgamechr a{};
    void SetUp() override
    {
        std::memset(seat.get(), 0, sizeof *seat);
        std::memset(team.get(), 0, sizeof *team);
        for (int i = 0; i < 14; ++i)
            seat->hai[i] = static_cast<uint8_t>(1 + i);
        team->confusion = 1;
        a.seat = seat.get();
        a.team = team.get();
    }
    // The slots the choice of `slot` lands on over many draws.
    std::set<int> landings(int slot)
    {
        std::set<int> out;
        for (int n = 0; n < 200; ++n) {
            a.sute_sel = slot;
            sute_hai_set(&a, team.get(), seat.get());
            out.insert(a.sute_sel);
            EXPECT_EQ(seat->sute_hai, seat->hai[a.sute_sel]);
        }
        return out;
    }
};

TEST_F(Confusion, SlotZeroOfAFullHandLandsTwoEitherSide)
{
    rand_reset();
    EXPECT_EQ(landings(0), (std::set<int>{12, 13, 0, 1, 2}));
}

TEST_F(Confusion, EmptiedSlotsAreSteppedOver)
{
    rand_reset();
    seat->hai[12] = seat->hai[13] = 0;  // a hand of 12 after two melds' worth
    seat->hai[5] = 0;
    EXPECT_EQ(landings(6), (std::set<int>{3, 4, 6, 7, 8}));
    for (int s : landings(0))
        EXPECT_NE(seat->hai[s], 0) << s;
}

TEST_F(Confusion, RiichiAndAPlainTeamDiscardTheChosenSlot)
{
    seat->riti = 1;
    EXPECT_EQ(landings(4), (std::set<int>{4}));
    seat->riti = 0;
    team->confusion = 0;
    EXPECT_EQ(landings(9), (std::set<int>{9}));
}

}  // namespace
