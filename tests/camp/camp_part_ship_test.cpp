// The party page's ship view (slot id 4, which no slot grid offers): the
// four ships with the unowned ones dimmed, the six weapon rows and what
// each reads, the weapons of the chosen slot, and deciding them into the
// row's weapon slot, on a candidate table of the test's own.
#include <cstring>
#include <string>

#include "camp/camp_fune_wep.h"
#include "camp/camp_part.h"
#include "camp/camp_part_ship.h"
#include "camp/camp_links.h"
#include "camp/camp_shell.h"
#include "flow/gameflag_rec.h"
#include "flow/party_rec.h"
#include "menus/shell_rig.h"
#include "ship_weapon_rows.h"

namespace {

class PartShipTest : public ShellRig {
protected:
    void SetUp() override
    {
        ShellRig::SetUp();
        if (HasFatalFailure())
            return;
        ship_weapon_rows_load();
        if (HasFatalFailure())
            return;
        std::memset(tbl, -1, sizeof tbl);
        tbl[1 * 6 + 2][0] = SHIP_GUN;  // ship 1, slot 2
        tbl[1 * 6 + 2][1] = SHIP_CANNON;
        fune_wep_tbl_set(&tbl);
        std::memset(save_rec->ship_owned, 0, sizeof save_rec->ship_owned);
        std::memset(save_rec->ship_slot, 0, sizeof save_rec->ship_slot);
        std::memset(save_rec->ship_weapon, 0, sizeof save_rec->ship_weapon);
        save_rec->ship_owned[0] = save_rec->ship_owned[1] = 2;
        enter(MENU_WAZ);
        ASSERT_NE(camp_work, nullptr);
        camp_page_set(CAMP_PART);
        camp_work->edit_slot = PART_SHIP_VIEW;
        part_sel_set(0);
        part_slot_set(PART_SHIP_VIEW);
        part_info_draw();
    }
    void TearDown() override
    {
        fune_wep_tbl_set(nullptr);
        ShellRig::TearDown();
    }
    void decide_at(int x, int y) { click(x, y); }
    static std::string text_of(int slot)
    {
        const part_weapon_text t = part_weapon_row_text(slot);
        return std::string(t.name, strnlen(t.name, t.name_cap)) + "|" +
               (t.desc ? std::string(t.desc, strnlen(t.desc, t.desc_cap)) : "") + (t.grey ? "|grey" : "");
    }
    fune_wep_tbl tbl;
};

}  // namespace

TEST_F(PartShipTest, ShipsRowsAndTheirTexts)
{
    EXPECT_EQ(camp_work->chosen, 40);
    for (int k = 0; k < PART_SHIPS; ++k) {
        SCOPED_TRACE(k);
        char card[32];
        std::snprintf(card, sizeof card, "CID_FUNE_C_%d", k);
        spr_entry* c = sprite_at(card, 330 + 176 * (k % 2), 110 + 97 * (k / 2));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->colour.r, k < 2 ? 255 : 96) << "unowned ships are dimmed";
    }
    for (int k = 0; k < PART_WEAPON_SLOTS; ++k) {
        spr_entry* plate = sprite_at("CID_FUNE_WEP_NAME", 325, 306 + 50 * k + 9);
        ASSERT_NE(plate, nullptr) << k;
        EXPECT_EQ(plate->u, k == 0 ? 128 : 0) << "slot 0 is chosen first";
    }
    EXPECT_NE(sprite_at("CID_HENSEI_FUNE_INFO_BG", 694, 69), nullptr);
    EXPECT_EQ(sprite_at("CID_HENSEI_CHR_INFO_BG", 694, 69), nullptr) << "the ship stands in the panel's place";

    party_rec& p = *camp_party_cur();
    p.form_idx = 1;
    save_rec->ship_slot[1] = save_rec->ship_slot[2] = save_rec->ship_slot[3] = 1;
    p.form_abi[1][2] = SHIP_GUN;
    p.form_abi[1][3] = SHIP_CANNON;
    save_rec->ship_weapon[SHIP_GUN] = 2;
    EXPECT_EQ(text_of(0), "設定不可能です||grey");
    EXPECT_EQ(text_of(1), "設定されておりません|");
    EXPECT_EQ(text_of(2), "艦砲|船の大砲");
    EXPECT_EQ(text_of(3), "重砲|重い大砲|grey") << "a weapon not owned";
    EXPECT_EQ(text_of(6), "||grey");
}

TEST_F(PartShipTest, ChoosingAShipASlotAndAWeapon)
{
    party_rec& p = *camp_party_cur();
    p.form_idx = 0;
    // An unowned ship is refused; an owned one becomes the row's ship.
    camp_se_reset();
    decide_at(330 + 80, 110 + 97 + 40);  // ship 2
    EXPECT_EQ(camp_se_last, 2);
    EXPECT_EQ(p.form_idx, 0u);
    decide_at(330 + 176 + 80, 110 + 40);  // ship 1
    EXPECT_EQ(p.form_idx, 1u);
    EXPECT_EQ(camp_work->ship_idx, 1);
    // Slot 2 lists ship 1's two weapons over the ship's backdrop.
    decide_at(325 + 200, 306 + 2 * 50 + 20);
    EXPECT_EQ(part_ship_slot(), 2);
    EXPECT_EQ(sprite_at("CID_FUNE_WEP_NAME", 325, 306 + 2 * 50 + 9)->u, 128);
    // A closed slot or a weapon not owned writes nothing; an owned one in
    // an open slot is written into the row's byte for ship 1, slot 2.
    const struct {
        uint8_t slot_open, owned;
        int se;
        uint32_t written;
    } cases[] = {{0, 2, 2, 0}, {1, 0, 2, 0}, {1, 2, 0, uint32_t(SHIP_CANNON)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.slot_open) << " " << int(c.owned));
        p.form_abi[1][2] = 0;
        save_rec->ship_slot[2] = c.slot_open;
        save_rec->ship_weapon[SHIP_CANNON] = c.owned;
        camp_se_reset();
        decide_at(702 + 100, 101 + 46 + 20);  // the second candidate
        EXPECT_EQ(camp_se_last, c.se);
        EXPECT_EQ(p.form_abi[1][2], c.written);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
    uint32_t at_row_byte = 0;
    std::memcpy(&at_row_byte, bytes + 156 + 64 * 1 + 4 * 2, 4);
    EXPECT_EQ(at_row_byte, uint32_t(SHIP_CANNON));
    // Another member slot takes the view down.
    part_slot_set(0);
    EXPECT_EQ(sprite_at("CID_FUNE_C_0", 330, 110), nullptr);
}
