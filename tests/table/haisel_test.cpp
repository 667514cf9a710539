// The hand cursor of the player's discard choice: which slots may go, where
// the cursor starts, how left and right move it, and what decide answers.
#include "table/haisel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "platform/input_words.h"

namespace {

class HaiselTest : public ::testing::Test {
protected:
    std::unique_ptr<seat_rec> seat = std::make_unique<seat_rec>();
    mjgamechr actor = {};

    void SetUp() override
    {
        std::memset(seat.get(), 0, sizeof *seat);
        actor.seat = seat.get();
        actor.sute_sel = -1;
        g_KeyInputMode = 1;  // the keys: the mouse's own cursor is haisel_mouse_test's
    }
    void TearDown() override
    {
        g_BtnTrigger = 0;
        g_BtnRepeat = 0;
        g_KeyInputMode = 0;
    }
    // Tiles from slot 0; 0 leaves a slot empty.
    void hand(std::initializer_list<int> tiles)
    {
        std::memset(seat->hai, 0, sizeof seat->hai);
        int i = 0;
        for (int t : tiles)
            seat->hai[i++] = static_cast<uint8_t>(t);
    }
    void bar(std::initializer_list<int> tiles)
    {
        seat->ban_cnt = 0;
        for (int t : tiles)
            seat->ban_hai[seat->ban_cnt++] = static_cast<uint8_t>(t);
    }
    int frame(uint32_t repeat, uint32_t trigger)
    {
        g_BtnRepeat = repeat;
        g_BtnTrigger = trigger;
        return haisel_ctrl(&actor);
    }
};

constexpr std::initializer_list<int> FULL = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

TEST_F(HaiselTest, SlotsThatMayGo)
{
    const struct {
        const char* what;
        int riti;
        int naki_cnt;
        std::initializer_list<int> barred;
        int slot;
        bool ok;
    } cases[] = {
        {"a plain tile", 0, 0, {}, 4, true},
        {"the drawn tile", 0, 0, {}, 13, true},
        {"a barred tile", 0, 0, {5}, 4, false},
        {"another tile while one is barred", 0, 0, {5}, 5, true},
        {"riichi: a hand tile", 1, 0, {}, 4, false},
        {"riichi: the drawn tile", 1, 0, {}, 13, true},
        {"riichi: the drawn tile barred", 1, 0, {14}, 13, false},
        {"past the hand with one meld", 0, 1, {}, 11, false},
        {"the drawn tile with one meld", 0, 1, {}, 10, true},
        {"below the hand", 0, 0, {}, -1, false},
        {"past the slots", 0, 0, {}, 14, false},
    };
    for (const auto& c : cases) {
        hand(FULL);
        seat->riti = static_cast<uint8_t>(c.riti);
        seat->naki_cnt = c.naki_cnt;
        bar(c.barred);
        EXPECT_EQ(haisel_ok(&actor, c.slot), c.ok) << c.what;
    }
    seat->riti = 0;
    seat->naki_cnt = 0;
    bar({});
    hand({1, 2, 0, 4});
    EXPECT_FALSE(haisel_ok(&actor, 2)) << "an empty slot";
    EXPECT_FALSE(haisel_ok(nullptr, 0));
}

TEST_F(HaiselTest, FirstSlotAndMovesStepOverSlotsThatMayNotGo)
{
    hand(FULL);
    EXPECT_EQ(haisel_first(&actor), 13);
    bar({14, 13});
    EXPECT_EQ(haisel_first(&actor), 11) << "the drawn tile and the one below are barred";
    // slots 0, 2 and 12 barred too
    bar({14, 13, 1, 3});
    const struct {
        int cur, dir, want;
    } moves[] = {
        {11, 1, 1},  // right from 11 wraps past 12, 13 and 0 to 1
        {1, -1, 11},     // left from 1 wraps past 0, 13 and 12
        {1, 1, 3},       // over the barred slot 2
        {3, -1, 1},
        {-1, 1, 1},      // no cursor: right starts from the left end
        {-1, -1, 11},    // left from the right end
    };
    for (const auto& m : moves)
        EXPECT_EQ(haisel_move(&actor, m.cur, m.dir), m.want) << m.cur << " " << m.dir;

    seat->riti = 1;
    bar({});
    EXPECT_EQ(haisel_move(&actor, 13, -1), 13) << "riichi: the drawn tile is the only choice";
    EXPECT_EQ(haisel_move(&actor, 13, 1), 13);
    bar({14});
    EXPECT_EQ(haisel_first(&actor), -1) << "riichi with the drawn tile barred";
}

TEST_F(HaiselTest, KeysMoveTheCursorAndDecideChooses)
{
    hand(FULL);
    ASSERT_TRUE(haisel_open(&actor));
    EXPECT_EQ(actor.sute_sel, 13);
    EXPECT_EQ(frame(0, 0), -1);
    EXPECT_EQ(frame(HAISEL_BTN_LEFT, 0), -1);
    EXPECT_EQ(frame(HAISEL_BTN_LEFT, 0), -1);
    EXPECT_EQ(actor.sute_sel, 11);
    EXPECT_EQ(frame(HAISEL_BTN_RIGHT, 0), -1);
    EXPECT_EQ(frame(0, BTN_DECIDE), 12);
    EXPECT_EQ(frame(HAISEL_BTN_RIGHT, 0), -1);
    EXPECT_EQ(frame(HAISEL_BTN_RIGHT, 0), -1);
    EXPECT_EQ(actor.sute_sel, 0) << "right from the drawn tile wraps to slot 0";

    // a tile barred under the cursor is never chosen: decide moves the cursor back
    bar({1});
    EXPECT_EQ(frame(0, BTN_DECIDE), -1);
    EXPECT_EQ(actor.sute_sel, 13);
    EXPECT_EQ(frame(0, BTN_DECIDE), 13);
}

TEST_F(HaiselTest, NoSlotMayGo)
{
    hand(FULL);
    seat->riti = 1;
    bar({14});
    EXPECT_FALSE(haisel_open(&actor));
    EXPECT_EQ(actor.sute_sel, -1);
    EXPECT_EQ(frame(0, BTN_DECIDE), -1);
}

}  // namespace
