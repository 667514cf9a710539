// The weapons page on a master file with thirty weapons of one type: the
// list's order and first row, putting items on and taking them off, moving
// an item between wearers, the second-slot and fifth-slot refusals, the
// filter a new character cannot wear, and the compare marks.
#include "camp/camp_buki.h"
#include "app/spr.h"
#include "camp/camp_links.h"
#include "camp_fixture.h"
#include "flow/gameflag_rec.h"
#include "flow/item.h"
#include "menus/detail_win.h"
#include "tools/lib/para2_writer.h"

namespace {

constexpr int SWORDS = 100;  // rows 100..129: type 6, one piece each
constexpr int STAFF = 130;   // type 2
constexpr int CLUB = 131;    // type 7

class CampBukiTest : public CampTest {
protected:
    void SetUp() override
    {
        CampTest::SetUp();
        para2_writer w(PARA2_CHR_ROWS, 512, PARA2_ITEM_ROWS);
        demo_skill_rows(w);
        demo_chr_rows(w);
        demo_para2_more_rows(w);
        for (int i = 0; i < 30; ++i)
            w.item(SWORDS + i).name("剣").type(6).rank(1).kind(3).stat(4, 100 + i);
        w.item(STAFF).name("杖").type(2).rank(1).kind(3).stat(4, 50);
        w.item(CLUB).name("棍").type(7).rank(1).kind(3).stat(4, 50);
        const bytes_t image = w.build();
        std::string err;
        ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
        // 7 wields types 2 and 6; 5 wields 6, 12 and 4; 4 has no second slot.
        own({4, 5, 7});
        for (int id : {4, 5, 7})
            save_rec->chr[id].comp_c = 1;
    }
    void own_items(int first, int n, int count = 1)
    {
        for (int r = first; r < first + n; ++r)
            save_rec->item_own[r] = uint8_t(count);
    }
    void open_page(int chr)
    {
        open_camp();
        camp_work->selected = camp_work->chosen = chr;
        camp_page_set(CAMP_BUKI);
    }
    int row_of(uint32_t key)
    {
        for (int k = 0; k < camp_buki_shown(); ++k)
            if ((camp_buki_row_item(k) & (ITEM_FORGED | 0xfff)) == key)
                return k;
        return -1;
    }
    int pieces(int row) { return save_rec->item_own[row] + save_rec->item_equip[row]; }
};

}  // namespace

TEST_F(CampBukiTest, ThirtyItemsFromRowTenShowRowsSixToTwentyNine)
{
    own_items(SWORDS, 30);
    open_page(7);
    EXPECT_EQ(item_list_sorted.count, 30);
    EXPECT_EQ(camp_buki_shown(), BUKI_ROWS);
    EXPECT_EQ(menu_list.total, 7);  // 30 - 23 positions

    // A remembered first row of 10 is lowered to 6 and kept.
    camp_buki_scroll_to(10);
    EXPECT_EQ(camp_buki_first(), 6);
    EXPECT_EQ(camp_buki_shown(), BUKI_ROWS);
    EXPECT_EQ(camp_buki_row_item(BUKI_ROWS - 1), item_list_sorted.ent[29].item_id);
    camp_page_set(CAMP_PART);
    camp_page_set(CAMP_BUKI);
    EXPECT_EQ(camp_buki_first(), 6);

    // With nothing that fits: an empty list and one bar position.
    save_rec->item_own[SWORDS] = 0;
    for (int r = SWORDS; r < SWORDS + 30; ++r)
        save_rec->item_own[r] = 0;
    camp_buki_chr_set(7);
    camp_buki_list_set(camp_buki_cmd());
    camp_buki_bar_set();
    EXPECT_EQ(camp_buki_shown(), 0);
    EXPECT_EQ(menu_list.total, 1);
}

TEST_F(CampBukiTest, SortKeysOrderTheList)
{
    own_items(SWORDS, 3);
    own_items(STAFF, 1);
    open_page(7);
    // Key 5: lower types first (type 2 before 6); equal types higher row first.
    camp_buki_sort_decide(5);
    ASSERT_EQ(camp_buki_shown(), 4);
    EXPECT_EQ(camp_buki_row_item(0), uint32_t(STAFF));
    EXPECT_EQ(camp_buki_row_item(1), uint32_t(SWORDS + 2));
    EXPECT_EQ(camp_buki_row_item(3), uint32_t(SWORDS));
    EXPECT_EQ(camp_buki_key(), 5);

    // The staff's filter, then a character who cannot wield it: the filter
    // falls back to every type when the list is rebuilt.
    ASSERT_EQ(camp_buki_filter_decide(2), 1);
    EXPECT_EQ(camp_buki_shown(), 1);
    camp_buki_chr_set(5);
    camp_buki_list_set(camp_buki_cmd());
    EXPECT_EQ(camp_buki_filter(), 0);
    EXPECT_EQ(camp_buki_shown(), 3);
    camp_se_reset();
    EXPECT_EQ(camp_buki_filter_decide(2), 0);
    EXPECT_EQ(camp_se_last, 2);
}

