// The rank and talk panels and the rank corner: what a decide writes and
// whether it saves, cancel winning over decide, the lock overlay that locks
// nothing, the beaten test, the corner's cycle, and the faces taken per
// listed entry.
#include "menus/rank_panel.h"

#include "flow/gameflag_rec.h"
#include "flow/menu_modes.h"
#include "sel_fixture.h"

#include <sys/stat.h>

namespace {

class RankPanelTest : public SelFixture {
protected:
    void TearDown() override
    {
        grank_exit();
        gtalk_exit();
        SelFixture::TearDown();
    }
    static void rank_frame(uint32_t trigger, int x, int y)
    {
        g_MouseX = x;
        g_MouseY = y;
        g_BtnTrigger = trigger;
        hit_ctrl();
    }
    bool slot_written()
    {
        file_save_wait();  // the autosave is written behind the frames
        struct stat st;
        return ::stat(slot_name(1).c_str(), &st) == 0;
    }
};

}  // namespace

TEST_F(RankPanelTest, ADecideWritesTheRankAndSavesOnceCancelWritesNothing)
{
    save_slot_no = 1;
    save_rec->difficulty = 0;
    grank_init();
    rank_frame(0, 400, 64 + 256 + 10);  // row 1
    EXPECT_EQ(grank_ctrl(), 0);
    EXPECT_EQ(grank->hover, 1);
    EXPECT_EQ(last_se(), 1);
    // Cancel and decide in one frame: cancel wins.
    rank_frame(BTN_DECIDE | BTN_CANCEL, 400, 64 + 256 + 10);
    EXPECT_EQ(grank_ctrl(), 1);
    EXPECT_EQ(save_rec->difficulty, 0);
    EXPECT_FALSE(slot_written());
    rank_frame(BTN_DECIDE, 400, 64 + 256 + 10);
    EXPECT_EQ(grank_ctrl(), 1);
    EXPECT_EQ(save_rec->difficulty, 1);
    EXPECT_EQ(last_se(), 0);
    EXPECT_TRUE(slot_written());
    // Row 1 is locked only in the picture: it was chosen without EXPERT.
    // The lock is laid over the rows (shown when the data holds its picture;
    // a missing one shows as nothing).
    ASSERT_NE(grank->lock, nullptr);
    EXPECT_GT(grank->lock->y, 0);
    EXPECT_EQ(grank->lock->visible, grank->lock->tex ? 1 : 0);
    grank_exit();
    EXPECT_EQ(grank, nullptr);
    EXPECT_EQ(spr_use_count, sprites0);
    EXPECT_EQ(pictures(), textures0);
}

TEST_F(RankPanelTest, DecideWithNoRowHoveredDoesNothing)
{
    grank_init();
    rank_frame(0, 5, 5);
    EXPECT_EQ(grank_ctrl(), 0);
    rank_frame(BTN_DECIDE, 5, 5);
    EXPECT_EQ(grank_ctrl(), 0);
    EXPECT_EQ(se_count(), 0);
}

TEST_F(RankPanelTest, TheTalkPanelWritesTheSettingAndNeverSaves)
{
    save_slot_no = 1;
    gtalk_init();
    rank_frame(0, 500, 72 + 140 * 2 + 10);
    EXPECT_EQ(gtalk_ctrl(), 0);
    rank_frame(BTN_DECIDE, 500, 72 + 140 * 2 + 10);
    EXPECT_EQ(gtalk_ctrl(), 1);
    EXPECT_EQ(save_rec->talk_set, 2u);
    EXPECT_FALSE(slot_written());
    gtalk_exit();
    EXPECT_EQ(spr_use_count, sprites0);
}

TEST_F(RankPanelTest, BeatenCountsTheGroupClearThenTheSecondAreaThenTheBase)
{
    const struct {
        const char* what;
        int id, rank;
        int v2_on, v2_flag, base_flag, clear;
        bool beaten;
    } cases[] = {
        {"nothing", 3, 0, 0, 0, 0, 0, false},
        {"base flag", 3, 1, 0, 0, 1, 0, true},
        {"group cleared at rank 0", 3, 0, 0, 0, 0, 1, true},
        {"second area first", 3, 2, 1, 1, 0, 0, true},
        {"base below 128 with v2", 3, 2, 1, 0, 1, 0, true},
        {"base ignored from 128 with v2", 213, 2, 1, 0, 1, 0, false},
        {"unit cleared at rank 1", 85, 1, 0, 0, 0, 1, true},
        {"id out of range", 300, 0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        std::memset(save_rec->beaten, 0, sizeof save_rec->beaten);
        std::memset(save_rec->v2.beaten, 0, sizeof save_rec->v2.beaten);
        std::memset(save_rec->prog_flag, 0, sizeof save_rec->prog_flag);
        save_rec->v2_on = uint32_t(c.v2_on);
        if (c.id < 256) {
            save_rec->v2.beaten[c.id][c.rank] = uint8_t(c.v2_flag);
            if (c.id < 128)
                save_rec->beaten[c.id][c.rank] = uint8_t(c.base_flag);
        }
        if (c.clear) {
            save_rec->prog_flag[PROG_MAP_A] = save_rec->prog_flag[PROG_BONUS_A1] = 1;
        }
        EXPECT_EQ(teki_beaten_any(c.id, c.rank), c.beaten) << c.what;
    }
}

TEST_F(RankPanelTest, TheCornerCyclesThreeOrFiveRanks)
{
    const struct {
        int tier3, from, to;
    } cases[] = {{0, 0, 1}, {0, 1, 2}, {0, 2, 0}, {0, 3, 1}, {0, 4, 2}, {1, 2, 3}, {1, 3, 4}, {1, 4, 0}};
    for (const auto& c : cases) {
        save_rec->prog_flag[PROG_TIER3] = uint8_t(c.tier3);
        save_rec->difficulty = c.from;
        rank_frame(BTN_DECIDE, 1040, 719);
        rank_corner_poll();
        EXPECT_EQ(save_rec->difficulty, c.to) << c.tier3 << " " << c.from;
    }
    for (const auto& [x, y] : {std::pair{1128, 700}, std::pair{1100, 720}, std::pair{1039, 700}}) {
        save_rec->difficulty = 0;
        rank_frame(BTN_DECIDE, x, y);
        rank_corner_poll();
        EXPECT_EQ(save_rec->difficulty, 0) << x << "," << y;
    }
}

TEST_F(RankPanelTest, BothSetsListEachHalfWithItsUnitsAndTakeSpritesPerEntry)
{
    save_rec->content_b = 1;
    for (int id = 1; id <= 40; ++id)
        save_rec->chr[id].chr_id = id;
    int list[600], fa, fb;
    const int n = grank_list(0, list, 600, 1, &fa, &fb);
    ASSERT_GT(fa, 0);
    ASSERT_GT(fb, fa);
    EXPECT_GE(list[fa], 80);
    EXPECT_LE(list[fa], 107);
    EXPECT_GE(list[fb], 129);
    EXPECT_LE(list[fb], 156);
    const int n1 = grank_list(1, list, 600, 1, &fa, &fb);
    EXPECT_EQ(n1, n + 2) << "the second half of each set's unit list is one longer";
    const int before = spr_use_count;
    grank_init();
    // Three sprites per listed entry of both rows, and the board, cursor,
    // labels and lock overlay.
    EXPECT_EQ(grank->grid.count, n + n1);
    EXPECT_LE(spr_use_count - before, 3 * (n + n1) + 8);
    grank_exit();
    EXPECT_EQ(spr_use_count, before);
}
