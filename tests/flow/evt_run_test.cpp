// The line parser and the event runner, headless: scripts are built with
// the script writer, loaded as the two script files and played frame by
// frame with scripted decide presses under a frame watchdog. Checks what the
// window showed (the message log), layers, save bytes, return codes and the
// script errors of the faults a script can cause.
#include "app/act_mes.h"
#include "app/fade.h"
#include "app/game_main.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/sys_mes.h"
#include "app/tex.h"
#include "app/voice.h"
#include "app/waku.h"
#include "flow/evt_run.h"
#include "flow/evt_state.h"
#include "flow/mes_dat.h"
#include "flow/mes_parse.h"
#include "flow/save.h"
#include "platform/input_words.h"
#include "tools/lib/mes_writer.h"

#include "cp932.h"

#include "app/sound_app_fixture.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Narrow literals are compiled to CP932: the scripts here are already the
// bytes a script file holds.
std::string sj(const std::string& text) { return text; }

std::vector<uint8_t>& save_buf()
{
    static std::vector<uint8_t> buf(GAMEFLAG_SIZE);
    return buf;
}

struct script {
    std::string label;
    std::vector<std::string> lines;
};

struct played {
    int code = -1;        // the last non-zero code of evt_main (or 2 from the wait)
    int frames = 0;
    std::vector<std::string> lines;  // story lines shown
    bool hung = false;
};

struct EvtTest : SoundAppFixture {
    void SetUp() override
    {
        SoundAppFixture::SetUp();
        Start();
        voice_init();
        spr_clear_all();
        rend_clear_all();
        tex_clear_all();
        hit_init();
        waku_init();
        mes_log_clear();
        std::memset(&sys_mes, 0, sizeof sys_mes);
        fade_init();
        game_frame_fps = 60;
        sys_file.mes_speed = 10;
        sys_file.mes_instant = 1;
        sys_file.script_skip = 0;
        no_input();
        act_mes_init();
        std::fill(save_buf().begin(), save_buf().end(), 0);
        save_rec = reinterpret_cast<gameflag_rec*>(save_buf().data());
        evt_label_reset();
        evt = evt_state_t{};
        evt.alpha_time = 30;
        evt_list_clear();
        evt_script_error_count = 0;
    }
    void TearDown() override
    {
        evt_stop();
        act_mes_free();
        for (rend_obj& o : rend_pool)
            rend_free(&o);
        fade_free();
        mes_dat_free();
        save_rec = nullptr;
        voice_free_all();
        no_input();
        SoundAppFixture::TearDown();
    }
    static void no_input()
    {
        g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
        g_MouseX = g_MouseY = -1;
        g_MouseWheel = 0;
    }
    // Loads the scripts as file 0 (and file 1); labels get numbers from 900
    // in order, "OFF" stays 0.
    void load(const std::vector<script>& f0, const std::vector<script>& f1 = {})
    {
        int no = 900;
        std::set<std::string> seen;
        mes_writer w0, w1;
        w0.event("OFF", {"#END"});
        for (auto* f : {&f0, &f1})
            for (const script& s : *f) {
                if (!seen.count(s.label) && s.label != "OFF")
                    evt_label_set(no++, s.label.c_str());
                seen.insert(s.label);
                std::vector<std::string> lines;
                for (const std::string& l : s.lines)
                    lines.push_back(sj(l));
                (f == &f0 ? w0 : w1).event(s.label, lines);
            }
        mes_dat_reset();
        std::string err;
        const bytes_t b0 = w0.build(), b1 = w1.build();
        ASSERT_TRUE(mes_dat_load_buffer(0, MES_LABEL_00, b0.data(), b0.size(), err)) << err;
        ASSERT_TRUE(mes_dat_load_buffer(1, MES_LABEL_01, b1.data(), b1.size(), err)) << err;
    }
    static int no(const char* label) { return mes_label_find(label); }
    // Plays an event to its end: decide is pressed on every `every`-th frame
    // (0: never); `answer` is the choice row picked when a choice is open.
    // The watchdog fails a run that makes no end within `limit` frames.
    played play(const char* label, int every = 2, int answer = 0, int limit = 3000)
    {
        played p;
        const int start_log = mes_log.count;
        evt_play(no(label));
        int state = 0;
        for (p.frames = 1; p.frames <= limit; ++p.frames) {
            g_BtnTrigger = every && p.frames % every == 0 ? BTN_DECIDE : 0;
            if (evt_sel_win && evt_sel_win->hit)
                evt_sel_win->hit->current = answer;
            int r;
            if (state == 0) {
                r = evt_main();
                if (r == EVT_LINE) {
                    state = 1;
                } else if (r != EVT_RUNNING) {
                    p.code = r;
                    break;
                }
            } else {
                r = evt_mes_wait();
                if (r == 1)
                    state = 0;
                else if (r == 2) {
                    p.code = 2;
                    break;
                }
            }
            act_mes_ctrl();
            evt_fx_step();
            fade_ctrl();
        }
        p.hung = p.frames > limit;
        for (int i = start_log; i < mes_log.count; ++i)
            p.lines.push_back(mes_log.line[i].text);
        no_input();
        return p;
    }
};

