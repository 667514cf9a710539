// The rank screen (mode 5) on the shell rig: rows by the open tiers, the
// faces with their beaten marks and the complete plate, the choice of a
// row, and every element given back on leaving.
#include "menus/rank_scene.h"

#include "flow/menu_modes.h"
#include "flow/roster.h"

#include "shell_rig.h"

namespace {

class RankSceneTest : public ShellRig {
protected:
    void SetUp() override
    {
        ShellRig::SetUp();
        rank_tier_start = 0;
    }
    void open(int tier_bytes)
    {
        save_rec->prog_flag[PROG_TIER2] = tier_bytes >= 2;
        save_rec->prog_flag[PROG_TIER3] = tier_bytes >= 3;
        enter(MENU_RANK);
        ASSERT_NE(rank_scene, nullptr);
    }
    // The face grid entries of one row (by the order they were taken).
    static std::vector<face_grid_entry*> row_entries(int row)
    {
        std::vector<face_grid_entry*> out;
        int at = 0;
        for (int i = 0; i < row; ++i)
            at += rank_scene->listed[i];
        for (int k = 0; k < rank_scene->listed[row]; ++k)
            out.push_back(&rank_scene->grid.entry[at + k]);
        return out;
    }
};

TEST_F(RankSceneTest, RowsFollowTheOpenTiersAndEverythingIsGivenBack)
{
    struct row {
        int tiers, rows, h, cell;
    };
    for (const row& c : {row{1, 3, 200, 40}, row{2, 3, 200, 28}, row{3, 4, 150, 28}}) {
        SCOPED_TRACE(c.tiers);
        const rig_counts before = counts();
        open(c.tiers);
        const rank_scene_t& r = *rank_scene;
        EXPECT_EQ(r.tiers, c.tiers);
        EXPECT_EQ(r.rows, c.rows);
        EXPECT_EQ(r.row_h, c.h);
        for (int i = 0; i < r.rows; ++i) {
            ASSERT_NE(r.row_bg[i], nullptr);
            EXPECT_EQ(r.row_bg[i]->y, 22 + c.h * i);
            EXPECT_EQ(r.label_l[i]->v, 128 * i);
            EXPECT_EQ(r.label_s[i]->v, 528 + 40 * i);
            EXPECT_GT(r.listed[i], 0);
        }
        const face_grid_entry& first = r.grid.entry[0];
        EXPECT_EQ(first.face->x, 512);
        EXPECT_EQ(first.face->w, c.cell);
        // Rows below the first hold the faces of their own rank.
        EXPECT_EQ(row_entries(1)[0]->face->y, 22 + c.h + (c.tiers == 1 ? 60 : c.tiers == 2 ? 44 : 36));
        run(30);
        leave_menus();
        for (int i = 0; i < 3; ++i)
            rend_ctrl();
        EXPECT_EQ(counts(), before);
        EXPECT_EQ(rank_scene, nullptr);
    }
}

TEST_F(RankSceneTest, ChoosingARowMakesItTheCurrentRankWithoutSaving)
{
    open(3);
    save_rec->difficulty = 0;
    const std::vector<uint8_t> before = save_base();
    click(500, 22 + 150 * 2 + 10);
    EXPECT_EQ(save_rec->difficulty, 2);
    EXPECT_EQ(last_sound(), 0);
    for (size_t at : save_changes(before))
        EXPECT_TRUE(at >= 48 && at < 52) << at;
    // The cursor stands on the hovered row.
    ASSERT_NE(rank_scene->cursor, nullptr);
    EXPECT_TRUE(rank_scene->cursor->visible);
    EXPECT_EQ(rank_scene->cursor->y, 22 + 300);
    EXPECT_EQ(rank_scene->cursor->colour.b, 255);
    EXPECT_EQ(rank_scene->cursor->colour.a, 128);
    // Choosing it again rewrites it and plays the decide sound again.
    sounds().clear();
    decide();
    EXPECT_EQ(save_rec->difficulty, 2);
    EXPECT_EQ(last_sound(), 0);
    // Cancel does nothing.
    cancel();
    EXPECT_EQ(menu_mode, MENU_RANK);
    EXPECT_NE(rank_scene, nullptr);
}

TEST_F(RankSceneTest, BeatenMarksAndTheCompletePlate)
{
    int cast[CHR_REC_COUNT];
    const int n = chr_list_get2(cast);
    ASSERT_GT(n, 1);
    for (int i = 0; i < n; ++i)
        if (cast[i] < 128)
            save_rec->beaten[cast[i]][0] = 1;
    save_rec->beaten[cast[0]][1] = 1;
    open(1);
    EXPECT_EQ(rank_scene->complete[0], 1);
    EXPECT_TRUE(rank_scene->plate[0]->visible);
    EXPECT_EQ(rank_scene->complete[1], 0);
    EXPECT_FALSE(rank_scene->plate[1]->visible);
    const std::vector<face_grid_entry*> row1 = row_entries(1);
    ASSERT_FALSE(row1.empty());
    int marks = 0;
    for (const face_grid_entry* e : row1)
        marks += e->mark && e->mark->visible;
    EXPECT_EQ(marks, 1);
    // With one tier an opponent never entered shows the placeholder face,
    // and still carries its mark.
    const face_grid_entry* e = row1[0];
    ASSERT_NE(e->face->tex, nullptr);
    EXPECT_STREQ(e->face->tex->name, "CID_CHR_FACE40_MAX");
    EXPECT_TRUE(e->mark->visible);
}

}  // namespace
