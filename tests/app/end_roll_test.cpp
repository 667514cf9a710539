// Staff rolls: the scripts' shape, the roll clock driving the rows (so a
// slow frame rate starts pages on the same clock times), the end with the
// music stopped, decide ending a roll, credit cards and name-card rows.
#include "app/end_roll.h"

#include "app/bgm.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "draw_recorder.h"
#include "platform/input_words.h"
#include "platform/window_proc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Elapsed-clock seconds at which the roll clock reads exactly `tt`.
float seconds_at(int tt)
{
    const int ms = (tt / 60) * 1000 + (tt % 60) * 16;
    return float((ms + 0.5) / 1000.0);
}

class EndRollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        draw_recorder_install();
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        sys_file_defaults_fill(sys_file);
        sys_file.bgm_on = 0;  // names are kept without a sound device
        g_BtnTrigger = 0;
    }
    void TearDown() override
    {
        end_roll_free();
        for (rend_obj& o : rend_pool)
            rend_free(&o);
        tex_free_all();
        draw_recorder_uninstall();
        g_BtnTrigger = 0;
        g_ElapsedSeconds = 0;
    }
    // Runs a roll on a pacing clock of `fps` frames a second until it ends;
    // returns the roll clock when it reached its end row and records when each row began.
    int run(int roll, int fps, std::vector<int>* row_starts = nullptr)
    {
        if (roll == 2)
            end_roll2_start();
        else
            end_roll_start();
        EXPECT_EQ(g_ElapsedSeconds, 0.0f);
        int last_row = -1;
        int done_at = -1;
        for (int frame = 0; frame < 20 * 60 * fps; ++frame) {
            const int tt = frame * 60 / fps;
            g_ElapsedSeconds = seconds_at(tt);
            const int done = roll == 2 ? end_roll2_ctrl() : end_roll_ctrl();
            if (g_end_roll.mode == END_ROLL_DONE && done_at < 0)
                done_at = g_end_roll.tt;
            if (row_starts && g_end_roll.mode >= 100 && g_end_roll.mode < END_ROLL_DONE &&
                g_end_roll.row != last_row) {
                last_row = g_end_roll.row;
                row_starts->push_back(g_end_roll.tt);
            }
            if (done)
                return done_at;
        }
        return -1;
    }
};

}  // namespace

TEST(EndRollScript, ScriptsKeepTheirPattern)
{
    struct Case {
        int roll, rows, end, first_hold;
        const char* title;
    };
    for (const Case& c : {Case{1, 25, 9060, 1560, "CID_TITLE_ED"}, Case{2, 36, 12900, 1080, "CID_TITLE2_ED"}}) {
        int count = 0;
        const end_roll_row* rows = end_roll_script(c.roll, &count);
        ASSERT_EQ(count, c.rows) << c.roll;
        EXPECT_STREQ(rows[0].picture, c.title);
        EXPECT_EQ(rows[0].start, 0);
        EXPECT_EQ(rows[0].hold, c.first_hold);
        EXPECT_EQ(rows[count - 1].kind, 1);
        EXPECT_EQ(rows[count - 1].start, c.end);
        EXPECT_STREQ(rows[count - 2].picture, "CID_LOGO");
        EXPECT_EQ(rows[count - 2].fade_out, 60);
        for (int i = 1; i < count; ++i) {
            // Each page ends before the next one starts.
            const end_roll_row& p = rows[i - 1];
            EXPECT_LE(p.start + p.fade_in + p.hold + p.fade_out, rows[i].start) << c.roll << " row " << i;
            if (i < count - 1) {
                EXPECT_GE(rows[i].start - p.start, i == 1 ? 0 : 270) << c.roll << " row " << i;
                EXPECT_LE(rows[i].start - p.start, i == 1 ? 99999 : 360) << c.roll << " row " << i;
            }
        }
    }
    int count = 0;
    EXPECT_EQ(end_roll_script(1, &count)[23].start, 8640);
}