// The command table: its size, its distinct ids, its end row, the rows that
// always run and its synonyms.
TEST(MesCmd, TableRowsIdsAndMasks)
{
    std::set<int> ids;
    int rows = 0;
    for (const mes_cmd* c = mes_cmd_tbl; c->id != -1; ++c, ++rows) {
        ids.insert(c->id);
        const bool always = c->id == 89 || c->id == 90 || (c->id >= 226 && c->id <= 287);
        EXPECT_EQ(c->mask, always ? 0 : 1) << c->name;
    }
    EXPECT_EQ(rows, MES_CMD_ROWS);
    EXPECT_EQ(ids.size(), 253u);
    for (int missing : {2, 62, 141, 170, 204, 288})
        EXPECT_EQ(ids.count(missing), 0u) << missing;
    const struct {
        const char* name;
        int id;
    } names[] = {{"CG0_ON", 40}, {"CG", 40}, {"FADE_OFF", 65}, {"BGM_STOP", 67}, {"CL", 107}, {"AL_WAIT", 305},
                 {"FSEL_9", 287}, {"CG3_AOUT", 301}, {"DAN_SET", 320}, {"VS_A", 208}, {"VS_B", 209}};
    for (const auto& n : names) {
        const int row = mes_cmd_find(n.name);
        ASSERT_GE(row, 0) << n.name;
        EXPECT_EQ(mes_cmd_tbl[row].id, n.id) << n.name;
    }
    EXPECT_LT(mes_cmd_find("bg"), 0) << "names are case-sensitive";
}

TEST(MesLookups, MusicFlagsAndPictures)
{
    EXPECT_EQ(evt_bgm_no_get(sj("ＬＸ＿タイトル").c_str()), 1);
    EXPECT_EQ(evt_bgm_no_get(sj("ＬＸ＿Ｈシーンソフト").c_str()), 4);
    EXPECT_EQ(evt_bgm_no_get(sj("ＴＸ＿エロ").c_str()), 9);
    EXPECT_EQ(evt_bgm_no_get(sj("ＷＤ＿エロ２").c_str()), 14);
    EXPECT_EQ(evt_bgm_no_get(""), 0);
    EXPECT_EQ(evt_bgm_no_get(sj("なし").c_str()), 0) << "slot 0 is no music";
    EXPECT_EQ(evt_ext_find("PARTY_TUTO"), 47);
    EXPECT_EQ(evt_ext_find("RU_EX_SDPOS"), 51);
    EXPECT_EQ(evt_ext_find("NONE"), -1);
    EXPECT_EQ(evt_stand_find("NONE"), -1);
    ASSERT_GE(evt_stand_find(sj("黒").c_str()), 0);
    EXPECT_STREQ(evt.pic_label, "CID_KURO");
}

struct parse_case {
    const char* line;  // UTF-8
    int result;
    const char* pic_label;  // null: not checked
    int flash, wait;        // -1: not checked
};