TEST_F(CampBukiTest, DecidePutsOnTakesOffAndMovesBetweenWearers)
{
    own_items(SWORDS, 1, 1);
    open_page(7);
    chr_rec* a = chr_rec_get(7);
    chr_rec* b = chr_rec_get(5);
    const int r = row_of(SWORDS);
    ASSERT_GE(r, 0);
    click(camp_buki_rows(), r);
    EXPECT_EQ(a->equip[0], uint32_t(SWORDS));
    EXPECT_EQ(camp_se_last, 0);
    EXPECT_EQ(pieces(SWORDS), 1);

    // The worn item decided again comes off; once more it goes back on.
    click(camp_buki_rows(), row_of(SWORDS));
    EXPECT_EQ(a->equip[0], 0u);
    EXPECT_EQ(pieces(SWORDS), 1);
    click(camp_buki_rows(), row_of(SWORDS));
    EXPECT_EQ(a->equip[0], uint32_t(SWORDS));

    // 5 takes it from 7 without asking; the piece count stays.
    click(camp_work->list_group, 5);
    ASSERT_EQ(camp_work->selected, 5);
    const int r5 = row_of(SWORDS);
    ASSERT_GE(r5, 0);
    // The entry is 7's: the compare marks show 7 as its wearer.
    camp_buki_row_hover(r5);
    for (int i = 0; i < camp_work->chr_count; ++i)
        if (camp_buki_cmp_chr(i) == 7) {
            EXPECT_EQ(camp_buki_cmp_mark(i), 4);
        } else if (camp_buki_cmp_chr(i) == 4) {
            EXPECT_EQ(camp_buki_cmp_mark(i), -1);  // 4 wields no type 6
        }
    click(camp_buki_rows(), r5);
    EXPECT_EQ(b->equip[0], uint32_t(SWORDS));
    EXPECT_EQ(a->equip[0], 0u);
    EXPECT_EQ(pieces(SWORDS), 1);
}

TEST_F(CampBukiTest, SlotsPastTheFourAndAMissingSecondSlotAreRefused)
{
    own_items(SWORDS, 1);
    open_page(4);
    camp_se_reset();
    EXPECT_EQ(camp_buki_cmd_decide(26), 0);  // 4 has no second slot
    EXPECT_EQ(camp_se_last, 2);
    EXPECT_EQ(camp_buki_cmd(), 25);
    camp_se_reset();
    EXPECT_EQ(camp_buki_cmd_decide(29), 0);  // no fifth equipment slot
    EXPECT_EQ(camp_se_last, 2);

    // Even reached directly, slot 4 writes nothing past the four slots.
    camp_buki_list_set(29);
    EXPECT_EQ(camp_buki_slot(), 4);
    for (int k = 0; k < camp_buki_shown(); ++k)
        EXPECT_EQ(camp_buki_row_decide(k), 0);
    EXPECT_EQ(camp_buki_row_decide(0), 0);
    const chr_rec* r = chr_rec_get(4);
    for (uint32_t e : r->equip)
        EXPECT_EQ(e, 0u);
}

TEST_F(CampBukiTest, TheDetailWindowPreviewsTheHoveredItem)
{
    own_items(SWORDS, 2);
    open_page(7);
    int x = 0, y = 0;
    ASSERT_TRUE(centre(camp_buki_rows(), 1, x, y));
    point(x, y);
    frame();
    ASSERT_NE(chr_view[0], nullptr);
    EXPECT_EQ(chr_view[0]->chr_id, 7);
    ASSERT_NE(chr_view[0]->copy, nullptr);
    EXPECT_EQ(chr_view[0]->copy->equip[0], camp_buki_row_item(1) & 0xfff);
    EXPECT_EQ(chr_rec_get(7)->equip[0], 0u) << "the record itself is untouched";
    // The item window and the compare faces both show: the faces (32 x 32,
    // one per owned character) stand below the window, not under it.
    ASSERT_NE(item_view, nullptr);
    ASSERT_NE(item_view->frame, nullptr);
    const int window_bottom = item_view->frame->y + item_view->frame->h;
    int faces = 0;
    for (const spr_entry& s : spr_pool)
        if (s.in_use && s.visible && s.w == 32 && s.h == 32 && s.x >= item_view->frame->x) {
            ++faces;
            EXPECT_GE(s.y, window_bottom) << s.x;
        }
    EXPECT_EQ(faces, 3);
    point(1200, 700);
    frame();
    ASSERT_NE(chr_view[0], nullptr);
    EXPECT_EQ(chr_view[0]->copy, nullptr);
}
