// The message window, the system-message queue and the message log: a
// story line's layout with its pause and voice, the end test by speed and
// mode, the typewriter, the box type's scroll, "CL", bounds of rows and
// buffers; the log's drop of its oldest lines, the view's rows, thumb,
// scrolling, voice replay and restore; the queue's limits and layouts.
#include "app/act_mes.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/sys_mes.h"
#include "app/tex.h"
#include "app/voice.h"
#include "flow/evt_skip.h"
#include "app/game_main.h"
#include "platform/input_words.h"

#include "sound_app_fixture.h"

#include <cstring>
#include <string>

namespace {

// Drives the message window, its log and the system-message queue frame by frame through the real
// globals and checks the state they leave. The fixture resets the shared pools, settings and input
// words before each test, opens the main window and frees it afterwards. Tests feed a text in, run
// act_mes_ctrl or mes_log_ctrl once per game frame, and read the cells, positions and counters.
// Characters are compared as two-byte codes with the first byte in the low half, the way the cells
// hold them.
uint16_t ch(const char* two) { return uint16_t(uint8_t(two[0]) | uint8_t(two[1]) << 8); }

constexpr const char* VOICE = "VID_VLS_C01_A_001";

// Every setting that changes timing is fixed here, because the tests count exact frames: 60 frames
// a second, speed 10, no instant display, no skipping of pauses. A test that needs another value
// sets it itself, and the next SetUp puts it back.
struct MesTest : SoundAppFixture {
    void SetUp() override
    {
        SoundAppFixture::SetUp();
        Start();
        voice_init();
        std::memset(chr_code_tbl, 0, sizeof chr_code_tbl);
        Define(VOICE, Tone(44100));
        spr_clear_all();
        rend_clear_all();
        tex_clear_all();
        hit_init();
        mes_log_clear();
        std::memset(&sys_mes, 0, sizeof sys_mes);
        game_frame_fps = 60;
        sys_file.voice_on = 1;
        sys_file.mes_speed = 10;
        sys_file.mes_auto_speed = 10;
        sys_file.mes_instant = 0;
        sys_file.mes_wait_skip = 0;
        evt_skip_override = 0;
        no_input();
        act_mes_init();
        ASSERT_NE(act_mes_main, nullptr);
        act_mes_draw_on();
    }
    void TearDown() override
    {
        act_mes_free();
        for (rend_obj& o : rend_pool)
            rend_free(&o);
        voice_free_all();
        no_input();
        SoundAppFixture::TearDown();
    }
    static void no_input()
    {
        // The mouse is parked at -1, -1, off the screen, so that no button or log row counts as
        // hovered unless a test moves it there.
        g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
        g_MouseX = g_MouseY = -1;
        g_MouseWheel = 0;
        g_KeyInputMode = 0;
    }
    static act_mes* m() { return act_mes_main; }
    static const act_mes_cell* at(int row, int col) { return act_mes_main->grid[row][col]; }
    // Runs frames until the page is complete; answers the frames run.
    static int until_complete(int limit = 2000)
    {
        int n = 0;
        // The limit keeps a page that never completes from hanging the run; the caller then gets
        // the limit back as its frame count.
        while (!m()->page_cnt && n < limit) {
            act_mes_ctrl();
            ++n;
        }
        return n;
    }
    static std::string log_text(int i) { return mes_log.line[i].text; }
};

TEST_F(MesTest, WideLineShowsNameThenTextWithoutBracketsPausesAndPlaysItsVoice)
{
    // The line carries all the markup at once: a name, a bracketed text, a pause mark WA0030 and a
    // voice label. The name goes to row 0 and the text starts in row 2, indented by one character
    // of 26 pixels, so its first cell is at x = 26, y = 2 * 26 = 52.
    const char* line = "名前「本文WA0030続き」[VID_VLS_C01_A_001]";
    act_mes_line(line);
    EXPECT_STREQ(m()->name, "名前");
    EXPECT_STREQ(m()->voice, VOICE);
    ASSERT_NE(at(0, 0), nullptr);
    EXPECT_EQ(at(0, 0)->code, ch("名"));
    EXPECT_EQ(at(0, 1)->x, 26);
    EXPECT_EQ(at(1, 0), nullptr);
    ASSERT_NE(at(2, 0), nullptr);
    EXPECT_EQ(at(2, 0)->code, ch("本")) << "the opening bracket is stripped";
    EXPECT_EQ(at(2, 0)->x, 26);
    EXPECT_EQ(at(2, 0)->y, 52);
    // The pause is kept on the character before the mark, in units of 16 per frame: WA0030 gives
    // 30 * 16 = 480.
    EXPECT_EQ(at(2, 1)->wait, 30u * 16);
    EXPECT_EQ(at(2, 3)->code, ch("き"));
    EXPECT_EQ(at(2, 4), nullptr) << "the closing bracket is stripped";
    ASSERT_EQ(mes_log.count, 1);
    EXPECT_EQ(log_text(0), line);
    EXPECT_NE(m()->voice_handle, 0);

    // Speed 10: one character a frame; the name's row at once.
    int revealed_at[4] = {};
    for (int frame = 1; frame <= 60; ++frame) {
        act_mes_ctrl();
        if (frame == 1) {
            EXPECT_TRUE(at(0, 1)->revealed) << "the name's row shows at once";
            EXPECT_FALSE(at(2, 0)->revealed);
        }
        // Notes only the first frame in which each character is seen revealed, so the differences
        // below are the delays between neighbours.
        for (int c = 0; c < 4; ++c)
            if (!revealed_at[c] && at(2, c)->revealed)
                revealed_at[c] = frame;
    }
    EXPECT_EQ(revealed_at[1] - revealed_at[0], 1);
    EXPECT_EQ(revealed_at[2] - revealed_at[1], 31) << "30 frames of pause after the marked character";
    EXPECT_EQ(revealed_at[3] - revealed_at[2], 1);
    EXPECT_EQ(m()->btn_spr[ACT_MES_BTN_VOICE]->u, 256) << "the voice button shows as active while it plays";
}

TEST_F(MesTest, EndTestBySpeedSkipAutoAndInstantDisplay)
{
    // The text has two characters and completes after three steps: 3 frames at speed 10, 18 at
    // speed 4 (steps of 6), 30 at speed 0 (steps of 10). The wait after that equals the speed in
    // use, which in auto mode is auto_speed. Skip mode and instant display need one frame and no
    // wait. A 0 in frames_to_complete leaves that count unchecked.
    struct row {
        uint32_t speed, auto_speed;
        int mode;
        uint8_t instant;
        int frames_to_complete, frames_after;
    } rows[] = {
        {10, 10, ACT_MES_BTN_NONE, 0, 3, 10},
        {4, 10, ACT_MES_BTN_NONE, 0, 18, 4},
        {0, 10, ACT_MES_BTN_NONE, 0, 30, 0},
        {10, 10, ACT_MES_BTN_SKIP, 0, 1, 0},
        {10, 10, ACT_MES_BTN_NONE, 1, 1, 0},
        {10, 3, ACT_MES_BTN_AUTO, 0, 0, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "speed " << r.speed << " mode " << r.mode << " instant " << int(r.instant));
        sys_file.mes_speed = r.speed;
        sys_file.mes_auto_speed = r.auto_speed;
        sys_file.mes_instant = r.instant;
        act_mes_clear();
        // The mode and timer are set by hand before the line is added, so that no row starts with
        // what the row before it left.
        m()->btn_mode = r.mode;
        m()->reveal_timer = 0;
        act_mes_line("ＡＢ");
        const int frames = until_complete();
        if (r.frames_to_complete) {
            EXPECT_EQ(frames, r.frames_to_complete);
        }
        int after = 0;
        while (!act_mes_is_end() && after < 100) {
            act_mes_ctrl();
            ++after;
        }
        EXPECT_EQ(after, r.frames_after);
    }
    // The current window is taken away only for this one call and put back afterwards, as later
    // code looks the window up through the same pointer.
    act_mes* keep = act_mes_cur;
    act_mes_cur = nullptr;
    EXPECT_EQ(act_mes_is_end(), 1) << "without a window";
    act_mes_cur = keep;
}

TEST_F(MesTest, SpeedZeroRevealsACharacterEveryTenFrames)
{
    sys_file.mes_speed = 0;
    act_mes_line("ＡＢＣ");
    // Indexed by frame number from 1, so entry 0 stays unused. Each entry sums the three revealed
    // flags.
    int shown[31] = {};
    for (int f = 1; f <= 30; ++f) {
        act_mes_ctrl();
        shown[f] = at(0, 0)->revealed + at(0, 1)->revealed + at(0, 2)->revealed;
    }
    EXPECT_EQ(shown[9], 0);
    EXPECT_EQ(shown[10], 1);
    EXPECT_EQ(shown[19], 1);
    EXPECT_EQ(shown[20], 2);
    EXPECT_EQ(shown[30], 3);
}

TEST_F(MesTest, SkipModeAndTheSkipSwitchPlayNoVoiceAndDropPauses)
{
    // Skip mode silences the voice but leaves the pause in the cell, while the skip switch removes
    // both. The override cancels the switch, so the last row behaves like the first.
    struct row {
        int mode;
        uint32_t wait_skip;
        int override_on;
        bool plays, waits;
    } rows[] = {
        {ACT_MES_BTN_NONE, 0, 0, true, true},
        {ACT_MES_BTN_SKIP, 0, 0, false, true},
        {ACT_MES_BTN_NONE, 1, 0, false, false},
        {ACT_MES_BTN_NONE, 1, 1, true, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " skip switch " << r.wait_skip << " override "
                                        << r.override_on);
        sys_file.mes_wait_skip = r.wait_skip;
        evt_skip_override = r.override_on;
        act_mes_clear();
        m()->btn_mode = r.mode;
        act_mes_line("名前「本WA0030文」[VID_VLS_C01_A_001]");
        EXPECT_EQ(m()->voice_handle != 0, r.plays);
        EXPECT_EQ(at(2, 0)->wait != 0, r.waits);
        EXPECT_STREQ(m()->voice, VOICE) << "the label is kept for the replay button";
    }
}

TEST_F(MesTest, BoxTypeScrollsWhenItsFourthRowIsRead)
{
    act_mes_type_box();
    EXPECT_EQ(m()->rows, 3);
    // Four rows go into a window of three. Nothing moves while the first three are read; reaching
    // the fourth shifts every row up by one, so "２" ends in row 0 and "４" in row 2 at y = 2 * 26 =
    // 52.
    act_mes_text_add("１CR２CR３CR４");
    int frames = 0;
    while (!at(2, 0)->revealed && frames < 20) {
        act_mes_ctrl();
        ++frames;
    }
    EXPECT_EQ(at(0, 0)->code, ch("１")) << "three rows fit without scrolling";
    until_complete();
    ASSERT_NE(at(0, 0), nullptr);
    EXPECT_EQ(at(0, 0)->code, ch("２"));
    EXPECT_EQ(at(0, 0)->y, 0);
    EXPECT_EQ(at(1, 0)->code, ch("３"));
    EXPECT_EQ(at(2, 0)->code, ch("４"));
    EXPECT_EQ(at(2, 0)->y, 52);
    EXPECT_TRUE(at(2, 0)->revealed);
    EXPECT_EQ(at(3, 0), nullptr);

    // Box positions by code.
    const struct {
        // Codes outside 0 to 3 are covered as well: -1 lands where code 2 does, and 7 has a place
        // of its own.
        int code, x, y;
    } places[] = {{0, 328, 0}, {1, 328, 300}, {2, 328, 572}, {3, 328, 296}, {-1, 328, 572}, {7, 330, 592}};
    for (const auto& p : places) {
        act_mes_type_box_at(p.code);
        EXPECT_EQ(m()->x, p.x) << p.code;
        EXPECT_EQ(m()->y, p.y) << p.code;
        EXPECT_EQ(act_mes_type_get(), 1);
    }
}

TEST_F(MesTest, ClearMarkerReturnsToRowZero)
{
    // "CL" only moves the writing place back to the top: "Ｃ" takes over the cell of "Ａ", while "Ｂ"
    // stays in row 1. The page must still complete with a cell replaced in this way.
    act_mes_text_add("ＡCRＢCLＣ");
    ASSERT_NE(at(0, 0), nullptr);
    EXPECT_EQ(at(0, 0)->code, ch("Ｃ"));
    EXPECT_EQ(at(0, 0)->x, 0);
    EXPECT_EQ(at(0, 0)->y, 0);
    EXPECT_EQ(at(1, 0)->code, ch("Ｂ"));
    EXPECT_LT(until_complete(), 50);
    EXPECT_TRUE(at(0, 0)->revealed);
}

TEST_F(MesTest, RowsPastTheGridAndOverlongTextsAreCut)
{
    // Seventy line breaks would put the character in row 70, but the last row allowed is 63, at y
    // = 63 * 26 = 1638. The window records the drop in row_dropped and must still complete.
    std::string many;
    for (int i = 0; i < 70; ++i)
        many += "CR";
    many += "Ａ";
    act_mes_text_add(many.c_str());
    for (const act_mes_cell& c : m()->cells)
        if (c.state) {
            EXPECT_LE(c.y, 63 * 26);
        }
    EXPECT_EQ(m()->row_dropped, 1);
    EXPECT_LT(until_complete(), 200);

    act_mes_clear();
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += "名";
    line += "「";
    for (int i = 0; i < 300; ++i)
        line += "本";
    line += "」[V";
    for (int i = 0; i < 300; ++i)
        line += "X";
    line += "]";
    act_mes_line(line.c_str());
    EXPECT_LE(std::strlen(m()->name), 255u);
    EXPECT_EQ(std::strlen(m()->name) % 2, 0u) << "cut on a character boundary";
    EXPECT_LE(std::strlen(m()->voice), 255u);
    int cells = 0;
    for (const act_mes_cell& c : m()->cells)
        cells += c.state != 0;
    // Name and text are 600 bytes each and are both cut to at most 255. With two bytes a character
    // that leaves 127 whole characters, or 254 bytes, for each.
    EXPECT_LE(cells, 127 + 127);
}

TEST_F(MesTest, LogDropsItsOldestHalfAndCutsLongLines)
{
    for (int i = 0; i < 1009; ++i)
        mes_log_add(("line " + std::to_string(i)).c_str());
    EXPECT_EQ(mes_log.count, 497);
    EXPECT_EQ(log_text(0), "line 512");
    EXPECT_EQ(log_text(496), "line 1008");

    std::string big;
    for (int i = 0; i < 600; ++i)
        big += "あ";
    mes_log_add(big.c_str());
    // 600 characters are 1200 bytes; the cut leaves 511 whole ones, 1022 bytes. The line sits at
    // index 497 because that was the count before it was added.
    EXPECT_EQ(std::strlen(mes_log.line[497].text), 1022u);
    mes_log_clear();
    EXPECT_EQ(mes_log.count, 0);
    // Every line is clear again, those the drop left behind past the count too.
    for (int i = 0; i < MES_LOG_ROOM; ++i)
        ASSERT_TRUE(mes_log.line[i].used == 0 && mes_log.line[i].text[0] == 0 && mes_log.line[i].voiced == 0) << i;
    mes_log_add("again");
    mes_log_clear();
    EXPECT_EQ(mes_log.line[0].text[0], 0);
}

TEST_F(MesTest, ThumbLengthAndOffset)
{
    // Up to five lines the thumb fills the track of 600. Beyond that its length is 600 / count,
    // but at least 32, and the offset is (600 - len) * pos / (count - 1): for 100 lines at 50, 568
    // * 50 / 99 = 286 rounded down.
    const struct {
        int count, pos, len, ofs;
    } rows[] = {{0, 0, 600, 0}, {3, 0, 600, 0}, {5, 4, 600, 0}, {6, 0, 100, 0}, {6, 5, 100, 500},
                {1000, 0, 32, 0}, {1000, 999, 32, 568}, {100, 50, 32, 286}};
    for (const auto& r : rows) {
        int len = 0, ofs = 0;
        mes_log_thumb(r.count, r.pos, &len, &ofs);
        EXPECT_EQ(len, r.len) << r.count << " at " << r.pos;
        EXPECT_EQ(ofs, r.ofs) << r.count << " at " << r.pos;
    }
}

TEST_F(MesTest, LogViewShowsLinesReplaysAVoiceAndRestoresTheWindow)
{
    act_mes_line("甲「一」");
    act_mes_line("乙「二」[VID_VLS_C01_A_001]");
    act_mes_line("丙「三」");
    act_mes_type_box();
    act_mes_text_add("ＡＢ");
    // Position and writing place are saved because closing the log has to bring the window back
    // exactly as it was, in the middle of a text.
    const int x = m()->x, y = m()->y, col = m()->put_col, row = m()->put_row;

    mes_log_open();
    ASSERT_EQ(mes_log_v.open, 1);
    EXPECT_EQ(m()->log_open, 1);
    EXPECT_EQ(act_mes_cur, m());
    EXPECT_EQ(mes_log_v.pos, 0);
    EXPECT_EQ(mes_log_v.thumb_len, 600);
    for (int i = 0; i < 3; ++i) {
        act_mes* w = mes_log_find(i);
        ASSERT_NE(w, nullptr) << i;
        // Log rows lie 112 pixels apart from y = 18, so row 1 starts at 130; the mouse and
        // highlight checks further down rely on this.
        EXPECT_EQ(w->y, 18 + 112 * i);
        EXPECT_EQ(w->log_win, 1);
    }
    EXPECT_EQ(mes_log_find(3), nullptr);
    act_mes* voiced = mes_log_find(1);
    // A green of 192 instead of 255 sets a line with a voice apart from the others.
    EXPECT_EQ(voiced->colour.g, 192);
    EXPECT_EQ(mes_log_find(0)->colour.g, 255);
    EXPECT_EQ(mes_log.line[1].voiced, 1);
    EXPECT_EQ(mes_log.count, 3) << "laying lines out adds nothing to the log";
    ASSERT_NE(voiced->grid[0][0], nullptr);
    EXPECT_EQ(voiced->grid[0][0]->code, ch("乙"));
    EXPECT_EQ(voiced->grid[0][1]->code, ch("「")) << "in the log the text follows the name unchanged";
    EXPECT_TRUE(voiced->grid[0][2]->revealed);

    // The thumb fills the track: a click there starts a drag that cannot
    // move anything, and the release ends it.
    g_MouseX = 1265;
    g_MouseY = 400;
    // Both words are set: the trigger starts the drag, and the hold keeps it going after the
    // trigger is cleared for the next frame.
    g_BtnTrigger = g_BtnHold = BTN_DECIDE;
    mes_log_ctrl();
    EXPECT_EQ(mes_log_v.drag, 1);
    g_BtnTrigger = 0;
    g_MouseY = 600;
    mes_log_ctrl();
    EXPECT_EQ(mes_log_v.pos, 0);
    no_input();
    mes_log_ctrl();
    EXPECT_EQ(mes_log_v.drag, 0);

    // Hover row 1 and decide: highlight there, its voice again.
    voice_stop();
    g_MouseX = 600;
    g_MouseY = 18 + 112 + 50;
    hit_ctrl();
    mes_log_ctrl();
    EXPECT_EQ(mes_log_v.hover, 1);
    ASSERT_NE(mes_log_v.highlight, nullptr);
    EXPECT_EQ(mes_log_v.highlight->visible, 1);
    EXPECT_EQ(mes_log_v.highlight->y, 130);
    // Zeroed so that a handle found afterwards can only come from the replay.
    voiced->voice_handle = 0;
    g_BtnTrigger = BTN_DECIDE;
    mes_log_ctrl();
    EXPECT_NE(voiced->voice_handle, 0);
    no_input();

    g_BtnTrigger = BTN_CANCEL;
    mes_log_ctrl();
    no_input();
    EXPECT_EQ(mes_log_v.open, 0);
    EXPECT_EQ(act_mes_cur, m());
    EXPECT_EQ(m()->log_open, 0);
    EXPECT_EQ(m()->type, 1);
    EXPECT_EQ(m()->x, x);
    EXPECT_EQ(m()->y, y);
    EXPECT_EQ(m()->put_col, col);
    EXPECT_EQ(m()->put_row, row);
}

TEST_F(MesTest, LogViewScrollsByWheelButtonsAndTrack)
{
    for (int i = 0; i < 1000; ++i)
        mes_log_add(("ＡＢ" + std::to_string(i)).c_str());
    mes_log_open();
    // The view opens at the end, 1000 - 6 = 994, and the steps below never get past it.
    EXPECT_EQ(mes_log_v.pos, 994);
    EXPECT_EQ(mes_log_v.thumb_len, 32);
    // The steps run in sequence, each from the position the last one left. The wheel and the bits
    // 0x100000 and 0x200000 move one line, while 0x400000 and 0x800000 move five.
    const struct {
        uint32_t repeat;
        int wheel;
        int pos;
    } steps[] = {{0, 120, 993}, {0, -120, 994}, {0x400000, 0, 989}, {0x100000, 0, 988}, {0x800000, 0, 993},
                 {0x200000, 0, 994}};
    for (const auto& s : steps) {
        g_BtnRepeat = s.repeat;
        g_MouseWheel = s.wheel;
        mes_log_ctrl();
        EXPECT_EQ(mes_log_v.pos, s.pos) << s.repeat << " " << s.wheel;
        ASSERT_NE(mes_log_find(s.pos), nullptr);
    }
    no_input();
    g_MouseX = 1265;
    g_MouseY = 38 + 300;
    g_BtnTrigger = BTN_DECIDE;
    mes_log_ctrl();
    // A click 300 pixels down the track, which begins at y = 38, is scaled in integers over the
    // thumb's travel of 568: 3000000 / 568 = 5281, then 5281 * 1000 / 10000 = 528.
    EXPECT_EQ(mes_log_v.pos, (300 * 10000 / 568) * 1000 / 10000);
    no_input();
    mes_log_close();
    EXPECT_EQ(mes_log_v.open, 0);
}

TEST_F(MesTest, SystemMessageQueueLimitsAndLayouts)
{
    sys_mes_clear();
    EXPECT_EQ(sys_mes.flag_a, 1);
    EXPECT_EQ(sys_mes.flag_b, 1);
    // SetUp left the window shown, so it is hidden first; otherwise the check could not tell
    // whether sys_mes_open showed it.
    act_mes_draw_off();
    sys_mes_open();
    EXPECT_EQ(m()->shown, 0) << "an empty queue stays hidden";
    EXPECT_EQ(sys_mes.open, 0);

    // sys_mes_cat writes to the line at the current count, and the test advances the count itself.
    // Once 256 lines are full, the "Ｂ" that follows is dropped and leaves both lines and count
    // unchanged.
    for (int i = 0; i < 256; ++i) {
        sys_mes_cat("Ａ");
        ++sys_mes.count;
    }
    sys_mes_cat("Ｂ");
    EXPECT_EQ(sys_mes.count, 256);
    for (const auto& l : sys_mes.line)
        EXPECT_STREQ(l, "Ａ");
    sys_mes_open();
    EXPECT_EQ(m()->shown, 1);
    EXPECT_EQ(sys_mes_is_end(), 0) << "the shown index never reaches the count by itself";

    sys_mes_clear();
    for (int i = 0; i < 200; ++i)
        sys_mes_cat("あ");
    EXPECT_EQ(std::strlen(sys_mes.line[0]), 318u) << "cut on a character boundary before 320 bytes";

    sys_mes_init_evt();
    EXPECT_EQ(m()->x, 328);
    EXPECT_EQ(m()->y, 572);
    EXPECT_EQ(sys_mes.mode, 2);
    // Moved by hand so that a second placing would show; the 0 returned and the unchanged y prove
    // there was none.
    m()->y = 100;
    EXPECT_EQ(sys_mes_pos_evt(), 0);
    EXPECT_EQ(m()->y, 100) << "the second call moves nothing";

    sys_mes_init_btl();
    EXPECT_EQ(m()->x, 320);
    EXPECT_EQ(m()->y, 466);
    EXPECT_EQ(m()->battle, 1);
    EXPECT_EQ(m()->rows, 5);
    EXPECT_EQ(sys_mes.rows, 5);
    act_mes* keep = act_mes_cur;
    act_mes_cur = nullptr;
    sys_mes_clear();
    EXPECT_EQ(sys_mes_is_end(), 1) << "no window counts as passed";
    act_mes_cur = keep;
}

}  // namespace