TEST_F(EvtTest, ParserResultsAndArguments)
{
    load({{"E", {"x"}}});
    evt_start(no("E"));
    const parse_case cases[] = {
        {"#END", 0, nullptr, -1, -1},
        {"#ENDE", 0, nullptr, -1, -1},
        {"#ENDING1", 3, nullptr, -1, -1},
        {"本文", 2, nullptr, -1, -1},
        {"#BG:黒", 6, "CID_KURO", -1, -1},
        {"#BG:仮", 6, "CID_BG_00", -1, -1},
        {"#BG:ABC", 6, "CID_ABC", -1, -1},
        {"#CFL", 11, nullptr, 30, -1},
        {"#CFL:1:2:3:0", 11, nullptr, 0, -1},
        {"#WFL:0", 12, nullptr, 30, -1},
        {"#WHITE_OUT:12", 15, nullptr, 12, -1},
        {"#WAIT:960", 100, nullptr, -1, 960},
        {"#WAIT", 100, nullptr, -1, 0},
    };
    for (const parse_case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mes_parse(sj(c.line).c_str()), c.result);
        if (c.pic_label) {
            EXPECT_STREQ(evt.pic_label, c.pic_label);
        }
        if (c.flash >= 0) {
            EXPECT_EQ(evt.flash_time, c.flash);
        }
        if (c.wait >= 0) {
            EXPECT_EQ(evt.wait_time, c.wait);
        }
    }
    EXPECT_EQ(mes_parse("#CFL"), 11);
    EXPECT_EQ(evt.cfl_r + evt.cfl_g + evt.cfl_b, 0) << "opaque black";
    mes_parse("#SE:RU_OK");
    EXPECT_STREQ(evt.se_label, "SEID_RU_OK");
    mes_parse("#SE:NOT_THERE");
    EXPECT_STREQ(evt.se_label, "SEID_RU_OK") << "an unknown name keeps the label";
    EXPECT_EQ(evt_script_error_count, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mes_parse("#bg:X"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "DID_MES_00_DAT: E line 1: unknown command: #bg:X\n");
    EXPECT_EQ(evt_script_error_count, 1);
}

// A line's command and first argument as the look-ahead reads them, with
// nothing of the event state touched and no fault reported; and the
// pictures of the lines ahead asked for (tex_ahead) once per line the
// runner stands on, none that a layer shows.
TEST_F(EvtTest, TheLinesAheadAskForTheirPicturesAndLeaveTheStateAlone)
{
    load({{"E", {"#BG:草原", "a", "#WCG:DEMO_CG01", "b", "#STM:C01", "c"}}});
    evt_start(no("E"));
    const struct {
        const char* line;
        int id;
        const char* arg;
    } cases[] = {
        {"#BG:草原", CMD_BG, "草原"},  {"#XCG:DEMO_CG01", CMD_XCG, "DEMO_CG01"}, {"#CFL:1:2:3", CMD_CFL, "1"},
        {"#VSEL:右:左", CMD_VSEL, "右"}, {"#CG_CLR", CMD_CG_CLR, ""},           {"本文", -1, ""},
        {"#END", -1, ""},              {"#NOPE:X", -1, ""},
    };
    std::strcpy(evt.pic_label, "CID_BEFORE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string arg = "untouched";
        EXPECT_EQ(mes_line_cmd(sj(c.line).c_str(), &arg), c.id);
        if (c.id >= 0) {
            EXPECT_EQ(arg, c.arg);
        }
    }
    EXPECT_STREQ(evt.pic_label, "CID_BEFORE");
    EXPECT_EQ(evt_script_error_count, 0);

    tex_ahead_release();
    evt_play(no("E"));
    ASSERT_EQ(evt_main(), EVT_LINE);
    // Asked from the first line: the background (shown at once, so taken
    // from the queue), the white flash, the picture and the stand.
    EXPECT_EQ(tex_ahead_waiting(), 3);
    evt_main();
    EXPECT_EQ(tex_ahead_waiting(), 3) << "the same line is not looked at again";
    tex_ahead_release();
}

