// Speech lines: reading time, fixed display times, skipping, the six slots,
// the speaker choice of a team without members, skill line types.
#include "table/serifu.h"

#include "app/game_main.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class SerifuTest : public ::testing::Test {
protected:
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(8);
    mjgamechr actors[8] = {};

    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        table_talk_reset();
        std::memset(&sys_file, 0, sizeof sys_file);
        game_frame_fps = 60;
        g_BtnTrigger = 0;
        for (int i = 0; i < 8; ++i) {
            std::memset(&teams[i], 0, sizeof teams[i]);
            teams[i].member_count = 2;
            teams[i].member[0].chr_id = 40;
            teams[i].member[1].chr_id = 3;
            actors[i].team = &teams[i];
            actors[i].disp_no = i & 1;
        }
    }
    void TearDown() override { serifu_all_off(); }
    // Frames until serifu_ctrl answers 1 (at most limit).
    static int frames_to_end(int limit)
    {
        for (int f = 1; f <= limit; ++f)
            if (serifu_ctrl())
                return f;
        return -1;
    }
};

TEST_F(SerifuTest, ReadingTimeAndFixedDisplayTimes)
{
    struct tcase {
        int type;
        int on_calls, wait_calls, on_talk, wait_talk;
        int timer;   // after the first frame; -1: skipped
        int frames;  // until done
    };
    const tcase cases[] = {
        // 20 full-width characters (40 bytes): (20 + 10) x 48 = 1440 units, 16 a frame
        {20, 0, 0, 0, 0, 1440, 1 + 90 + 1},
        // a riichi line with the calls' fixed time of 30/60 s: 480 units
        {0, 1, 30, 0, 0, 480, 1 + 30 + 1},
        // a conversation line with a fixed time of 0 is skipped at once
        {19, 0, 0, 1, 0, -1, 1},
        // the calls' fixed time does not touch conversation lines
        {20, 1, 0, 0, 0, 1440, 1 + 90 + 1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.on_calls * 10 + c.on_talk);
        sys_file.disp_time_on[0] = uint8_t(c.on_calls);
        sys_file.disp_time[0] = uint32_t(c.wait_calls);
        sys_file.disp_time_on[1] = uint8_t(c.on_talk);
        sys_file.disp_time[1] = uint32_t(c.wait_talk);
        teams[0].member_count = 1;  // one member always speaks
        serifu_set_A(&actors[0], c.type);
        ASSERT_NE(g_serifu_cur, nullptr);
        const int first = serifu_ctrl_step(1);
        if (c.timer < 0) {
            EXPECT_EQ(first, 1);
            EXPECT_EQ(serifu_busy(), 0);
            EXPECT_EQ(g_serifu_cur, nullptr);
            continue;
        }
        EXPECT_EQ(first, 0);
        ASSERT_NE(g_serifu_cur, nullptr);
        EXPECT_EQ(g_serifu_cur->timer, c.timer);
        EXPECT_EQ(g_serifu_cur->shown, 1);
        EXPECT_EQ(serifu_busy(), 1);
        EXPECT_EQ(1 + frames_to_end(400), c.frames);
        EXPECT_EQ(g_serifu_cur, nullptr);
    }
}

TEST_F(SerifuTest, DecideEndsALine)
{
    serifu_set_A(&actors[0], 20);
    EXPECT_EQ(serifu_ctrl_step(1), 0);
    EXPECT_EQ(serifu_ctrl(), 0);
    g_BtnTrigger = BTN_DECIDE;
    EXPECT_EQ(serifu_ctrl(), 0);
    g_BtnTrigger = 0;
    EXPECT_EQ(serifu_ctrl(), 1);
}

TEST_F(SerifuTest, SixSlotsReuseByActorAndDropTheSeventh)
{
    for (int i = 0; i < 6; ++i)
        serifu_set_A(&actors[i], 0);
    serifu_slot* sixth = g_serifu_cur;
    serifu_set_A(&actors[2], 5);  // the same actor keeps its slot
    EXPECT_EQ(g_serifu_cur, &g_serifu_slot[2]);
    EXPECT_EQ(g_serifu_slot[2].type, 5);
    serifu_set_A(&actors[6], 0);  // no seventh slot: nothing changes
    EXPECT_EQ(g_serifu_cur, &g_serifu_slot[2]);
    for (const serifu_slot& s : g_serifu_slot)
        EXPECT_NE(s.owner, &actors[6]);
    EXPECT_NE(sixth, nullptr);
    serifu_all_off();
    for (const serifu_slot& s : g_serifu_slot)
        EXPECT_EQ(s.busy, 0);
}

TEST_F(SerifuTest, ATeamWithoutMembersSpeaksNoLine)
{
    teams[0].member_count = 0;
    serifu_set_B_rand(&actors[0], 1);
    ASSERT_NE(g_serifu_cur, nullptr);
    EXPECT_EQ(g_serifu_cur->speaker, -1);
    EXPECT_EQ(serifu_ctrl_step(1), 0);
    EXPECT_EQ(g_serifu_cur->shown, 0);
    EXPECT_EQ(frames_to_end(5), 2);
    // A stopped member is not chosen: only chr 3 can speak.
    teams[0].member_count = 2;
    teams[0].member[0].stop_turn = 2;
    for (int i = 0; i < 8; ++i) {
        serifu_set_B_rand(&actors[0], 1);
        EXPECT_EQ(g_serifu_cur->speaker, 3);
    }
}

TEST_F(SerifuTest, SkillLinesTakeTheirTypeAndSound)
{
    struct tcase {
        int line_no, own, type, shown;
    };
    const tcase cases[] = {{2, 0, 34, 1}, {0, 0, 33, 1}, {2, 1, 33, 1}, {21, 0, SERIFU_TYPES, 0}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.line_no);
        serifu_set_waza(&actors[0], 3, "テスト", 12, 7, c.line_no, c.own);
        ASSERT_NE(g_serifu_cur, nullptr);
        EXPECT_EQ(g_serifu_cur->type, c.type);
        EXPECT_STREQ(g_serifu_cur->se_label, "SEID_WAZA_SE_07");
        serifu_ctrl_step(1);
        EXPECT_EQ(g_serifu_cur->shown, c.shown);
        serifu_all_off();
    }
    EXPECT_EQ(serifu_line_get(3, SERIFU_TYPES), nullptr);
    EXPECT_EQ(serifu_line_get(3, 28), nullptr);
    EXPECT_EQ(serifu_line_get(200, 0), nullptr);
    EXPECT_STREQ(mes_line_get(5, 0), "");
}

TEST_F(SerifuTest, HintsStayOff)
{
    hint_init();
    hint_set(3);
    EXPECT_EQ(hint_ctrl(), 0);
}

}  // namespace
