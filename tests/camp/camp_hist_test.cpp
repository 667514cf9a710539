// The match history page: the panels by display mode, the character's own
// face dark and uncounted, and the completion picture once every counted
// opponent is beaten.
#include "camp/camp_hist.h"
#include "camp_fixture.h"
#include "flow/gameflag_rec.h"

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

    frame(BTN_CANCEL);
    EXPECT_EQ(camp_state, CAMP_ST_LEAVE);
}