// An option text is cut at 63 bytes on a character boundary.
TEST_F(EvtTest, OptionTextsAreCutOnACharacterBoundary)
{
    load({{"E", {"x"}}});
    evt_start(no("E"));
    std::string longest = "A";
    for (int i = 0; i < 40; ++i)
        longest += "麻";
    ASSERT_EQ(mes_parse(sj("#VSEL:" + longest + ":B").c_str()), CMD_VSEL);
    EXPECT_EQ(evt.sel_cnt, 2);
    EXPECT_EQ(std::strlen(evt.sel_text[0]), 63u);
    ASSERT_EQ(mes_parse(sj("#VSEL:A" + longest + ":B").c_str()), CMD_VSEL);
    EXPECT_EQ(std::strlen(evt.sel_text[0]), 62u) << "the character that would straddle byte 63 is dropped";
    EXPECT_STREQ(evt.sel_text[1], "B");
}

// A choice never shows the rows of an earlier one: a shorter list leaves the
// later rows empty, and the ten-row marker gives ten rows, empty from the
// marker on, each of which can be chosen.
TEST_F(EvtTest, AChoiceShowsNoRowsOfAnEarlierChoice)
{
    load({{"E", {"x"}}});
    evt_start(no("E"));
    ASSERT_EQ(mes_parse(sj("#SEL:甲:乙:丙:丁").c_str()), CMD_SEL);
    ASSERT_EQ(mes_parse(sj("#VSEL:一:二").c_str()), CMD_VSEL);
    EXPECT_EQ(evt.sel_cnt, 2);
    EXPECT_STREQ(evt.sel_text[2], "");
    EXPECT_EQ(evt.sel_enable[2], 0);
    ASSERT_EQ(mes_parse(sj("#SEL:甲:乙:丙:丁").c_str()), CMD_SEL);
    ASSERT_EQ(mes_parse(sj("#SEL:戊:嫁選択ＲＵ３Ａ:己").c_str()), CMD_SEL);
    EXPECT_EQ(evt.sel_cnt, 10);
    EXPECT_EQ(std::string(evt.sel_text[0]), sj("戊"));
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_STREQ(evt.sel_text[i], "");
        }
        EXPECT_EQ(evt.sel_enable[i], 1);
    }
    EXPECT_EQ(evt.sel_enable[10], 0);
}

// A visual choice with three blocks plays exactly the chosen block; a
// masked "#END" and masked commands in the other blocks are passed over.
TEST_F(EvtTest, VselPlaysTheChosenBlock)
{
    load({{"E", {"#VSEL:一:二:三", "#VSEL_0", "零の行", "#VSEL_1", "一の行", "#BGM_OFF", "#VSEL_2", "二の行",
                 "#VSEL_3", "#END", "#VEND", "後の行"}}});
    for (int answer = 0; answer < 3; ++answer) {
        mes_log_clear();
        const played p = play("E", 2, answer);
        ASSERT_FALSE(p.hung);
        EXPECT_EQ(p.code, 2) << "the wait after the last line answers 2";
        const char* block[] = {"零の行", "一の行", "二の行"};
        EXPECT_EQ(p.lines, (std::vector<std::string>{block[answer], "後の行"})) << answer;
    }
    EXPECT_EQ(evt_script_error_count, 0);
}

