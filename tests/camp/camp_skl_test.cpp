// The skill slots page: equipping and removing learned skills, the list and
// its scroll bar, and the level-raising path reached by direct calls.
#include "camp/camp_skl.h"
#include "camp/camp_sheet.h"
#include "camp_fixture.h"
#include "flow/chr_prog.h"
#include "flow/gameflag_rec.h"
#include "flow/hensei.h"

#include <vector>

namespace {

// Character 3 learns skills 1..n at level 1 with cap 5.
chr_rec* learn(int n, int chr = 3)
{
    chr_rec* r = chr_rec_get(chr);
    r->waza_cnt = n;
    for (int j = 0; j < n; ++j) {
        r->waza_id[j] = j + 1;
        r->waza_level[j] = 1;
    }
    r->equip_cnt = 0;
    for (int32_t& e : r->equip_waza)
        e = 0;
    r->cap_lv = 5;
    return r;
}

std::vector<int> equipped(const chr_rec* r)
{
    return std::vector<int>(r->equip_waza, r->equip_waza + r->equip_cnt);
}

}  // namespace

class CampSklTest : public CampTest {
protected:
    void open_page(int chr = 3)
    {
        open_camp();
        camp_work->selected = chr;
        camp_page_set(CAMP_SKL);
    }
    void click_row(int row) { click(camp_work->row_group, CAMP_SKL_ROW_ID + row); }
    // The icon bar's items sit partly under the tab bar: decide on their
    // lower edge.
    void click_cmd(int id)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(centre(camp_sheet.cmds, id, x, y));
        point(x, y + 24);
        frame(BTN_DECIDE);
    }
};

TEST_F(CampSklTest, EquipsUpToTheLimitAndKeepsTheOrderOnRemoval)
{
    own({3});
    chr_rec* r = learn(8);
    open_page();
    ASSERT_EQ(camp_skl_count(), 8);
    EXPECT_EQ(save_rec->waza_seen[1], 1);
    EXPECT_EQ(save_rec->waza_seen[8], 1);

    for (int row = 0; row < 5; ++row)
        click_row(row);
    EXPECT_EQ(equipped(r), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(camp_se_last, 0);

    // Full at five: the sixth sounds 2 and changes nothing.
    camp_se_reset();
    click_row(5);
    EXPECT_EQ(camp_se_last, 2);
    EXPECT_EQ(r->equip_cnt, 5);

    // A sixth slot after save byte 712.
    save_rec->prog_flag[PROG_EQUIP1] = 1;
    click_row(5);
    EXPECT_EQ(equipped(r), (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // Removing the second leaves the others in their order.
    click_row(1);
    EXPECT_EQ(equipped(r), (std::vector<int>{1, 3, 4, 5, 6}));

    // Command 19 empties the list.
    click_cmd(19);
    EXPECT_EQ(r->equip_cnt, 0);

    frame(BTN_CANCEL);
    EXPECT_EQ(camp_state, CAMP_ST_LEAVE);
}

TEST_F(CampSklTest, ListSizesAndScrollBar)
{
    own({3, 38});
    const struct {
        int learned, rows, shown, total;  // total: scroll positions, -1 no bar
    } cases[] = {
        {0, 0, 0, -1},
        {22, 22, 22, -1},
        {23, 23, 23, 1},
        {45, 40, 23, 18},  // only the first forty are listed
    };
    open_camp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.learned);
        learn(c.learned);
        camp_work->selected = 3;
        camp_page_set(CAMP_SKL);
        EXPECT_EQ(camp_skl_count(), c.rows);
        EXPECT_EQ(camp_skl_shown(), c.shown);
        EXPECT_EQ(menu_list.total, c.total);
        if (c.rows == 0) {
            EXPECT_EQ(camp_work->row_group, nullptr);
            // Command 19 still empties the equipped list.
            chr_rec_get(3)->equip_waza[0] = 7;
            chr_rec_get(3)->equip_cnt = 1;
            click_cmd(19);
            EXPECT_EQ(chr_rec_get(3)->equip_cnt, 0);
        }
        camp_page_set(CAMP_PART);
    }
}

TEST_F(CampSklTest, ScrolledListStartsAtTheRememberedRowAndAnotherCharacterDropsPending)
{
    own({3, 38});
    learn(30);
    learn(4, 38);
    open_camp();
    camp_work->selected = 3;
    camp_work->scroll_pos[3] = 5;
    camp_page_set(CAMP_SKL);
    EXPECT_EQ(camp_skl_first(), 5);
    EXPECT_EQ(camp_skl_shown(), 23);
    ASSERT_NE(camp_work->row_group, nullptr);

    camp_work->rows.pend[6] = 2;
    camp_skl_list_set(3, 1);  // a scroll keeps pending values
    EXPECT_EQ(camp_work->rows.pend[6], 2);
    click(camp_work->list_group, 38);
    EXPECT_EQ(camp_work->selected, 38);
    EXPECT_EQ(camp_skl_count(), 4);
    EXPECT_EQ(camp_work->rows.pend[0], 0);
}

TEST_F(CampSklTest, RaisingLevelsChargesOnlyTheShownRows)
{
    own({3});
    chr_rec* r = learn(30);
    open_camp();
    camp_work->selected = 3;
    camp_work->scroll_pos[3] = 7;  // rows 7..29 shown
    camp_page_set(CAMP_SKL);
    ASSERT_EQ(camp_skl_first(), 7);

    // Nothing pending: refused.
    r->pt = 100000;
    EXPECT_FALSE(camp_skl_cost_chk());
    EXPECT_EQ(camp_se_last, 2);

    camp_work->rows.pend[0] = 2;   // scrolled out of view: stays pending
    camp_work->rows.pend[16] = 1;
    chr_rec copy = *r;
    copy.waza_level[16] = 2;  // skill 17: cost class 6
    const int need = waza_cost_total(&copy) - waza_cost_total(r);
    ASSERT_GT(need, 0);

    // One ember short: refused.
    r->pt = need - 1;
    EXPECT_FALSE(camp_skl_cost_chk());
    EXPECT_EQ(camp_se_last, 2);
    EXPECT_EQ(camp_skl_step(), 0);

    r->pt = need;
    ASSERT_TRUE(camp_skl_cost_chk());
    EXPECT_EQ(camp_work->cost[0], need);
    EXPECT_EQ(camp_work->cost[1], need);
    EXPECT_EQ(camp_work->cost[2], 0);
    frame();  // opens the dialog
    ASSERT_EQ(camp_skl_step(), 2);
    ASSERT_NE(yesno_box, nullptr);
    yesno_box->hovered = 1;
    frame(BTN_DECIDE);  // yes
    frame();            // the refresh
    EXPECT_EQ(camp_skl_step(), 0);
    EXPECT_EQ(r->pt, 0);
    EXPECT_EQ(r->waza_level[16], 2);
    EXPECT_EQ(r->waza_level[0], 1);
    EXPECT_EQ(camp_work->rows.pend[0], 2);
    EXPECT_EQ(camp_work->rows.pend[16], 0);

    // Clearing drops every pending value.
    camp_skl_pending_clear();
    EXPECT_EQ(camp_work->rows.pend[0], 0);
}
