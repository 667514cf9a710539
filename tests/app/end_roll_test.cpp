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
#include "flow/content.h"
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
    draw_record* rec = nullptr;
    void SetUp() override
    {
        rec = &draw_recorder_install();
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

// ---- page composition against pictures from an archive ----

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "temp_dir.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/texfile_writer.h"

#include <unistd.h>

namespace {

image_rgba plain_image(uint32_t w, uint32_t h)
{
    image_rgba im;
    im.w = w;
    im.h = h;
    im.rgba.assign(size_t(w) * h * 4, 200);
    return im;
}

class EndRollPageTest : public EndRollTest {
protected:
    TempDir dir;
    char cwd[4096] = {};
    void SetUp() override
    {
        EndRollTest::SetUp();
        draw_link.texture_from_memory = [](const void* data, uint32_t size, int) -> CTexture* {
            const auto* b = static_cast<const uint8_t*>(data);
            if (size < 18 || b[2] != 2)
                return nullptr;
            return fake_texture_make(b[12] | b[13] << 8, b[14] | b[15] << 8);
        };
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        game_folder_set(dir.path().c_str());
        fileok_init();
        std::vector<arc_item> items;
        // The first portrait page's character, by its code name.
        const std::string stand = std::string("CID_CHR_STAND_") + chr_code_get(end_roll_script(1, nullptr)[2].chr_a);
        const std::pair<const char*, image_rgba> pictures[] = {
            {"CID_ENDING_NAME", plain_image(1024, 256)},
            {"CID_ENDING_NAME2", plain_image(448, 1152)},
            {stand.c_str(), plain_image(256, 512)},
        };
        for (const auto& [label, im] : pictures) {
            arc_item it;
            it.label = label;
            std::string error;
            ASSERT_TRUE(texfile_write(im, 0, 0, true, it.data, error)) << error;
            items.push_back(it);
        }
        bytes_t data;
        std::string list, error;
        ASSERT_TRUE(arc_write(items, data, error)) << error;
        ASSERT_TRUE(tool_write_file(dir / "P.DAT", data));
        ASSERT_TRUE(list_write({"P.DAT"}, list, error));
        ASSERT_TRUE(tool_write_file(dir / "L.DAT", bytes_t(list.begin(), list.end())));
        cls_filectrl_init();
        ASSERT_GE(cls_filectrl_list_open("L.DAT"), 0);
    }
    void TearDown() override
    {
        EndRollTest::TearDown();
        ASSERT_EQ(chdir(cwd), 0);
    }
    // Steps roll 1 until `row` has begun; the quads its page draws.
    std::vector<sprite_draw> page_of(int row)
    {
        end_roll_start();
        for (int tt = 0; tt < 9060; ++tt) {
            g_ElapsedSeconds = seconds_at(tt);
            end_roll_ctrl();
            if (g_end_roll.row == row && g_end_roll.mode >= 100)
                break;
        }
        EXPECT_EQ(g_end_roll.row, row);
        rec->quads.clear();
        rec->calls.clear();
        end_roll_draw(nullptr);
        return rec->quads;
    }
    static bool has(const std::vector<sprite_draw>& quads, float x, float y, float v, float uw, float vh)
    {
        for (const sprite_draw& q : quads)
            if (q.x == x && q.y == y && q.v == v && q.uw == uw && q.vh == vh)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(EndRollPageTest, PortraitPageDrawsItsNameCard)
{
    int count = 0;
    const end_roll_row& r = end_roll_script(1, &count)[2];
    ASSERT_GT(r.chr_a, 0);
    ASSERT_EQ(r.chr_b, -1);
    const std::vector<sprite_draw> quads = page_of(2);
    const float x = float(r.card_ax), y = float(r.card_ay), v = float(32 * r.chr_a);
    EXPECT_TRUE(has(quads, x, y, v, 399, 32)) << "name strip of the character's row";
    EXPECT_TRUE(has(quads, x + 32, y + 32, 0, 80, 32)) << "first label strip";
    EXPECT_TRUE(has(quads, x + 32, y + 56, 0, 80, 32)) << "second label strip";
    EXPECT_TRUE(has(quads, x + 112, y + 32, v, 300, 32)) << "first text";
    EXPECT_TRUE(has(quads, x + 112, y + 56, v, 184, 32)) << "second text";
    // The portrait (the stand picture named by the character's code name),
    // fitted to its texture, at the card position.
    EXPECT_TRUE(has(quads, x, y, 0, 256, 512));
}

TEST_F(EndRollPageTest, BandPageDrawsTheCardSheetsBand)
{
    int count = 0;
    const end_roll_row* rows = end_roll_script(1, &count);
    int band_row = -1;
    for (int i = 0; i < count && band_row < 0; ++i)
        if (rows[i].chr_a == 107)
            band_row = i;
    ASSERT_GE(band_row, 0);
    const std::vector<sprite_draw> quads = page_of(band_row);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(has(quads, 384, 160, 19 * 32, 448, 10 * 32));
    // Composed on a cleared page: the page before it (a full-screen
    // picture) does not show round the band.
    EXPECT_NE(std::find(rec->calls.begin(), rec->calls.end(), "clear 2048x1024 0"), rec->calls.end());
}