// Where a picture stands after the window-type commands: TYPE_W as the first
// line widens the window and leaves the pictures in place; later in the
// event TYPE_W moves them aside and leaves the window as it is; TYPE_R moves
// them at once.
TEST_F(EvtTest, WindowTypesPlaceThePictures)
{
    struct row {
        const char* name;
        std::vector<std::string> lines;
        int cg_x;
        int window_type;  // 0 wide, 1 box
    };
    const row rows[] = {
        {"FirstW", {"#TYPE_W", "#CG0:DEMO_CG01", "a"}, 0, 0},
        {"FirstH", {"#TYPE_H", "#CG0:DEMO_CG01", "a"}, 0, 0},
        {"FirstR", {"#TYPE_R", "#CG0:DEMO_CG01", "a"}, 100, 1},
        {"LaterW", {"#TYPE_I", "#TYPE_W", "#CG0:DEMO_CG01", "a"}, 100, 1},
        {"LaterI", {"#TYPE_W", "#TYPE_R", "#TYPE_I", "#CG0:DEMO_CG01", "a"}, 0, 1},
        {"WideLaterW", {"#TYPE_W", "#TYPE_W", "#CG0:DEMO_CG01", "a"}, 100, 0},
    };
    std::vector<script> scripts;
    for (const row& r : rows)
        scripts.push_back({r.name, r.lines});
    load(scripts);
    for (const row& r : rows) {
        act_mes_type_wide();
        evt_play(no(r.name));
        ASSERT_EQ(evt_main(), EVT_LINE) << r.name;
        ASSERT_TRUE(evt_layers.slot[0].main) << r.name;
        EXPECT_EQ(evt_layers.slot[0].main->x, r.cg_x) << r.name;
        EXPECT_EQ(act_mes_type_get(), r.window_type) << r.name;
        evt_stop();
    }
}

// Flags and save bytes: EVENT_FLAG_ON with PARTY_TUTO sets byte 10207; the
// seen mark; SAVE_STOP and the music auto-stop words; FSEL branches by the
// flag's value.
TEST_F(EvtTest, FlagsSeenMarksAndSaveWords)
{
    evt_flag_set(3, "MET");
    load({{"E", {"#EVENT_FLAG_ON:PARTY_TUTO", "#SAVE_STOP_ON", "#BGM_AUTOSTOP_ON", "#EVENT_FLAG_END:MET",
                 "#FSEL:MET", "#FSEL_ON", "旗あり", "#FSEL_OFF", "旗なし", "#FEND", "#FSEL:UNKNOWN", "#FSEL_OFF",
                 "いつも", "#FEND"}}});
    const played p = play("E");
    ASSERT_FALSE(p.hung);
    const uint8_t* s = save_buf().data();
    EXPECT_EQ(s[10207], 1);
    EXPECT_EQ(s[10163], 100);
    EXPECT_EQ(s[10288 + no("E")], 1) << "seen";
    EXPECT_EQ(s[101 * 4], 1);
    EXPECT_EQ(s[103 * 4], 1);
    EXPECT_EQ(p.lines, (std::vector<std::string>{"旗あり", "いつも"})) << "an unknown flag masks nothing";
}

// CALL keeps a stack of return points: two deep returns twice to the line
// after each CALL; nine deep is refused with a script error.
TEST_F(EvtTest, CallsNestAndReturnToTheLineAfterTheCall)
{
    std::vector<script> s = {{"A", {"A1", "#CALL:B", "A2"}},
                             {"B", {"B1", "#CALL:C", "B2", "#END", "B3"}},
                             {"C", {"C1"}}};
    std::vector<std::string> deep_lines;
    for (int i = 0; i < 10; ++i)
        s.push_back({"D" + std::to_string(i), {"#CALL:D" + std::to_string(i + 1), "d" + std::to_string(i)}});
    s.push_back({"D10", {"d10"}});
    load(s);
    played p = play("A");
    ASSERT_FALSE(p.hung);
    EXPECT_EQ(p.lines, (std::vector<std::string>{"A1", "B1", "C1", "B2", "A2"}));
    EXPECT_EQ(evt_script_error_count, 0);

    testing::internal::CaptureStderr();
    p = play("D0");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(p.hung);
    EXPECT_NE(err.find("D8 line 1: CALL nested more than 8 deep: #CALL:D9"), std::string::npos) << err;
    ASSERT_EQ(p.lines.size(), 9u) << "D9 and D10 never run; d8 .. d0 do";
    EXPECT_EQ(p.lines.front(), "d8");
    EXPECT_EQ(p.lines.back(), "d0");
}

