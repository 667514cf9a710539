// The match history page: the panels by display mode, the character's own
// face dark and uncounted, and the completion picture once every counted
// opponent is beaten.
#include "camp/camp_hist.h"
#include "camp_fixture.h"
#include "app/spr.h"
#include "flow/gameflag_rec.h"
#include "menus/menu_common.h"

#include <vector>

TEST_F(CampTest, HistoryPanelsByMode)
{
    const struct {
        int b700, b701, mode, panels;
    } cases[] = {{0, 0, 1, 3}, {1, 0, 2, 3}, {0, 1, 3, 4}, {1, 1, 3, 4}};
    for (const auto& c : cases) {
        save_rec->prog_flag[PROG_TIER2] = uint8_t(c.b700);
        save_rec->prog_flag[PROG_TIER3] = uint8_t(c.b701);
        EXPECT_EQ(camp_his_mode(), c.mode);
        EXPECT_EQ(camp_his_panel_count(), c.panels);
    }
}

TEST_F(CampTest, HistoryOwnFaceIsDarkAndTheCompletionNeedsEveryOther)
{
    own({3});
    static camp_his_cell cells[CAMP_HIS_CELLS_MAX];
    bool complete = true;
    const int n = camp_his_panel_calc(0, 3, cells, &complete);
    ASSERT_GT(n, 1);
    EXPECT_FALSE(complete);
    int own_cells = 0;
    std::vector<int> others;
    for (int i = 0; i < n; ++i) {
        if (cells[i].id == 3) {
            ++own_cells;
            EXPECT_EQ(cells[i].dark, 1);
        } else if (!cells[i].dark) {
            others.push_back(cells[i].id);
        }
    }
    EXPECT_EQ(own_cells, 1);

    // Every other opponent beaten at difficulty 0, the own face not: complete
    // on panel 0 only.
    chr_rec* r = chr_rec_get(3);
    for (int id : others)
        r->wins[id][0] = 1;
    camp_his_panel_calc(0, 3, cells, &complete);
    EXPECT_TRUE(complete);
    camp_his_panel_calc(1, 3, cells, &complete);
    EXPECT_FALSE(complete);

    // The page shows the completion picture on panel 0.
    open_camp();
    camp_work->chosen = 3;
    camp_page_set(CAMP_HIST);
    EXPECT_TRUE(camp_his_complete_shown(0));
    EXPECT_FALSE(camp_his_complete_shown(1));

    // One opponent unbeaten again: the panel is no longer complete.
    r->wins[others.back()][0] = 0;
    camp_his_panel_set();
    EXPECT_FALSE(camp_his_complete_shown(0));
}

TEST_F(CampTest, HistoryCancelGoesBackToTheLastSelectionSceneOrTheRoot)
{
    own({3});
    expect_cancel_returns(CAMP_HIST);
}

// Unit faces are cut from the icon sheet of their id's range; cast ids of
// either set, however high, use their own face pictures.
TEST_F(CampTest, HistoryFacesAreCutByIdRange)
{
    const struct {
        int id, size, sheet, u, v;
    } cases[] = {
        {3, 40, -1, 0, 0},         {108, 40, -1, 0, 0},       {128, 28, -1, 0, 0},
        {157, 28, -1, 0, 0},       {180, 28, -1, 0, 0},       {213, 40, -1, 0, 0},
        {80, 40, 16, 512, 0},      {84, 40, 16, 552, 40},     {107, 28, 16, 0, 596},
        {129, 28, 17, 0, 344},     {143, 40, 17, 592, 160},   {156, 28, 17, 0, 596},
        {160, 40, 18, 512, 0},     {173, 28, 18, 28, 456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const menu_unit_face src = menu_unit_face_at(c.id, c.size);
        EXPECT_EQ(src.sheet, c.sheet);
        if (c.sheet >= 0) {
            EXPECT_EQ(src.u, c.u);
            EXPECT_EQ(src.v, c.v);
        }
    }
}

TEST_F(CampTest, HistoryPanelsShowBothSetsUnitsFromTheirOwnSheets)
{
    save_rec->content_a = 1;
    save_rec->content_b = 1;
    save_rec->prog_flag[PROG_TIER2] = 1;  // mode 2: 28-pixel faces, cast and units
    own({3});
    open_camp();
    camp_work->chosen = 3;
    camp_page_set(CAMP_HIST);
    ASSERT_EQ(camp_his_panel_count(), 3);
    const struct {
        int id, u, v;
    } cells[] = {{129, 0, 344}, {84, 28, 372}, {142, 28, 456}, {180, 0, 0}, {5, 0, 0}};
    for (int k = 0; k < 3; ++k)
        for (const auto& c : cells) {
            SCOPED_TRACE(testing::Message() << "panel " << k << ", id " << c.id);
            const spr_entry* s = camp_his_face_spr(k, c.id);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->u, c.u);
            EXPECT_EQ(s->v, c.v);
            EXPECT_EQ(s->uw, 28);
            EXPECT_EQ(s->colour.r, 255);
        }
    // The character's own face is dark; no fourth panel.
    ASSERT_NE(camp_his_face_spr(0, 3), nullptr);
    EXPECT_EQ(camp_his_face_spr(0, 3)->colour.r, 64);
    EXPECT_EQ(camp_his_face_spr(3, 129), nullptr);
}
