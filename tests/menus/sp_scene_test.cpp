// The special-match and partner selections: lists by variant and rank, the
// grids, the stand pictures of a unit, the list refilled after the rank
// panel, the decide writes, the rank zone tested before the talk zone, and
// the partner scene rebuilt after a panel without keeping the old build.
#include "menus/sp_scene.h"

#include "flow/gameflag_rec.h"
#include "flow/menu_modes.h"
#include "menus/list_scene.h"
#include "menus/rank_panel.h"
#include "sel_fixture.h"

#include <memory>

namespace {

// Plays the special-match selection and the partner selection one frame at a time: each step hands
// a pointer position and buttons to a scene's main function, then the tests read its state, its
// work record and the save record. The list, cell and stand picture functions are also called
// directly, with no scene open. Teardown calls both scenes' exits after each test, even one that
// opened neither, so an exit has to accept having nothing to close. Both run before the base
// fixture's own teardown.
class SpSceneTest : public SelFixture {
protected:
    void TearDown() override
    {
        sp_exit();
        pp_exit();
        SelFixture::TearDown();
    }
    void open_sp(int variant)
    {
        sp_init(variant);
        frame(sp_main);
        frame(sp_main);
        ASSERT_EQ(sp_state, SEL_INPUT);
    }
    // Takes two frames: the first puts the pointer inside cell i, a few pixels in from its stored
    // position, and the second presses decide.
    void click_cell(list_scene_t* w, void (*main)(), int i, int dx = 5, int dy = 5)
    {
        frame(main, 0, w->x[i] + dx, w->y[i] + dy);
        frame(main, BTN_DECIDE);
    }
};

}  // namespace

TEST(SpGrid, ListsByVariantAndRankAndTheirCells)
{
    // The rank 0 list of variant 1 starts at 80 and holds 13 entries, or 14 with the sp14 flags
    // set. Ranks 1 and 3 both give the 14 entries from 94, whatever the flags hold.
    const struct {
        int variant, rank, sp14, first, count;
    } lists[] = {{1, 0, 0, 80, 13}, {1, 0, 1, 80, 14}, {1, 1, 0, 94, 14}, {1, 3, 0, 94, 14}, {2, 0, 0, 129, 13},
                 {2, 2, 0, 143, 14}};
    gameflag_rec* keep = save_rec;
    static gameflag_rec* rec = new gameflag_rec{};
    save_rec = rec;
    rec->content_a = rec->content_b = 1;
    for (const auto& c : lists) {
        rec->sp14_a = rec->sp14_b = uint32_t(c.sp14);
        int out[32];
        ASSERT_EQ(sp_list_of(c.variant, c.rank, out), c.count) << c.variant << "/" << c.rank;
        EXPECT_EQ(out[0], c.first);
    }
    save_rec = keep;
    // Up to 5 entries shown here stay in one row, 106 apart: 381 + 4 * 106 = 805. With 13, index 7
    // starts the second row, 45 lower and shifted by half a step (381 + 53 = 434) to centre 6
    // cells under 7. With 14 both rows hold 7 and there is no shift.
    const struct {
        int i, n, x, y;
    } cells[] = {{0, 5, 381, 629},  {4, 5, 805, 629},          {0, 13, 381, 629},
                 {7, 13, 434, 674}, {0, 14, 381, 629},         {7, 14, 381, 674}};
    for (const auto& c : cells) {
        int x, y;
        sp_cell_at(c.i, c.n, x, y);
        EXPECT_EQ(x, c.x) << c.i << " of " << c.n;
        EXPECT_EQ(y, c.y) << c.i << " of " << c.n;
    }
    // The step here is 88: 244 + 8 * 88 = 948 for nine in one row. Ten split into 5 and 5 with
    // equal x, and eleven into 6 and 5, the shorter row shifted by 44 (376 to 420).
    const struct {
        int i, n, x, y;
    } pp[] = {{0, 9, 244, 591}, {8, 9, 948, 591}, {0, 10, 420, 566}, {5, 10, 420, 617}, {6, 11, 420, 617}, {0, 11, 376, 566}};
    for (const auto& c : pp) {
        int x, y;
        pp_cell_at(c.i, c.n, x, y);
        EXPECT_EQ(x, c.x) << c.i << " of " << c.n;
        EXPECT_EQ(y, c.y) << c.i << " of " << c.n;
    }
}

TEST(SpStands, UnitsShowTheirMembersWithTheSpecialCases)
{
    int out[4];
    ASSERT_EQ(sp_stand_ids(91, out), 4);
    EXPECT_EQ(out[0], 39);
    EXPECT_EQ(out[3], 22);
    EXPECT_EQ(sp_stand_ids(153, out), 1);
    EXPECT_EQ(out[0], 153);
    EXPECT_EQ(sp_stand_ids(168, out), 1);
    EXPECT_EQ(out[0], 168);
    EXPECT_EQ(sp_stand_ids(152, out), 1);
    EXPECT_EQ(sp_stand_ids(40, out), 1);  // no unit: the id itself
    EXPECT_EQ(out[0], 40);
}