// WAIT 960 lasts a second (60 frames at 60 a second) and a decide ends it.
TEST_F(EvtTest, WaitLastsItsTimeOrUntilDecide)
{
    load({{"E", {"#WAIT:960", "後"}}});
    played p = play("E", 0, 0, 200);
    EXPECT_TRUE(p.hung) << "without decide the line waits";
    ASSERT_EQ(p.lines.size(), 1u);
    evt_stop();
    mes_log_clear();
    evt_play(no("E"));
    int frames = 0;
    while (evt_main() == EVT_RUNNING && frames < 100)
        ++frames;
    EXPECT_EQ(frames, 1 + 60) << "the step that reads WAIT, then 60 frames";
    evt_play(no("E"));
    EXPECT_EQ(evt_main(), EVT_RUNNING);
    g_BtnTrigger = BTN_DECIDE;
    EXPECT_EQ(evt_main(), EVT_RUNNING);
    g_BtnTrigger = 0;
    EXPECT_EQ(evt_main(), EVT_LINE) << "decide ended the wait";
}

// The codes of the short events; after the end, evt_main repeats its code
// and the wait answers 2; FADEIN does not wait; TYPE_H is passed over with
// the scene-skip option.
TEST_F(EvtTest, EndCodesAndWhatComesAfterThem)
{
    load({{"X", {"x", "#EXIT", "not shown"}},
          {"S", {"#SHOP", "s"}},
          {"N", {"#ENDING1", "n"}},
          {"H", {"#TYPE_W", "#TYPE_H", "h"}},
          {"H2", {"#TYPE_H", "h"}},
          {"F", {"#FADEIN", "f"}},
          {"U", {"#NOPE", "u"}}});
    struct {
        const char* label;
        int first;  // evt_main after the start (decide pressed at once)
    } cases[] = {{"S", EVT_SHOP}, {"N", EVT_ENDING1}};
    for (const auto& c : cases) {
        evt_play(no(c.label));
        EXPECT_EQ(evt_main(), c.first) << c.label;
    }
    evt_play(no("F"));
    EXPECT_EQ(evt_main(), EVT_LINE) << "the line after FADEIN is shown while the fade runs";
    EXPECT_NE(fade_state.mode, 0);

    played p = play("X");
    EXPECT_EQ(p.code, EVT_EXIT);
    EXPECT_EQ(evt_main(), EVT_EXIT) << "an ended event stays ended";
    EXPECT_EQ(evt_mes_wait(), 2);
    EXPECT_EQ(p.lines, std::vector<std::string>{"x"});

    testing::internal::CaptureStderr();
    p = play("U");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.code, EVT_ENDED);
    EXPECT_EQ(evt_script_error_count, 1);

    evt_play(no("H"));
    EXPECT_EQ(evt_main(), EVT_TYPE_H);
    sys_file.script_skip = 1;
    evt_play(no("H2"));
    EXPECT_EQ(evt_main(), EVT_LINE);
    EXPECT_EQ(evt_mes_wait(), 2) << "passed over";
    sys_file.script_skip = 0;
}

// A decide press with the pointer on the window's log button opens the log
// view over the line (the line stays); anywhere else it goes on.
TEST_F(EvtTest, AClickOnTheLogButtonOpensTheLogInsteadOfGoingOn)
{
    load({{"L", {"一行目", "二行目"}}});
    const struct {
        int x, y;  // the pointer: the log button of the wide window, or the picture
        int result;
        int view_open;
    } cases[] = {{1026, 598, 0, 1}, {640, 200, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view_open ? "on the log button" : "elsewhere");
        evt_play(no("L"));
        ASSERT_EQ(evt_main(), EVT_LINE);
        g_MouseX = c.x;
        g_MouseY = c.y;
        for (int frame = 0; frame < 30 && !act_mes_is_end(); ++frame)
            act_mes_ctrl();
        act_mes_ctrl();  // the window's hovered button follows the pointer
        ASSERT_TRUE(act_mes_is_end());
        g_BtnTrigger = BTN_DECIDE;
        EXPECT_EQ(evt_mes_wait(), c.result);
        g_BtnTrigger = 0;
        EXPECT_EQ(mes_log_v.open, c.view_open);
        EXPECT_EQ(evt.view_state, c.view_open);
        EXPECT_EQ(mes_log.count, 1) << "no further line was shown";
        if (c.view_open) {
            g_BtnTrigger = BTN_CANCEL;
            EXPECT_EQ(evt_mes_wait(), 0);
            g_BtnTrigger = 0;
            EXPECT_EQ(mes_log_v.open, 0) << "cancel closes the view";
        }
        evt_stop();
        mes_log_clear();
        no_input();
    }
}

