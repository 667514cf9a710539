// The formation page: the defaults a row takes when its formation for the
// shown count is unset, the offers per count, writing one dword per count,
// the two-line help of a long description, and cancel's way back.
#include <cstring>
#include <string>
#include <vector>

#include "app/spr.h"
#include "camp/camp_jin.h"
#include "camp/camp_links.h"
#include "camp_fixture.h"
#include "flow/menu_shell.h"
#include "flow/party_rec.h"
#include "menus/jin_tbl.h"

namespace {

class CampJinTest : public CampTest {
protected:
    party_rec* row() { return party_cur_get(); }
    void open_page(void (*before)(party_rec&) = nullptr)
    {
        open_camp();
        if (before)
            before(*row());
        camp_page_set(CAMP_JIN);
        ASSERT_EQ(camp_work->page, CAMP_JIN);
    }
};

}  // namespace

TEST_F(CampJinTest, UnsetFormationTakesTheDefaultsWhenItsCountIsShown)
{
    open_page([](party_rec& p) {
        p.form[1] = 0;
        p.form[2] = 5;
        p.form[3] = 0;
        p.form[4] = 20;
    });
    party_rec* r = row();
    EXPECT_EQ(camp_jin_count(), 4);
    EXPECT_EQ(camp_jin_cur(), 20);
    EXPECT_EQ(r->form[2], 5u);  // count 4 was set: nothing reset

    // Count 3 is unset: it and count 1 take their first formations, and
    // the formations chosen for counts 2 and 4 stay.
    click(camp_jin_counts(), 3);
    EXPECT_EQ(camp_jin_count(), 3);
    const uint32_t want[5] = {0, 1, 5, 9, 20};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(r->form[n], want[n]) << n;
    EXPECT_EQ(camp_jin_cur(), 9);
}

TEST_F(CampJinTest, OffersPerCountAndOneDwordWritten)
{
    open_page();
    const int* ids = nullptr;
    ASSERT_EQ(camp_jin_list(&ids), 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_NE(ids[k], 24);
    hit_mas* cells = camp_jin_cells();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->columns, 5);
    EXPECT_EQ(cells->rows, 2);

    click(camp_jin_counts(), 3);
    party_rec before = *row();
    click(camp_jin_cells(), 11);
    EXPECT_EQ(camp_se_last, 0);
    party_rec after = *row();
    EXPECT_EQ(after.form[3], 11u);
    after.form[3] = before.form[3];
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "only dword 13 changes";

    click(camp_jin_counts(), 2);
    EXPECT_EQ(camp_jin_list(&ids), 3);
    EXPECT_EQ(camp_jin_cells()->rows, 1);
}

TEST_F(CampJinTest, HelpLineOfALongDescriptionTakesTwoLines)
{
    open_page();
    EXPECT_EQ(camp_jin_help_set(20), 2);
    const std::string t = camp_jin_help_text();
    EXPECT_NE(t.find("　　　　"), std::string::npos);
    EXPECT_EQ(t.rfind(jin_name(20), 0), 0u);
    EXPECT_EQ(camp_jin_help_set(5), 1);
    EXPECT_EQ(std::string(camp_jin_help_text()), std::string(jin_name(5)) + "：" + jin_desc(5));
    EXPECT_EQ(camp_jin_help_set(-1), 0);
    EXPECT_STREQ(camp_jin_help_text(), "");
}

TEST_F(CampJinTest, CancelGoesBackToTheLastSelectionSceneOrTheRoot)
{
    expect_cancel_returns(CAMP_JIN);
}

// The hover cursor is the sheet's whole frame drawn at the hovered item's
// size: its right and bottom edges show on the page's smaller cells.
TEST_F(CampJinTest, TheHoverCursorShowsItsWholeFrameOnACell)
{
    open_page();
    int x = 0, y = 0;
    ASSERT_TRUE(centre(camp_jin_cells(), camp_jin_cur(), x, y));
    point(x, y);
    frame();
    const spr_entry* cursor = nullptr;
    for (const spr_entry& s : spr_pool)
        if (s.in_use && s.visible && s.priority == 19 && s.u == 0 && s.v == 0)
            cursor = &s;
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(std::vector<int>({cursor->uw, cursor->vh, cursor->w, cursor->h}),
              std::vector<int>({204, 124, 178, 106}));
}
