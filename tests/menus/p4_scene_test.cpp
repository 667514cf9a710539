// The four-player selection: the candidate grid by roster size, picks with
// refusals and take-backs, and the fourth pick starting the match in pick
// order.
#include "menus/p4_scene.h"

#include "flow/menu_modes.h"
#include "match/mj_main.h"
#include "match/team_rec.h"
#include "sel_fixture.h"

#include <vector>

namespace {

// Checks the four-player selection from its grid arithmetic up to the teams it hands to the match.
// The grid test calls p4_grid_for alone; the others open the scene and drive p4_main one frame at
// a time with pointer and buttons. p4_work holds the candidates, hotspots and picks, and p4_state
// tells whether the scene takes input or is leaving. Tests that need a certain roster write it to
// the save before they open the scene.
class P4SceneTest : public SelFixture {
protected:
    void TearDown() override
    {
        // Also runs after tests that have closed the scene themselves, so p4_exit must bear a
        // second call.
        p4_exit();
        SelFixture::TearDown();
    }
    // Owns companions 1..n-1 (the hero is always first).
    void roster(int n)
    {
        // Writes the zeros as well as the ones, so a smaller roster can follow a larger one.
        // roster(1) leaves the hero alone.
        for (int id = 1; id <= 38; ++id) {
            save_rec->nakama_join[id] = id < n ? 1 : 0;
            save_rec->nakama_added[id] = id < n ? 1 : 0;
        }
    }
    void open()
    {
        p4_init();
        // Two frames bring the scene to SEL_INPUT. A failed ASSERT here returns only from open,
        // and the calling test goes on.
        frame(p4_main);
        frame(p4_main);
        ASSERT_EQ(p4_state, SEL_INPUT);
    }
    void click_index(int i)
    {
        const hit_data& it = p4_work->hit->items[i];
        // The pointer moves onto the cell in one frame and the press follows in the next.
        frame(p4_main, 0, it.x + 5, it.y + 5);
        frame(p4_main, BTN_DECIDE);
    }
};

}  // namespace

TEST(P4Grid, RowsColumnsAndPlacesByCandidateCount)
{
    // The counts stand on both sides of each change of rows, 20 and 21, 40 and 41. Columns are the
    // count divided by the rows, rounded up: 79 over 3 rows gives 27.
    const struct {
        int n, rows, columns;
        const char* name;
        int first_y, band_y, plate_x, info_y;
    } cases[] = {
        {1, 1, 1, "P4C", 652, 597, 944, 597},   {20, 1, 20, "P4C", 652, 597, 944, 597},
        {21, 2, 11, "VSC", 630, 597, 1164, 597}, {40, 2, 20, "VSC", 630, 597, 1164, 597},
        {41, 3, 14, "VSC", 586, 548, 1164, 553}, {79, 3, 27, "VSC", 586, 548, 1164, 553},
    };
    for (const auto& c : cases) {
        const p4_grid_t g = p4_grid_for(c.n);
        EXPECT_EQ(g.rows, c.rows) << c.n;
        EXPECT_EQ(g.columns, c.columns) << c.n;
        EXPECT_STREQ(g.name, c.name) << c.n;
        EXPECT_EQ(g.first_y, c.first_y) << c.n;
        EXPECT_EQ(g.band_y, c.band_y) << c.n;
        EXPECT_EQ(g.plate_x, c.plate_x) << c.n;
        EXPECT_EQ(g.info_y, c.info_y) << c.n;
    }
}

TEST_F(P4SceneTest, TheRosterFillsTheGridWithTheHeroFirst)
{
    roster(21);
    open();
    ASSERT_EQ(p4_work->count, 21);
    EXPECT_EQ(p4_work->id[0], 40);
    EXPECT_STREQ(p4_work->hit->grid_name, "VSC");
    // Two rows of 11 and 10, centred: x0 = (1280 - 44 * 11) / 2.
    EXPECT_EQ(p4_work->hit->items[0].x, 398);
    // One above the first_y of 630 that the grid gives for 21 candidates.
    EXPECT_EQ(p4_work->hit->items[0].y, 629);
    // The second row starts under the first, 44 lower. Its ten cells centred on their own would
    // start at 420.
    EXPECT_EQ(p4_work->hit->items[11].x, 398);
    EXPECT_EQ(p4_work->hit->items[11].y, 673);
    EXPECT_EQ(p4_work->band->y, 597);
}