// An event number no file defines plays file 0's first row; a label of both
// files plays file 1's.
TEST_F(EvtTest, FileOneReplacesAndUndefinedNumbersPlayRowZero)
{
    load({{"E", {"版0"}}}, {{"E", {"版1"}}});
    EXPECT_EQ(play("E").lines, std::vector<std::string>{"版1"});
    evt_play(700);
    EXPECT_EQ(evt_main(), EVT_ENDED) << "row 0 is OFF";
}

// Every script fault is reported with file, event, line and text, and the
// runner goes on: the event still ends within the watchdog.
struct fault_case {
    const char* name;
    std::vector<std::string> lines;
    const char* error;  // null: none expected
    std::vector<std::string> shown;
};

TEST_F(EvtTest, ScriptFaultsAreReportedAndPlayedThrough)
{
    std::vector<std::string> queue(65, "#MWFL:1");
    queue.push_back("q");
    std::vector<std::string> caption = {"#TYPE_OP"};
    for (int i = 0; i < 25; ++i)
        caption.push_back("c" + std::to_string(i));
    caption.push_back("#TYPE_OP_END");
    caption.push_back("after");
    const fault_case cases[] = {
        {"FLASH0", {"#CFL:255:0:0:0", "a"}, nullptr, {"a"}},
        {"WCGS0", {"#WCGS:X", "a"}, nullptr, {"a"}},
        {"QUEUE", queue, "the timed-effect queue is full (64 entries): #MWFL:1", {"q"}},
        {"CAPTION", caption, "caption longer than 24 rows: c24", {"after"}},
        {"PSEL", {"#PSEL", "p", "#PEND", "a"}, "party choice waits for an answer nothing gives: #PSEL", {"a"}},
        {"NAME", {"#NAME_INPUT", "a"}, "NAME_INPUT waits for an answer nothing gives: #NAME_INPUT", {"a"}},
        {"SEWAIT", {"#SE_WAIT:BELL", "a"}, nullptr, {"a"}},
        {"SELLOOP", {"#SEL_LOOP", "a"}, "SEL_LOOP: a SEL answer leads nowhere: #SEL_LOOP", {"a"}},
        {"YOME", {"#YOME_SEL", "a"}, "YOME_SEL outside a taken choice branch: #YOME_SEL", {"a"}},
        {"VLOOP", {"#VSEL_LOOP", "a"}, "VSEL_LOOP outside a taken choice branch: #VSEL_LOOP", {"a"}},
        {"NOSEL", {"#SEL", "a"}, "a choice without options: #SEL", {"a"}},
        {"NOVSEL", {"#VSEL", "a"}, "a choice without options: #VSEL", {"a"}},
        {"BIGFLAG", {"#EVENT_FLAG_ON:BIG", "a"}, "flag number 128 or more: #EVENT_FLAG_ON:BIG", {"a"}},
        {"BIGFSEL", {"#FSEL:BIG", "#FSEL_ON", "a", "#FEND"}, "flag number 128 or more: #FSEL:BIG", {"a"}},
        {"UNKNOWN", {"a", "#WHAT:1", "b"}, "unknown command: #WHAT:1", {"a"}},
    };
    evt_flag_set(200, "BIG");
    std::vector<script> s;
    for (const fault_case& c : cases)
        s.push_back({c.name, c.lines});
    load(s);
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        evt.flash_time = 0;
        evt_script_error_count = 0;
        testing::internal::CaptureStderr();
        const played p = play(c.name);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(p.hung);
        EXPECT_EQ(p.lines, c.shown);
        if (!c.error) {
            EXPECT_EQ(evt_script_error_count, 0) << err;
            continue;
        }
        EXPECT_EQ(evt_script_error_count, 1) << err;
        EXPECT_NE(err.find(std::string("DID_MES_00_DAT: ") + c.name + " line "), std::string::npos) << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
    EXPECT_EQ(save_buf()[10160 + 200], 0) << "nothing written for flag 200";
}

