// The items page: handing items of the save's item table to characters.
#include "camp/camp_item.h"
#include "camp/camp_links.h"
#include "camp_fixture.h"
#include "app/spr.h"
#include "camp/camp_shell.h"
#include "flow/gameflag_rec.h"
#include "tools/lib/demo_chr.h"

namespace {

void own_item(int n, int holder = 0)
{
    save_rec->item_tbl[n].owned = 1;
    save_rec->item_tbl[n].chr_id = holder;
}

}  // namespace

TEST_F(CampTest, ItemToggles)
{
    own({3, 38});
    for (int n : {0, 1, 2, 3, 7})
        own_item(n);
    own_item(9, 38);
    open_camp();
    camp_work->chosen = 3;

    const struct {
        int row, ok, holder;  // holder of the row afterwards
    } steps[] = {
        {5, 0, 0},     // not owned
        {-1, 0, -1},   // outside the table
        {231, 0, -1},
        {0, 1, 3},     {1, 1, 3}, {2, 1, 3},
        {3, 0, 0},     // a fourth item
        {1, 1, 0},     // given back ...
        {3, 1, 3},     // ... then another taken
        {9, 0, 38},    // three held: even a move is refused
        {2, 1, 0},
        {9, 1, 3},     // moved from 38 without asking
    };
    for (const auto& s : steps) {
        EXPECT_EQ(camp_item_toggle(s.row), s.ok) << s.row;
        if (s.holder >= 0) {
            EXPECT_EQ(save_rec->item_tbl[s.row].chr_id, s.holder) << s.row;
        }
    }
    EXPECT_EQ(camp_item_held_count(3), 3);
    EXPECT_EQ(camp_item_held_count(38), 0);
}

TEST_F(CampTest, ItemPage)
{
    own({3, 38});
    for (int n : {4, 10, 230})
        own_item(n);
    own_item(20, 38);
    open_camp();
    camp_work->chosen = 3;
    camp_page_set(CAMP_ITEM);

    // The cells are the owned rows in table order; 38's item reads as owned.
    ASSERT_EQ(camp_item_cell_count(), 4);
    const int rows[] = {4, 10, 20, 230};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(camp_item_cell_row(i), rows[i]);
        EXPECT_EQ(camp_item_cell_state(i), 1);
    }

    // Deciding a cell hands it over and the cell reads as held at once.
    click(camp_item_cells(), 20);
    EXPECT_EQ(save_rec->item_tbl[20].chr_id, 3);
    EXPECT_EQ(camp_item_cell_state(2), 2);
    EXPECT_EQ(camp_se_last, 0);

    // A fourth item sounds 2 and changes nothing.
    click(camp_item_cells(), 4);
    click(camp_item_cells(), 10);
    camp_se_reset();
    click(camp_item_cells(), 230);
    EXPECT_EQ(save_rec->item_tbl[230].chr_id, 0);
    EXPECT_EQ(camp_se_last, 2);

    // Another character chosen in the grid: the cells follow it.
    click(camp_work->list_group, 38);
    EXPECT_EQ(camp_work->chosen, 38);
    EXPECT_EQ(camp_item_cell_state(2), 1);

    // A row whose owned field is cleared under the page is refused.
    save_rec->item_tbl[230].owned = 0;
    camp_se_reset();
    click(camp_item_cells(), 230);
    EXPECT_EQ(camp_se_last, 2);
    EXPECT_EQ(save_rec->item_tbl[230].chr_id, 0);
}

TEST_F(CampTest, ItemCancelGoesBackToTheLastSelectionSceneOrTheRoot)
{
    own({3});
    own_item(4);
    expect_cancel_returns(CAMP_ITEM);
}

TEST_F(CampTest, ItemCellsNameTheirItemAndShowTheHoldersFace)
{
    own({3, 38});
    own_item(1);
    own_item(DEMO_ITEM_HAT, 38);
    own_item(200);  // a row the master file leaves unnamed
    open_camp();
    camp_work->chosen = 3;
    camp_page_set(CAMP_ITEM);
    ASSERT_EQ(camp_item_cell_count(), 3);

    // Each cell says its master row's name; the holder's 23-dot face sits
    // at the cell's right end, and only in held cells.
    EXPECT_STREQ(camp_item_cell_name(0), "木の杖");
    EXPECT_STREQ(camp_item_cell_name(1), "革の帽子");
    EXPECT_STREQ(camp_item_cell_name(2), "");
    EXPECT_STREQ(camp_item_cell_name(3), "");
    const spr_entry* face = camp_item_cell_face(1);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->visible);
    EXPECT_EQ(face->tex, camp_work->face_tex[38]);
    EXPECT_EQ(face->x, 130 + 136 + 112);
    EXPECT_EQ(face->y, 134 + 1);
    EXPECT_EQ(face->w, 23);
    for (int i : {0, 2})
        EXPECT_TRUE(!camp_item_cell_face(i) || !camp_item_cell_face(i)->visible) << i;

    // Taken by the chosen character: the face follows the holder.
    click(camp_item_cells(), DEMO_ITEM_HAT);
    EXPECT_EQ(camp_item_cell_face(1)->tex, camp_work->face_tex[3]);
    click(camp_item_cells(), DEMO_ITEM_HAT);
    EXPECT_FALSE(camp_item_cell_face(1)->visible);
}