TEST_F(SpSceneTest, TheRankPanelRefillsTheListAndADecideWritesTheKind)
{
    open_sp(1);
    ASSERT_EQ(sp_work->count, 13);
    EXPECT_EQ(sp_work->id[0], 80);
    EXPECT_STREQ(sp_work->hit->grid_name, "SPC");
    // The rank panel: rank 1 chosen, the list becomes 94..107.
    sp_state = SEL_RANK_OPEN;
    frame(sp_main);
    // y 330 lies 10 below 64 + 256 and picks the row with index 1, the value then saved as the
    // difficulty.
    frame(sp_main, 0, 400, 64 + 256 + 10);
    frame(sp_main, BTN_DECIDE, 400, 64 + 256 + 10);
    frame(sp_main);
    ASSERT_EQ(sp_state, SEL_INPUT);
    EXPECT_EQ(save_rec->difficulty, 1);
    ASSERT_EQ(sp_work->count, 14);
    EXPECT_EQ(sp_work->id[0], 94);
    // The hit grid must be refilled along with the list, or the 14th cell could not be pointed at.
    EXPECT_EQ(sp_work->hit->count, 14);
    click_cell(sp_work, sp_main, 0);
    EXPECT_EQ(sp_state, SEL_TALK_START);
    EXPECT_EQ(save_rec->last_teki, 94);
    EXPECT_EQ(save_rec->kind_a, 1u);
    EXPECT_EQ(save_rec->kind_b, 0u);
    EXPECT_EQ(save_rec->kind_no, 2u);
}

// A list of 18 or more entries takes the wide layout: the talk plate the
// shell draws moves right with it, and comes back when the list goes.
TEST_F(SpSceneTest, AWideListMovesTheShellsTalkPlateRight)
{
    const struct {
        int n, plate_x;
    } cases[] = {{14, 944}, {18, 1164}};
    for (const auto& c : cases) {
        auto w = std::make_unique<list_scene_t>();
        // No scene is open here, so the count, ids and positions that the cell builder works from
        // are filled in by hand.
        w->count = c.n;
        for (int i = 0; i < c.n; ++i) {
            w->id[i] = i + 1;
            w->x[i] = 50 * i;
            w->y[i] = 629;
        }
        list_cells_build(*w, "PPC", (c.n + 1) / 2, 2, 106, 45);
        EXPECT_EQ(w->wide, c.n >= 18 ? 1 : 0) << c.n;
        menu_rank_sel_on();
        ASSERT_NE(menu_shell->rank_bg, nullptr);
        EXPECT_EQ(menu_shell->rank_bg->x, c.plate_x) << c.n;
        list_release(*w);
        menu_rank_sel_on();
        EXPECT_EQ(menu_shell->rank_bg->x, 944) << c.n;
        menu_rank_sel_off();
    }
}

TEST_F(SpSceneTest, AUnitHoldingAPartyMemberIsDimmedAndRefused)
{
    int row[4] = {};
    open_sp(1);
    int unit_i = -1;
    // The loop ends at the first match, before row can be overwritten, so row[0] is still that
    // unit's first member when it goes into the party below.
    for (int i = 0; i < sp_work->count && unit_i < 0; ++i)
        if (sp_stand_ids(sp_work->id[i], row) > 0 && row[0] > 0 && row[0] <= 38)
            unit_i = i;
    ASSERT_GE(unit_i, 0);
    sp_exit();
    save_rec->party[0].member[0] = uint32_t(row[0]);
    open_sp(1);
    EXPECT_EQ(sp_work->cell[unit_i].frame->colour.r, 64);
    click_cell(sp_work, sp_main, unit_i);
    EXPECT_EQ(last_se(), 2);
    EXPECT_NE(mes_info_box, nullptr);
    EXPECT_EQ(sp_state, SEL_INPUT);
}

TEST_F(SpSceneTest, PartnerRankZoneComesBeforeTheTalkZoneAndRebuildsClean)
{
    for (int id = 1; id <= 12; ++id)
        save_rec->nakama_join[id] = 1;
    pp_init(2);
    frame(pp_main);
    frame(pp_main);
    ASSERT_EQ(pp_state, SEL_INPUT);
    ASSERT_EQ(pp_work->count, 12);
    // Counted after the first complete build; a rebuild that kept old sprites or pictures would
    // end above these numbers.
    const int sprites = spr_use_count, pics = pictures();
    // x 1000 lies in both zones: the rank panel opens.
    frame(pp_main, 0, 1000, 610);
    frame(pp_main, BTN_DECIDE, 1000, 610);
    EXPECT_EQ(pp_state, SEL_RANK_OPEN);
    frame(pp_main);
    frame(pp_main, BTN_CANCEL);
    frame(pp_main);
    // Even a cancelled panel leads back through the build state, not straight to input.
    EXPECT_EQ(pp_state, SEL_BUILD);
    frame(pp_main);
    frame(pp_main);
    EXPECT_EQ(pp_state, SEL_INPUT);
    EXPECT_EQ(spr_use_count, sprites) << "the rebuild gave back the first build";
    EXPECT_EQ(pictures(), pics);
    // x 946 lies only in the talk zone.
    frame(pp_main, 0, 946, 610);
    frame(pp_main, BTN_DECIDE, 946, 610);
    EXPECT_EQ(pp_state, SEL_GTALK_OPEN);
}
