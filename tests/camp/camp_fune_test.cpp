// The ship page: buying ships for embers, choosing the current ship and a
// weapon slot.
#include "camp/camp_cost.h"
#include "camp/camp_fune.h"
#include "camp/camp_links.h"
#include "camp_fixture.h"
#include "flow/gameflag_rec.h"

#include <cstring>

TEST_F(CampTest, ShipPurchase)
{
    const struct {
        uint32_t ember;
        int yes;         // -1: no dialog expected
        uint32_t left;   // embers afterwards
        int bought;
    } cases[] = {
        {999, -1, 999, 0},   // too little: sound 2, nothing opens
        {1000, 1, 0, 1},     // exactly the price leaves 0
        {1500, 0, 1500, 0},  // answered no: nothing changes
    };
    for (const auto& c : cases) {
        open_camp();
        std::memset(save_rec->ship_owned, 0, sizeof save_rec->ship_owned);
        save_rec->ship_owned[0] = 2;
        save_rec->ember = c.ember;
        camp_page_set(CAMP_FUNE);
        EXPECT_EQ(camp_fune_ship(), 0);
        camp_se_reset();
        click(camp_fune_ships(), 2);
        if (c.yes < 0) {
            EXPECT_EQ(camp_se_last, 2) << c.ember;
            EXPECT_EQ(camp_fune_step(), 0);
            frame();
            EXPECT_EQ(yesno_box, nullptr);
        } else {
            EXPECT_EQ(camp_fune_step(), 11);
            frame();  // the dialog opens
            ASSERT_NE(yesno_box, nullptr);
            EXPECT_EQ(camp_work->cost[1], 1000);
            // The question names the ship under purchase; the current ship
            // is back once answered.
            EXPECT_STREQ(yesno_box->title, camp_ship_name_get(2));
            EXPECT_EQ(camp_work->cost[2], int(c.ember) - 1000);
            yesno_box->hovered = c.yes;
            frame(BTN_DECIDE);
            frame();
            EXPECT_EQ(camp_fune_step(), 0);
        }
        EXPECT_EQ(save_rec->ember, c.left) << c.ember;
        EXPECT_EQ(save_rec->ship_owned[2], c.bought ? 2 : 0) << c.ember;
        EXPECT_EQ(camp_fune_ship(), c.bought ? 2 : 0) << c.ember;
        waz_exit();
    }
}

TEST_F(CampTest, ShipChoiceAndSlots)
{
    open_camp();
    save_rec->ship_owned[0] = 2;
    save_rec->ship_owned[3] = 2;
    save_rec->ember = 5000;
    camp_page_set(CAMP_FUNE);
    // An owned ship is made current at once, nothing is spent.
    click(camp_fune_ships(), 3);
    EXPECT_EQ(camp_fune_ship(), 3);
    EXPECT_EQ(camp_fune_step(), 0);
    EXPECT_EQ(save_rec->ember, 5000u);
    click(camp_fune_slots(), 4);
    EXPECT_EQ(camp_fune_slot(), 4);
    EXPECT_EQ(camp_se_last, 0);

    // Ships outside 0..3 are refused, never used as indexes.
    for (int bad : {-1, 4, 1000})
        EXPECT_FALSE(camp_fune_ship_buy_chk(bad)) << bad;
    EXPECT_STREQ(camp_ship_name_get(4), "");
    EXPECT_STRNE(camp_ship_name_get(0), "");

    frame(BTN_CANCEL);
    EXPECT_EQ(camp_state, CAMP_ST_LEAVE);
}