// The rank corner redraws the talk plate where the grid leaves room for it:
// left of one row, right of two or three; the layout ends with the scene.
TEST_F(P4SceneTest, TheRankCornerRedrawsTheTalkPlateBesideTheGrid)
{
    const struct {
        int n, plate_x;
    } cases[] = {{20, 944}, {21, 1164}, {38, 1164}};
    for (const auto& c : cases) {
        roster(c.n);
        open();
        ASSERT_EQ(p4_work->count, c.n);
        frame(p4_main, 0, 1050, 660);
        frame(p4_main, BTN_DECIDE, 1050, 660);
        ASSERT_NE(menu_shell->rank_bg, nullptr) << c.n;
        EXPECT_EQ(menu_shell->rank_bg->x, c.plate_x) << c.n;
        EXPECT_EQ(menu_shell->rank_bg->y, 600) << c.n;
        EXPECT_EQ(menu_shell->rank_bg->visible, 1) << c.n;
        p4_exit();
        // The next case opens on the same shell, so a layout left on would carry over into it.
        EXPECT_EQ(menu_shell->wide, 0) << c.n;
    }
}

TEST_F(P4SceneTest, ASecondCastSaveOffersThePartnerOfABeatenSpecialMatchOpponent)
{
    roster(1);
    save_rec->v2_on = 1;
    save_rec->content_a = 1;
    save_rec->content_b = 1;
    // roster writes only the base tables; with v2_on the companion has to be joined in the second
    // block.
    save_v2->nakama_join[3] = 1;
    // No join flag is set for 223, so its place in the list comes from this mark.
    save_v2->beaten[131][0] = 1;
    open();
    EXPECT_EQ(std::vector<int>(p4_work->id, p4_work->id + p4_work->count), (std::vector<int>{40, 3, 223}));
}

TEST_F(P4SceneTest, PicksRefuseRepeatsTakeBackAndStartOnTheFourth)
{
    roster(6);
    save_rec->play_total = 0;
    open();
    ASSERT_EQ(p4_work->count, 6);
    click_index(2);
    EXPECT_EQ(p4_work->picks, 1);
    EXPECT_EQ(last_se(), 0);
    EXPECT_EQ(p4_work->info_line->v, 24 * 2);
    click_index(2);  // a repeat is refused
    EXPECT_EQ(p4_work->picks, 1);
    EXPECT_EQ(last_se(), 2);
    EXPECT_EQ(p4_work->cand_face[2]->colour.r, 64);
    click_index(4);
    frame(p4_main, BTN_CANCEL);  // takes back the last pick
    EXPECT_EQ(p4_work->picks, 1);
    EXPECT_EQ(last_se(), 3);
    EXPECT_EQ(p4_work->cand_face[4]->colour.r, 255);
    click_index(0);
    click_index(5);
    EXPECT_EQ(scene_no, SCENE_MENU);
    click_index(1);
    EXPECT_EQ(p4_work->picks, 4);
    EXPECT_EQ(scene_no, SCENE_FADE_WAIT);
    EXPECT_EQ(scene_next, SCENE_MATCH_ENTER);
    EXPECT_EQ(menu_last_mode, MENU_P4);
    EXPECT_EQ(g_mj_setting.team_cnt, 4);
    // Candidate 0 is the hero, 40; the others here have their index as id. The pick of 4 that was
    // taken back leaves no gap.
    const int order[4] = {2, 40, 5, 1};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(g_mj_team[k].name_chr_id, order[k]) << k;
    // No fifth pick while the fade runs.
    scene_no = SCENE_MENU;
    // Candidate 3 has not been picked, so it is not the repeat rule that refuses it.
    click_index(3);
    EXPECT_EQ(p4_work->picks, 4);
}

TEST_F(P4SceneTest, CancelWithoutPicksLeavesSilently)
{
    open();
    frame(p4_main, BTN_CANCEL);
    EXPECT_EQ(se_count(), 0);
    EXPECT_EQ(p4_state, SEL_LEAVE_ROOT);
    // Closed here and not left to TearDown, so the sprites and pictures can be counted afterwards.
    p4_exit();
    EXPECT_EQ(spr_use_count, sprites0);
    EXPECT_EQ(pictures(), textures0);
}