// A taken branch may loop back to its choice: VSEL_LOOP reopens it.
TEST_F(EvtTest, VselLoopInATakenBranchAsksAgain)
{
    load({{"E", {"#VSEL:もう一度:終わる", "#VSEL_0", "again", "#VSEL_LOOP", "#VSEL_1", "done", "#VEND"}}});
    evt_play(no("E"));
    int answers = 0, frames = 0;
    std::vector<std::string> shown;
    for (int state = 0; frames < 2000; ++frames) {
        g_BtnTrigger = frames % 2 ? BTN_DECIDE : 0;
        if (evt_sel_win) {
            evt_sel_win->hit->current = answers < 2 ? 0 : 1;
            if (g_BtnTrigger)
                ++answers;
        }
        const int r = state ? evt_mes_wait() : evt_main();
        if (!state && r == EVT_LINE)
            state = 1;
        else if (state && r == 1)
            state = 0;
        else if ((state && r == 2) || (!state && r != EVT_RUNNING && r != EVT_LINE))
            break;
        act_mes_ctrl();
    }
    for (int i = 0; i < mes_log.count; ++i)
        shown.push_back(mes_log.line[i].text);
    EXPECT_EQ(shown, (std::vector<std::string>{"again", "again", "done"}));
    EXPECT_EQ(evt_script_error_count, 0);
}

// The play list: M_ADD queues (16 at most, unknown labels ignored), the
// list plays in order and is emptied once played to its end.
TEST_F(EvtTest, PlayListPlaysInOrderAndIsEmptiedAtItsEnd)
{
    std::vector<std::string> adds;
    for (int i = 0; i < 20; ++i)
        adds.push_back("#M_ADD:B");
    adds.push_back("#M_ADD:NOT_A_LABEL");
    adds.push_back("a");
    load({{"A", adds}, {"B", {"b"}}});
    evt_list_clear();
    evt_list_add(no("A"));
    evt_list_init();
    int frames = 0;
    while (evt_list_main() != 1000 && frames < 5000) {
        g_BtnTrigger = frames % 2 ? BTN_DECIDE : 0;
        act_mes_ctrl();
        ++frames;
    }
    ASSERT_LT(frames, 5000);
    EXPECT_EQ(mes_log.count, 1 + 15) << "A, then B fifteen times: the list holds 16";
    EXPECT_EQ(evt.list_cnt, 0);
    EXPECT_EQ(evt.list_idx, 0);
}

// Layers: a background and a stand picture shown; CG_CLR hides them; the
// flash and alpha durations carry over to the next event.
TEST_F(EvtTest, LayersAndDurationsThatCarryOver)
{
    load({{"E", {"#BG:草原", "#STM:C01", "#ALPHA_SET:40", "#WFL_SPD:7", "a", "#CG_CLR", "b"}}, {"F", {"f"}}});
    evt_play(no("E"));
    ASSERT_EQ(evt_main(), EVT_LINE);
    ASSERT_TRUE(evt_layers.on);
    EXPECT_TRUE(evt_layers.bg->visible);
    EXPECT_EQ(evt_layers.bg->priority, 37);
    EXPECT_TRUE(evt_layers.slot[2].main->visible);
    EXPECT_EQ(evt_layers.slot[2].main->priority, 40);
    act_mes_ctrl();
    act_mes_ctrl();
    g_BtnTrigger = BTN_DECIDE;
    ASSERT_EQ(evt_mes_wait(), 1);
    g_BtnTrigger = 0;
    ASSERT_EQ(evt_main(), EVT_LINE);
    EXPECT_FALSE(evt_layers.bg->visible);
    EXPECT_FALSE(evt_layers.slot[2].main->visible);
    evt_play(no("F"));
    EXPECT_EQ(evt.flash_time, 7);
    EXPECT_EQ(evt.alpha_time, 40);
}

}  // namespace