TEST(EndRollScript, ClockAndNameRows)
{
    EXPECT_EQ(end_roll_clock(0), 0);
    EXPECT_EQ(end_roll_clock(999), 62);
    EXPECT_EQ(end_roll_clock(1000), 60);
    EXPECT_EQ(end_roll_clock(151016), 151 * 60 + 1);

    struct Case {
        int roll, chr, row;
        const char* sheet;
    };
    const Case cases[] = {
        {1, 0, 0, "CID_ENDING_NAME"},     {1, 6, 6, "CID_ENDING_NAME"},
        {2, 3, 3, "CID_ENDING2_NAME_B"},  {2, 127, 127, "CID_ENDING2_NAME_B"},
        {2, 179, 0, "CID_ENDING2_NAME"},  {2, 200, 21, "CID_ENDING2_NAME"},
        // Numbers 128..178 would read above the sheet: no card.
        {2, 128, -1, nullptr},            {2, 178, -1, nullptr},
        {1, -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        const char* sheet = "unset";
        EXPECT_EQ(end_roll_name_row(c.roll, c.chr, &sheet), c.row) << c.roll << " " << c.chr;
        if (c.sheet) {
            EXPECT_STREQ(sheet, c.sheet) << c.chr;
        } else {
            EXPECT_EQ(sheet, nullptr) << c.chr;
        }
    }
}

TEST_F(EndRollTest, RollsEndOnTheirLastRowWithTheMusicStopped)
{
    struct Case {
        int roll, end;
        const char* music;
    };
    for (const Case& c : {Case{1, 9060, "tav_ending.ogg"}, Case{2, 12900, "tav_ending2.ogg"}}) {
        EXPECT_EQ(run(c.roll, 60), c.end) << c.roll;
        EXPECT_EQ(g_end_roll.mode, END_ROLL_DONE);
        EXPECT_STREQ(bgm_last_name, c.music);
        EXPECT_STREQ(bgm_name, "") << "music still playing after roll " << c.roll;
        end_roll_free();
        EXPECT_EQ(spr_use_count, 0);
        EXPECT_EQ(g_end_roll.roll, 0);
    }
}

TEST_F(EndRollTest, RowsStartOnClockTimeAtAnyFrameRate)
{
    std::vector<int> at60, at10;
    run(1, 60, &at60);
    end_roll_free();
    run(1, 10, &at10);
    ASSERT_EQ(at60.size(), 24u);
    ASSERT_EQ(at10.size(), at60.size());
    int count = 0;
    const end_roll_row* rows = end_roll_script(1, &count);
    for (size_t i = 0; i < at60.size(); ++i) {
        // The first step only clears the fade, so the first row begins one step late.
        const int steps = i == 0 ? 1 : 0;
        EXPECT_EQ(at60[i], rows[i].start + steps) << i;
        // At 10 frames a second a row begins on the first frame at or after its time.
        EXPECT_GE(at10[i], rows[i].start) << i;
        EXPECT_LT(at10[i], rows[i].start + 6 * (steps + 1)) << i;
    }
}

TEST_F(EndRollTest, DecideEndsTheRollAtOnce)
{
    end_roll_start();
    g_ElapsedSeconds = seconds_at(500);
    EXPECT_EQ(end_roll_ctrl(), 0);
    g_BtnTrigger = BTN_DECIDE;
    EXPECT_EQ(end_roll_ctrl(), 1);
    end_roll_free();
    EXPECT_EQ(spr_use_count, 0);
    // A roll that was never started reports done rather than stepping nothing.
    g_BtnTrigger = 0;
    EXPECT_EQ(end_roll2_ctrl(), 1);
}

TEST_F(EndRollTest, FirstPageFadesInAndRunsTheCreditCards)
{
    end_roll_start();
    std::vector<int> card_phases;
    int max_card = 0;
    for (int tt = 0; tt <= 1700; ++tt) {
        g_ElapsedSeconds = seconds_at(tt);
        ASSERT_EQ(end_roll_ctrl(), 0);
        if (tt == 16) {
            EXPECT_GT(g_end_roll.page_alpha, 0);
        }
        if (tt == 100) {
            EXPECT_EQ(g_end_roll.page_alpha, 255);
        }
        if (g_end_roll.row == 0)
            max_card = std::max(max_card, g_end_roll.card);
        if (tt == 1650) {
            EXPECT_EQ(g_end_roll.page_alpha, 0) << "the first page has faded out";
        }
    }
    // Five cards of 15 + 200 + 15 frames with 60 between fit the first page's hold.
    EXPECT_EQ(max_card, 5);
    EXPECT_EQ(g_end_roll.row, 1);
}
