// The ship page as drawn, on the rig's pictures: a card per ship, the price
// block of each ship not yet owned (red figures while the embers fall short),
// the slot picture and the six slot tab names with the current one lit, and
// the cursors over what the pointer rests on.
#include "camp/camp_fune.h"
#include "camp/camp_shell.h"
#include "flow/gameflag_rec.h"
#include "menus/shell_rig.h"

#include <cstring>

namespace {

class FuneDraw : public ShellRig {};

constexpr const char* KAZ = "CID_FUNE_ITA_KAZ";

}  // namespace

TEST_F(FuneDraw, CardsPricesAndSlotNames)
{
    std::memset(save_rec->ship_owned, 0, sizeof save_rec->ship_owned);
    save_rec->ship_owned[0] = 2;
    save_rec->ember = 999;
    enter(MENU_WAZ);
    ASSERT_NE(camp_work, nullptr);
    camp_page_set(CAMP_FUNE);
    ASSERT_EQ(camp_work->page, CAMP_FUNE);

    for (int k = 0; k < CAMP_SHIPS; ++k) {
        SCOPED_TRACE(k);
        const int y = 134 + 128 * k;
        char card[32];
        std::snprintf(card, sizeof card, "CID_FUNE_C_%d", k);
        spr_entry* c = sprite_at(card, 72, y);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->w, 160);
        EXPECT_EQ(c->h, 91);
        // The owned ship has no price; the others show label, 1000, the
        // currency mark and the buy button.
        spr_entry* label = sprite_at(KAZ, 112, y + 35);
        if (k == 0) {
            EXPECT_EQ(label, nullptr);
            EXPECT_EQ(sprite_at(KAZ, 188, y + 37), nullptr);
            continue;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->v, 32);
        const int digit_u[4] = {16, 0, 0, 0};  // 1 0 0 0 from x 132
        for (int d = 0; d < 4; ++d) {
            spr_entry* s = sprite_at(KAZ, 132 + 14 * d, y + 37);
            ASSERT_NE(s, nullptr) << d;
            EXPECT_EQ(s->u, digit_u[d]);
            EXPECT_EQ(s->v, 64);
            EXPECT_EQ(s->colour.g, 0);  // 999 embers: short
        }
        EXPECT_EQ(sprite_at(KAZ, 118, y + 37), nullptr);  // no fifth digit
        spr_entry* mark = sprite_at(KAZ, 188, y + 37);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->u, 168);
        EXPECT_EQ(mark->colour.r, 255);
        EXPECT_EQ(mark->colour.g, 0);
        spr_entry* buy = sprite_at(KAZ, 112, y + 57);
        ASSERT_NE(buy, nullptr);
        EXPECT_EQ(buy->v, 96);
    }

    // Slot 0 is current: its picture and its name lit, the others plain.
    auto slots_show = [&](int cur) {
        char pic[32];
        std::snprintf(pic, sizeof pic, "CID_FUNE_WEP_%d", cur + 1);
        EXPECT_NE(sprite_at(pic, 0, 0), nullptr) << pic;
        for (int k = 0; k < CAMP_SHIP_SLOTS; ++k) {
            spr_entry* n = sprite_at("CID_FUNE_WEP_NAME", 250 + 120 * k, 101);
            ASSERT_NE(n, nullptr) << k;
            EXPECT_EQ(n->u, k == cur ? 128 : 0) << k;
            EXPECT_EQ(n->v, 32 * k);
            EXPECT_EQ(n->w, 126);
        }
    };
    slots_show(0);
    click(256 + 120 * 3 + 60, 104 + 14);
    EXPECT_EQ(camp_fune_slot(), 3);
    slots_show(3);
    // The hovered tab and the hovered card carry the camp's cursors (the
    // tabs built anew by the click find the pointer on the next frame).
    step();
    EXPECT_NE(sprite_at("CID_ABI_MENU_HIT", 256 + 120 * 3, 104), nullptr);
    hover(72 + 80, 134 + 45);
    EXPECT_NE(sprite_at("CID_ABI_MENU_HIT", 72, 134), nullptr);
    EXPECT_EQ(sprite_at("CID_ABI_MENU_HIT", 256 + 120 * 3, 104), nullptr);
    EXPECT_TRUE(sprites_of("CID_FUNE_WEP_1").empty());

    // With the price in hand the figures turn white.
    save_rec->ember = 1000;
    camp_fune_ship_set(0);
    spr_entry* one = sprite_at(KAZ, 132, 134 + 128 + 37);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->colour.g, 255);
}
