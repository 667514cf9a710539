// The ship page's weapons on a candidate table of the test's own: a closed
// slot offers no buy button, too few embers are refused, yes buys, no
// changes nothing, and rows past the bought flags are never offered.
#include <cstring>

#include "camp/camp_fune.h"
#include "camp/camp_fune_wep.h"
#include "camp/camp_links.h"
#include "camp_fixture.h"
#include "flow/gameflag_rec.h"
#include "ship_weapon_rows.h"

namespace {

class CampFuneWepTest : public CampTest {
protected:
    void SetUp() override
    {
        CampTest::SetUp();
        ship_weapon_rows_load();
        if (HasFatalFailure())
            return;
        std::memset(tbl, -1, sizeof tbl);
        tbl[0][0] = SHIP_GUN;
        tbl[0][1] = 64;  // past the bought flags: skipped
        tbl[0][2] = SHIP_CANNON;
        tbl[1][0] = SHIP_CANNON;  // ship 0, slot 1
        fune_wep_tbl_set(&tbl);
        save_rec->ship_owned[0] = 2;
    }
    void TearDown() override
    {
        fune_wep_tbl_set(nullptr);
        CampTest::TearDown();
    }
    void open_page(uint32_t ember, bool slot_open)
    {
        open_camp();
        save_rec->ember = ember;
        save_rec->ship_slot[0] = slot_open ? 1 : 0;
        camp_page_set(CAMP_FUNE);
    }
    fune_wep_tbl tbl;
};

}  // namespace

// The game's own table offers nothing: every ship and slot is empty, and
// the page opens on an open slot with no panel and no buy button.
TEST_F(CampFuneWepTest, TheGamesOwnTableIsEmpty)
{
    fune_wep_tbl_set(nullptr);
    int rows[FUNE_WEP_CANDS];
    for (int ship = 0; ship < 4; ++ship)
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_EQ(fune_wep_cands(ship, slot, rows), 0) << ship << ", " << slot;
    open_page(5000, true);
    EXPECT_EQ(fune_wep_count(), 0);
    EXPECT_EQ(fune_wep_buttons(), nullptr);
}

TEST_F(CampFuneWepTest, CandidatesAndAClosedSlot)
{
    open_page(5000, false);
    ASSERT_EQ(fune_wep_count(), 2);
    EXPECT_EQ(fune_wep_row(0), SHIP_GUN);
    EXPECT_EQ(fune_wep_row(1), SHIP_CANNON);
    EXPECT_EQ(fune_wep_buttons(), nullptr);  // closed: no buy button
    int rows[FUNE_WEP_CANDS];
    EXPECT_EQ(fune_wep_cands(0, 1, rows), 1);
    EXPECT_EQ(fune_wep_cands(4, 0, rows), 0);
    EXPECT_EQ(fune_wep_cands(0, 6, rows), 0);
    EXPECT_FALSE(camp_fune_wep_buy_chk(64));
    EXPECT_FALSE(camp_fune_wep_buy_chk(-1));
    EXPECT_EQ(fune_wep_price(-1), 1);
}

TEST_F(CampFuneWepTest, BuyingAWeapon)
{
    const struct {
        uint32_t ember;
        int yes;  // -1: refused, no dialog
        uint32_t left;
        int bought;
    } cases[] = {{999, -1, 999, 0}, {1000, 1, 0, 2}, {1500, 0, 1500, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ember);
        open_page(c.ember, true);
        std::memset(save_rec->ship_weapon, 0, sizeof save_rec->ship_weapon);
        camp_fune_ship_set(0);
        ASSERT_NE(fune_wep_buttons(), nullptr);
        camp_se_reset();
        click(fune_wep_buttons(), 0);
        if (c.yes < 0) {
            EXPECT_EQ(camp_se_last, 2);
            EXPECT_EQ(fune_wep_step(), 0);
            frame();
            EXPECT_EQ(yesno_box, nullptr);
        } else {
            EXPECT_EQ(fune_wep_step(), 1);
            frame();
            ASSERT_NE(yesno_box, nullptr);
            EXPECT_STREQ(yesno_box->title, "艦砲");
            EXPECT_EQ(camp_work->cost[1], 1000);
            yesno_box->hovered = c.yes;
            frame(BTN_DECIDE);
            frame();
            EXPECT_EQ(fune_wep_step(), 0);
        }
        EXPECT_EQ(save_rec->ember, c.left);
        EXPECT_EQ(save_rec->ship_weapon[SHIP_GUN], c.bought);
        EXPECT_EQ(save_rec->ship_weapon[64 - 1], 0);
        // A bought weapon has no buy button any more.
        hit_mas* b = fune_wep_buttons();
        int buttons = 0;
        for (int i = 0; b && i < b->count; ++i)
            buttons += b->items[i].in_use ? 1 : 0;
        EXPECT_EQ(buttons, c.bought ? 1 : 2);
        waz_exit();
    }
}
