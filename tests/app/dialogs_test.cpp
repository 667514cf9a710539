// The game's dialogs through the stand-in's driver: the boot choice, the
// configuration variants, the screenshot, automation and confirmation
// dialogs, the menu commands and the environment report.
#include "app/dialogs.h"

#include "app/boot_services.h"
#include "app/display_switch.h"
#include "app/env_report.h"
#include "app/file_io.h"
#include "app/game_main.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/voice.h"
#include "platform/test_options.h"
#include "win32/dlg_template.h"
#include "flow/content.h"
#include "platform/game3d.h"
#include "platform/startup.h"
#include "shim_hooks.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Calls shot_choice_make directly, with no dialog. It cuts the prefix to four bytes, keeps the
// last four digits of the number and answers the number to store next, which goes up only with
// automatic numbering.
TEST(ShotChoice, PrefixNumberAndFile)
{
    // `edit` is the prefix as typed and `next` is the number kept for the following picture; the
    // other outputs are the made-safe prefix and the whole file name.
    struct Case {
        const char* edit;
        uint32_t number;
        bool auto_number;
        const char* prefix;
        const char* file;
        uint32_t next;
    };
    // 9999 counts on to 10000 and wraps to 0; 10012 is first brought to 12, so the file is
    // SHOT0012.png and 13 comes next. A dot is replaced only in first place, so "../x" gives
    // "_._x". The split literals keep the letters after \x5c from being read as more hex digits.
    const Case cases[] = {
        {"CG", 9999, true, "CG", "CG9999.png", 0},
        {"CG", 12, false, "CG", "CG0012.png", 12},
        {"SHOTS", 10012, true, "SHOT", "SHOT0012.png", 13},
        {"../x", 1, false, "_._x", "_._x0001.png", 1},
        {"a\\b/", 1, false, "a_b_", "a_b_0001.png", 1},
        {"*?<|", 2, false, "____", "____0002.png", 2},
        {".", 3, false, "_", "_0003.png", 3},
        {"", 4, false, "", "0004.png", 4},
        // A double-byte character whose second byte is '\' stays whole.
        {"\x95\x5c" "AB", 5, false, "\x95\x5c" "AB", "\x95\x5c" "AB0005.png", 5},
        // One that would be cut after the fourth byte is left out.
        {"ABC\x95\x5c", 6, false, "ABC", "ABC0006.png", 6},
    };
    for (const Case& c : cases) {
        const shot_choice s = shot_choice_make(c.edit, c.number, c.auto_number);
        EXPECT_STREQ(s.prefix, c.prefix) << c.edit;
        EXPECT_STREQ(s.file, c.file) << c.edit;
        EXPECT_EQ(s.next, c.next) << c.edit;
    }
    // A null prefix counts as an empty one, and number 0 is still written with four digits.
    EXPECT_STREQ(shot_choice_make(nullptr, 0, false).file, "0000.png");
}

namespace {

// A game folder of its own and a clean system file for each test; the
// driver answers the dialogs.
class GameDialogs : public ::testing::Test {
protected:
    // The settings reset here are globals shared by all tests in the process, so every test must
    // start by setting them again.
    void SetUp() override
    {
        game_folder_set(dir_.path().c_str());
        // The folder is set in two places: report() builds its path from g_GameFolder, while
        // stored() reads the system file straight from dir_.
        std::snprintf(g_GameFolder, sizeof g_GameFolder, "%s", dir_.path().c_str());
        std::memset(&sys_file, 0, sizeof sys_file);
        std::memset(add_flags, 0, sizeof add_flags);
        shim_dialogs_shown_clear();
        // The fixed 1920 x 1080 desktop is what later expectations rest on, such as mode row 16
        // being counted.
        g_DesktopWidth = 1920;
        g_DesktopHeight = 1080;
    }
    // Several drivers capture locals of the test body by reference. Dropping the driver here keeps
    // a later dialog from calling into a stack frame that is gone.
    void TearDown() override { shim_dialog_driver_set(nullptr); }
    // Reads what is on disk, not the sys_file global, so a test using it also proves that the
    // value was saved.
    sys_file_t stored() const
    {
        // Zeroed first: a missing or short file leaves zeros in the fields it does not fill, so
        // only an expected non-zero value proves that something was written.
        sys_file_t out{};
        std::ifstream f(dir_.path() + "/" + SYS_FILE_NAME, std::ios::binary);
        f.read(reinterpret_cast<char*>(&out), sizeof out);
        return out;
    }
    // Writes 環境.TXT into the game folder and answers its bytes ("" when
    // the report could not be written or read back).
    static std::string report()
    {
        // The path has a Windows separator, as the game builds it, and needs win_path_to_host
        // before an ifstream can open it.
        const std::string path = std::string(g_GameFolder) + "\\環境.TXT";
        char host[4096];
        // The order matters: the report is written first, and its path is converted only if the
        // write answered 1.
        if (env_report_write(path.c_str()) != 1 || !win_path_to_host(path.c_str(), host, sizeof host))
            return "";
        std::ifstream f(host, std::ios::binary);
        std::stringstream all;
        all << f.rdbuf();
        return all.str();
    }
    TempDir dir_;
};

// The choices are made inside the driver while DialogBoxParamA runs; the checks after it read the
// accepted flag and the file left on disk.
TEST_F(GameDialogs, TheBootDialogStoresTheChosenRowAndItsSwitches)
{
    shim_dialog_driver_set([](const char* name) {
        EXPECT_STREQ(name, "VLT_KIDOU_EX");
        // A 1920 x 1080 headless adapter has no 1280 x 720 mode: rows 1-8
        // are not offered, row 0 and rows 9 up are.
        EXPECT_TRUE(shim_dialog_enabled(1039));
        EXPECT_FALSE(shim_dialog_enabled(1033));
        EXPECT_FALSE(shim_dialog_enabled(1038));
        EXPECT_TRUE(shim_dialog_enabled(1042));
        EXPECT_NE(shim_dialog_text(1036).find("１６：９のワイド型"), std::string::npos);
        // Row ids run on from 1042 for preset 9, so 1046 is preset 13. This row is the 640 x 360
        // window; 1114 is the full screen at the desktop's size, seen below as fullscreen_kind_b.
        shim_dialog_click(1042);
        shim_dialog_click(1079);
        shim_dialog_click(1114);
        shim_dialog_click(IDOK);
    });
    DialogBoxParamA(nullptr, "VLT_KIDOU_EX", nullptr, kidou_dlg_proc, 0);
    EXPECT_EQ(kidou_accepted, 1);
    const sys_file_t s = stored();
    EXPECT_EQ(s.preset, 9u);
    EXPECT_EQ(s.window_mode, 3u);
    EXPECT_EQ(s.visible_width, 640u);
    EXPECT_EQ(s.visible_height, 360u);
    EXPECT_EQ(s.sprite_scale_width, 640);
    EXPECT_EQ(s.letterbox, 1u);
    EXPECT_EQ(s.log_on, 1u);
    EXPECT_EQ(s.fullscreen_kind_b, 1u);
    // SetUp cleared this flag and the test never probes by itself, so the boot dialog did the
    // probing.
    EXPECT_EQ(s.desktop_probed, 1u);
}

TEST_F(GameDialogs, TheBootDialogChecksTheStoredPresetOnlyWhenItCanBeShown)
{
    struct Case {
        uint32_t preset;
        int checked;
    };
    // 5 needs 1280 x 800, which the adapter lacks; 77 is no row at all.
    const Case cases[] = {{13, 1046}, {5, 1039}, {77, 1039}, {0, 1039}};
    for (const Case& c : cases) {
        // Marks the desktop as already probed. Without it the first probe would reset the preset
        // to 0 and every case would check row 0.
        sys_file.desktop_probed = 1;
        sys_file.preset = c.preset;
        int seen = 0;
        shim_dialog_driver_set([&](const char*) {
            // `seen` ends as the id of the one checked row, as 0 when none is checked, and as -1
            // when two or more are, so a second checked button fails the test as well.
            for (const kidou_button& b : kidou_buttons)
                if (shim_dialog_checked(b.id))
                    seen = seen ? -1 : b.id;
            // Cancel closes the dialog without taking the choice over, and must leave
            // kidou_accepted at 0.
            shim_dialog_click(IDCANCEL);
        });
        DialogBoxParamA(nullptr, "VLT_KIDOU_EX", nullptr, kidou_dlg_proc, 0);
        EXPECT_EQ(seen, c.checked) << c.preset;
        EXPECT_EQ(kidou_accepted, 0) << "Cancel does not accept the boot";
    }
}

TEST_F(GameDialogs, TheConfigurationVariantFollowsTheDataSets)
{
    struct Case {
        uint32_t a, b;
        const char* tmpl;
        int voices;
    };
    // The second flag alone selects V2 and both together V3; the first flag alone changes nothing.
    // The voice count grows with the template.
    const Case cases[] = {{0, 0, "VLT_CONFIG_EX", 40}, {1, 0, "VLT_CONFIG_EX", 40},
                          {0, 1, "VLT_CONFIG_EX_V2", 52}, {1, 1, "VLT_CONFIG_EX_V3", 80}};
    for (const Case& c : cases) {
        add_flags[0] = c.a;
        add_flags[1] = c.b;
        EXPECT_STREQ(config_dlg_template(), c.tmpl);
        EXPECT_EQ(config_voice_count(), c.voices);
        // Both start at the value that fails, so a driver that is never called cannot pass the
        // test.
        bool last_there = false, past_last = true;
        shim_dialog_driver_set([&](const char*) {
            // Voice boxes are numbered from 2000: with 40 voices, 2039 must exist and 2040 must
            // not. This ties config_voice_count to the template really opened.
            last_there = shim_dialog_has(2000 + c.voices - 1);
            past_last = shim_dialog_has(2000 + c.voices);
            shim_dialog_click(IDCANCEL);
        });
        config_dlg_open(nullptr);
        EXPECT_TRUE(last_there) << c.tmpl;
        EXPECT_FALSE(past_last) << c.tmpl;
    }
}

TEST_F(GameDialogs, ConfigurationOkStoresEveryControlAndKeepsTimesNotGivenAsNumbers)
{
    // The starting values differ from the expected ones where a control is to be changed, and
    // match them where a value must survive OK.
    sys_file.voice_volume = 3;
    sys_file.bgm_on = 1;
    sys_file.se_on = 1;
    sys_file.voice_on = 1;
    sys_file.disp_time[0] = 10;
    sys_file.disp_time[1] = 20;
    sys_file.disp_time[2] = 30;
    // No control for these is touched by the driver, yet both read back as 0: OK writes them from
    // the dialog, so the old 5 does not survive.
    sys_file.replay_option[0] = sys_file.replay_option[1] = 5;
    // Speaker arrays are indexed from 1 here while the boxes start at 2000, so speaker 2 belongs
    // to box 2001 and speaker 1 to box 2000.
    sys_file.chr_met[2] = 1;
    // The stored byte has the opposite sense to the box: 1 means the voice is off, and box 2000
    // then opens unchecked.
    sys_file.chr_voice_off[1] = 1;
    std::string caption_met, caption_unmet;
    bool voice1 = true, voice2 = false;
    shim_dialog_driver_set([&](const char*) {
        EXPECT_EQ(shim_dialog_slider(1006), 3);
        caption_unmet = shim_dialog_text(2000);
        caption_met = shim_dialog_text(2001);
        voice1 = shim_dialog_checked(2000);
        voice2 = shim_dialog_checked(2001);
        // The controls are changed only after the opening state has been read above; the other
        // order would test the new values instead of the loaded ones.
        shim_dialog_set_slider(1008, 9);
        shim_dialog_click(1009);              // sound effects off
        shim_dialog_click(1014);              // yaku voice: male A
        shim_dialog_click(2001);              // speaker 2's voice off
        shim_dialog_set_text(1064, "");       // left empty: kept
        shim_dialog_set_text(1065, "45");
        shim_dialog_set_text(1068, "x1");     // not a number: kept
        shim_dialog_click(1061);
        shim_dialog_click(IDOK);
    });
    config_dlg_open(nullptr);
    EXPECT_EQ(caption_unmet, "？？？？");
    // A speaker already met shows the name from chr_name_tbl, but an empty table entry still falls
    // back to the question marks, so the test holds with or without names loaded.
    EXPECT_EQ(caption_met, std::string(chr_name_tbl[2]).empty() ? "？？？？" : chr_name_tbl[2]);
    EXPECT_FALSE(voice1) << "speaker 1's voice is off";
    EXPECT_TRUE(voice2);
    const sys_file_t s = stored();
    EXPECT_EQ(s.bgm_volume, 9u);
    EXPECT_EQ(s.se_on, 0u);
    EXPECT_EQ(s.bgm_on, 1u);
    EXPECT_EQ(s.yaku_voice, 2u);
    // Entry 2 changed through its box; entry 1 was off before and was not touched, so OK must
    // write it back unchanged.
    EXPECT_EQ(s.chr_voice_off[2], 1);
    EXPECT_EQ(s.chr_voice_off[1], 1);
    EXPECT_EQ(s.disp_time[0], 10u);
    // Only the field holding a number is taken over: 20 becomes 45, while the empty field keeps 10
    // and "x1" keeps 30.
    EXPECT_EQ(s.disp_time[1], 45u);
    EXPECT_EQ(s.disp_time[2], 30u);
    EXPECT_EQ(s.disp_time_on[2], 1);
    EXPECT_EQ(s.replay_option[0], 0);
    EXPECT_EQ(s.replay_option[1], 0);
}

TEST_F(GameDialogs, CancelAndTheAutomationBoxes)
{
    sys_file.bgm_volume = 4;
    shim_dialog_driver_set([](const char*) {
        shim_dialog_set_slider(1008, 9);
        shim_dialog_click(IDCANCEL);
    });
    config_dlg_open(nullptr);
    EXPECT_EQ(sys_file.bgm_volume, 4u) << "Cancel changes nothing";

    // The eight automation boxes, each to its own byte in order.
    const int boxes[8] = {1030, 1287, 1019, 1289, 1290, 1020, 1291, 1292};
    for (int i = 0; i < 8; ++i) {
        // Cleared in each pass, so exactly one of the eight bytes may be 1 afterwards.
        std::memset(&sys_file, 0, sizeof sys_file);
        shim_dialog_driver_set([&](const char*) {
            shim_dialog_click(boxes[i]);
            shim_dialog_click(IDOK);
        });
        DialogBoxParamA(nullptr, "MJAUTO", nullptr, mjauto_dlg_proc, 0);
        // Reads the eight settings as one run of bytes from riichi_auto_discard on. They must stay
        // next to each other in sys_file_t, in the order of the box table, or this check fails.
        const uint8_t* bytes = &sys_file.riichi_auto_discard;
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(bytes[j], i == j ? 1 : 0) << "box " << boxes[i];
    }
}

TEST_F(GameDialogs, TheScreenshotNumberWrapsAndThePrefixIsMadeSafe)
{
    sys_file.shot_number = 9999;
    sys_file.shot_auto_number = 1;
    // Copies two bytes without a terminator; the zeroes from SetUp end the string.
    std::memcpy(sys_file.shot_prefix, "CG", 2);
    shim_dialog_driver_set([](const char*) {
        EXPECT_EQ(shim_dialog_text(1027), "CG");
        EXPECT_EQ(shim_dialog_text(1028), "9999");
        EXPECT_TRUE(shim_dialog_checked(1029));
        shim_dialog_set_text(1027, "../a");
        shim_dialog_click(IDOK);
    });
    // OK takes the number on from 9999 to 0 and stores the cleaned prefix, by the same rules as
    // the ShotChoice cases.
    DialogBoxParamA(nullptr, "BMPGETBOX", nullptr, shot_dlg_proc, 0);
    EXPECT_EQ(sys_file.shot_number, 0u);
    EXPECT_STREQ(sys_file.shot_prefix, "_._a");
}

TEST_F(GameDialogs, TheConfirmationsAnswerOneOnlyOnOk)
{
    struct Case {
        int press;
        int answer;
    };
    for (const Case c : {Case{IDOK, 1}, Case{IDCANCEL, 0}}) {
        shim_dialog_driver_set([&](const char*) { shim_dialog_click(c.press); });
        // 7 is neither answer, so a dialog that leaves the variable alone is caught for OK and for
        // Cancel. The same holds for title_answer.
        gameend_answer = 7;
        gameend_dlg_open(nullptr);
        EXPECT_EQ(gameend_answer, c.answer);
        title_answer = 7;
        title_dlg_open(nullptr);
        EXPECT_EQ(title_answer, c.answer);
    }
}

TEST_F(GameDialogs, MenuCommandsOpenTheirDialogs)
{
    struct Case {
        UINT id;
        const char* tmpl;
    };
    // The configuration command opens the plain VLT_CONFIG_EX because SetUp cleared add_flags;
    // with the second flag set it would be another template.
    const Case cases[] = {{MENU_CMD_EXIT, "VLT_GAMEEND"}, {MENU_CMD_TITLE, "TITLE"},     {MENU_CMD_MJAUTO, "MJAUTO"},
                          {MENU_CMD_CONFIG, "VLT_CONFIG_EX"}, {MENU_CMD_SHOT, "BMPGETBOX"}, {MENU_CMD_INFO, "KANKYO"},
                          {MENU_CMD_VERSION, "VLT_GAMEVERSION"}, {MENU_CMD_DB_MJ, "VLT_DB_MJ"},
                          {MENU_CMD_DB_VOICE, "VLT_DBV_EX_V3"}};
    std::string version;
    for (const Case& c : cases) {
        // The list of shown dialogs grows from command to command, so it is emptied first; exactly
        // one entry then means that the command opened one dialog and no more.
        shim_dialogs_shown_clear();
        shim_dialog_driver_set([&](const char* name) {
            if (!std::strcmp(name, "VLT_GAMEVERSION"))
                version = shim_dialog_text(1000);
            shim_dialog_click(IDCANCEL);
        });
        version_text_set();
        EXPECT_EQ(main_menu_proc(nullptr, WM_COMMAND, c.id), 1);
        // An ASSERT, because the next line reads the first entry and must not run on an empty
        // list.
        ASSERT_EQ(shim_dialogs_shown().size(), 1u) << c.tmpl;
        EXPECT_EQ(shim_dialogs_shown()[0], c.tmpl);
    }
    EXPECT_EQ(version, "Ostrany麻雀 Version 2.11");
    EXPECT_EQ(main_menu_proc(nullptr, WM_SYSCOMMAND, 0xF140 /* screen saver */), 0);
}

// The debug build's menu bar: every command of the game's own and the two
// tools, chosen by TAV_DEBUG_MENU.
TEST_F(GameDialogs, TheDebugMenuBarHoldsTheGamesCommandsAndTheTwoTools)
{
    const shim::dlg::MenuDesc* game = shim::dlg::find_menu("MENU_SYS");
    const shim::dlg::MenuDesc* debug = shim::dlg::find_menu("MENU_SYS_DB");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(debug, nullptr);
    // The debug bar is the game's bar with two entries added at its end; the loop compares the
    // shared part by position, so a command added to one menu must be added to the other.
    ASSERT_EQ(debug->items.size(), game->items.size() + 2);
    for (size_t i = 0; i < game->items.size(); ++i)
        EXPECT_EQ(debug->items[i].id, game->items[i].id);
    EXPECT_EQ(uint32_t(debug->items[game->items.size()].id), MENU_CMD_DB_MJ);
    EXPECT_EQ(uint32_t(debug->items[game->items.size() + 1].id), MENU_CMD_DB_VOICE);

    // An empty value is accepted and means off, like "0". A word such as "yes" is refused with an
    // error and leaves the menu off.
    const struct {
        const char* value;
        bool ok, on;
    } cases[] = {{"1", true, true}, {"0", true, false}, {"", true, false}, {"yes", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("TAV_DEBUG_MENU", c.value, 1);
        std::string error;
        EXPECT_EQ(test_options_from_env(&error), c.ok) << error;
        EXPECT_EQ(g_TestOptions.debug_menu, c.on);
    }
    // The environment and g_TestOptions outlive the test, so both are put back for the tests that
    // follow.
    unsetenv("TAV_DEBUG_MENU");
    g_TestOptions = TestOptions{};
}

// The voice test: the label of the chosen speaker, kind and number (or a
// random number 1 to 9) is played; OK keeps the test fields and the kind
// volumes, an empty volume as 100.
TEST_F(GameDialogs, TheVoiceTestPlaysItsLabelAndKeepsTheKindVolumes)
{
    // Holds the real code table while the test works with its own two rows; the last line copies
    // it back. Its size must match chr_code_tbl, as both copies use sizeof kept.
    static char kept[CHR_CODE_MAX + 1][CHR_CODE_TEXT];
    std::memcpy(kept, chr_code_tbl, sizeof kept);
    std::memset(chr_code_tbl, 0, sizeof chr_code_tbl);
    std::snprintf(chr_code_tbl[2], CHR_CODE_TEXT, "%s", "AKR");
    std::snprintf(chr_code_tbl[3], CHR_CODE_TEXT, "%s", "BEN");
    char label[64];
    // Speakers are the filled rows of the table, counted from 0: rows 2 and 3 are filled, so
    // position 0 is row 2 and position 1 is row 3.
    ASSERT_EQ(voice_test_speaker_count(), 2);
    EXPECT_EQ(voice_test_speaker(1), 3);
    // Kind 0 has no letter after the speaker's code, kinds 1 and 2 add A, kinds 3 and 4 add B. A
    // speaker or kind outside its range, below or above, answers false and empties the label.
    const struct {
        int speaker, kind;
        uint32_t number;
        const char* label;
    } labels[] = {{0, 0, 7, "VID_MJ_AKR_007"},       {1, 1, 12, "VID_VLS_BEN_A_012"}, {0, 2, 3, "VID_VLR_AKR_A_003"},
                  {0, 3, 999, "VID_VLH_AKR_B_999"},  {1, 4, 1, "VID_VLW_BEN_B_001"},  {2, 0, 1, ""},
                  {0, VOICE_TEST_KINDS, 1, ""},       {-1, 0, 1, ""}};
    for (const auto& c : labels) {
        EXPECT_EQ(voice_test_label(label, sizeof label, c.speaker, c.kind, c.number), c.label[0] != '\0');
        EXPECT_STREQ(label, c.label);
    }

    sys_file.voice_kind_volume[0] = 100;
    // Kind 1 is left at 0 on purpose, so the 80 typed into its field below is seen to arrive.
    sys_file.voice_kind_volume[2] = 90;
    std::vector<std::string> played;
    shim_dialog_driver_set([&](const char* name) {
        EXPECT_STREQ(name, "VLT_DBV_EX_V3");
        EXPECT_EQ(shim_dialog_text(1210), "100");
        EXPECT_EQ(shim_dialog_text(1212), "90");
        // Sliders 1201 and 1203 choose the speaker and the kind by position. Position 1 of each
        // gives BEN and VLS, and with number 12 the label VID_VLS_BEN_A_012.
        shim_dialog_set_slider(1201, 1);
        shim_dialog_set_slider(1203, 1);
        shim_dialog_set_text(1205, "12");
        shim_dialog_click(1207);
        played.push_back(shim_dialog_text(1208));
        // The caption shows the table row, 3, and not the slider position, 1.
        EXPECT_EQ(shim_dialog_text(1202), "3 BEN");
        // Turns the random number on, so the second play ignores the 12 still standing in the
        // field.
        shim_dialog_click(1206);
        shim_dialog_click(1207);
        played.push_back(shim_dialog_text(1208));
        shim_dialog_set_text(1210, "");
        shim_dialog_set_text(1211, "80");
        shim_dialog_click(IDOK);
    });
    DialogBoxParamA(nullptr, "VLT_DBV_EX_V3", nullptr, voice_test_dlg_proc, 0);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], "VID_VLS_BEN_A_012");
    // The first 16 characters are fixed, up to the two leading zeros; only the last digit is
    // random, hence the range check on it.
    EXPECT_EQ(played[1].substr(0, 16), "VID_VLS_BEN_A_00");
    EXPECT_GE(played[1].back(), '1');
    EXPECT_LE(played[1].back(), '9');
    const sys_file_t s = stored();
    EXPECT_EQ(s.voice_kind_volume[0], 100);
    EXPECT_EQ(s.voice_kind_volume[1], 80);
    EXPECT_EQ(s.voice_kind_volume[2], 90);
    // The typed number is kept even though the last play used a random one.
    EXPECT_EQ(s.voice_test_no, 12u);
    EXPECT_EQ(s.voice_test_random, 1);
    EXPECT_EQ(s.voice_test_list[0], 1u);
    EXPECT_EQ(s.voice_test_list[1], 1u);
    std::memcpy(chr_code_tbl, kept, sizeof kept);
}

TEST_F(GameDialogs, TheDisplaySwitchChoosesItsSizeAndLetterbox)
{
    struct Case {
        const char* what;
        bool kind_b, windowed;
        uint32_t mode, return_w, return_h;
        int desktop_w, desktop_h;
        int w, h;  // the size switched to
        bool letterbox;
        int bar_y;      // g_LetterboxY
        float offset_y; // g_ScreenOffsetY
    };
    // Without letterbox the offset is half of what 720 rows leave: (1024 - 720) / 2 = 152, and 24
    // for 768 rows. With letterbox the picture is scaled, so 1920 x 1200 has bars of (1200 - 1080)
    // / 2 = 60 and offset 0. Kind B takes the desktop's size when leaving a window and the return
    // size when coming back.
    const Case cases[] = {
        {"A, 1280 x 720", false, true, SYS_WINDOW_FULLSCREEN_SWITCH, 1280, 720, 1920, 1080, 1280, 720, false, 0, 0},
        {"A, wider than 1280", false, true, SYS_WINDOW_LARGE, 1920, 1080, 1920, 1080, 1920, 1080, true, 0, 0},
        {"A, 1280 x 1024: the picture centred", false, true, SYS_WINDOW_FULLSCREEN_SWITCH, 1280, 1024, 1280, 1024,
         1280, 1024, false, 152, 152},
        {"A, 1280 x 800", false, true, SYS_WINDOW_FULLSCREEN_SWITCH, 1280, 800, 1920, 1080, 1280, 800, false, 40, 40},
        {"A, a scaled window", false, true, SYS_WINDOW_SCALED, 640, 360, 1920, 1080, 640, 360, true, 0, 0},
        {"B from a window: the desktop", true, true, SYS_WINDOW_FULLSCREEN_SWITCH, 1280, 720, 1920, 1200, 1920, 1200,
         true, 60, 0},
        {"B from a 4:3 desktop", true, true, SYS_WINDOW_FULLSCREEN_SWITCH, 1280, 720, 1024, 768, 1024, 768, false,
         24, 24},
        {"B back from full screen", true, false, SYS_WINDOW_FULLSCREEN_SWITCH, 1280, 720, 1920, 1080, 1280, 720,
         false, 0, 0},
        {"no size stored", false, true, SYS_WINDOW_FULLSCREEN_SWITCH, 0, 0, 1920, 1080, 1280, 720, false, 0, 0},
    };
    for (const Case& c : cases) {
        sys_file.fullscreen_kind_b = c.kind_b;
        sys_file.window_mode = c.mode;
        sys_file.return_width = c.return_w;
        sys_file.return_height = c.return_h;
        g_DesktopWidth = c.desktop_w;
        g_DesktopHeight = c.desktop_h;
        g_Windowed = c.windowed;
        // Set to 0 before every switch, so the values checked afterwards come from this call and
        // not from the case before.
        rend_redraw_all = 0;
        rend_direct_switch = 0;
        spr_skip_frames = 0;
        display_switch();
        EXPECT_EQ(sys_file.screen_width, uint32_t(c.w)) << c.what;
        EXPECT_EQ(sys_file.screen_height, uint32_t(c.h)) << c.what;
        EXPECT_EQ(sys_file.visible_width, uint32_t(c.w)) << c.what;
        // The division comes first, in whole numbers: 1024 / 16 * 9 = 576. All widths in the table
        // divide by 16, so nothing is lost.
        EXPECT_EQ(sys_file.visible_height, uint32_t(c.w / 16 * 9)) << c.what;
        EXPECT_EQ(sys_file.letterbox, c.letterbox ? 1u : 0u) << c.what;
        EXPECT_EQ(g_LetterboxY, c.bar_y) << c.what;
        EXPECT_EQ(g_ScreenOffsetY, c.offset_y) << c.what;
        EXPECT_EQ(rend_redraw_all, 2) << c.what;
        EXPECT_EQ(rend_direct_switch, 1) << c.what;
        EXPECT_EQ(spr_skip_frames, 1) << c.what << ": the first frame after the switch draws no sprites";
    }
    // SetUp does not reset these globals, so the test leaves them at rest for whichever test runs
    // next.
    spr_skip_frames = 0;
    rend_direct_switch = 0;
    rend_redraw_all = 0;
    g_Windowed = true;
}

TEST(EnvReport, DesktopShapes)
{
    struct Case {
        int w, h;
        uint32_t shape;
    };
    // 16:10 gives 3, while 4:3 and the squarer 5:4 of 1280 x 1024 both give 6. A very wide 2560 x
    // 1080 counts with 16:9 as 0.
    const Case cases[] = {{1920, 1080, 0}, {1920, 1200, 3}, {1024, 768, 6}, {1280, 1024, 6},
                          {1600, 1200, 6}, {1280, 720, 0},  {1680, 1050, 3}, {2560, 1080, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(desktop_shape_of(c.w, c.h), c.shape) << c.w << "x" << c.h;
}

TEST_F(GameDialogs, TheFirstProbeResetsThePresetAndLaterOnesLeaveIt)
{
    sys_file.preset = 12;
    display_probe();
    EXPECT_EQ(sys_file.preset, 0u);
    EXPECT_EQ(sys_file.desktop_probed, 1u);
    // The preset is set to 12 again with desktop_probed now 1; that flag is the only thing that
    // makes the second probe leave it alone.
    sys_file.preset = 12;
    display_probe();
    EXPECT_EQ(sys_file.preset, 12u);
    EXPECT_EQ(disp_mode_count32[0], 1) << "row 0 always counts";
    EXPECT_EQ(disp_mode_count32[16], 1) << "the 1920 x 1080 desktop mode";
}

TEST_F(GameDialogs, TheReportHasItsSectionsInOrder)
{
    const std::string text = report();
    ASSERT_FALSE(text.empty());
    std::istringstream f(text);
    std::vector<std::string> sections;
    std::string line;
    // rfind with position 0 can match only at the start of the line, so this picks out the
    // headings.
    while (std::getline(f, line))
        if (line.rfind("■", 0) == 0)
            sections.push_back(line);
    const std::vector<std::string> first = {"■ＯＳ", "■ＣＰＵ", "■メモリ情報", "■起動時の空きＶＲＡＭサイズ",
                                            "■現在の空きＶＲＡＭサイズ", "■起動時の画面情報", "■現在の画面情報",
                                            "■ゲームのウインドウサイズ", "■アダプター情報", "■使用可能な画面モード"};
    // At least as many, not exactly as many, since other sections follow. As an ASSERT it also
    // keeps the loop below inside the vector.
    ASSERT_GE(sections.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(sections[i], first[i]);
    // The capability sections follow in their order; the sound device's
    // report comes after them.
    std::vector<std::string> caps;
    for (const std::string& sec : sections)
        if (sec == "■テクスチャ能力" || sec == "■ステンシル能力" || sec == "■デバイス情報")
            caps.push_back(sec);
    EXPECT_EQ(caps, (std::vector<std::string>{"■テクスチャ能力", "■ステンシル能力", "■デバイス情報"}));
    // A folder that does not exist makes the writer answer 0.
    EXPECT_EQ(env_report_write((dir_.path() + "/no/such/folder/x.txt").c_str()), 0);
}

// Every line of the capability sections, yes/no or number, is its caption
// padded with full-width spaces to the value's column, then the value.
TEST_F(GameDialogs, TheReportsCapabilityLinesStandTheirValuesInOneColumn)
{
    std::istringstream f(report());
    std::string line, section;
    int values = 0, numbers = 0;
    bool in_caps = false;
    while (std::getline(f, line)) {
        if (line.rfind("■", 0) == 0) {
            section = line;
            // Switched on by the device capability heading, and kept on through later headings
            // until the list of screen modes.
            in_caps = line == "■デバイス能力" || (in_caps && line != "■使用可能な画面モード");
            continue;
        }
        if (!in_caps)
            continue;
        // A blank line is skipped between sections, but after the device information it ends the
        // reading, since the lines beyond it have another layout.
        if (line.empty()) {
            if (section == "■デバイス情報")
                break;  // the sound device's report follows
            continue;
        }
        const size_t at = line.find("[ ");
        ASSERT_NE(at, std::string::npos) << section << ": " << line;
        EXPECT_GE(at, 28u) << line;
        // Exactly two bytes are compared with the full-width space, so the text must be in a
        // double-byte encoding; in UTF-8 that character has three bytes.
        EXPECT_EQ(line.compare(at - 2, 2, "　"), 0) << line;
        EXPECT_NE(line[at - 3], ' ') << line;
        ++values;
        // Adds 1 for a line with neither OK nor ERR, which is how a number is told from a yes/no
        // value.
        numbers += line.find("OK") == std::string::npos && line.find("ERR") == std::string::npos;
    }
    EXPECT_EQ(section, "■デバイス情報");
    // Guards against passing without having read anything: with no capability lines, the checks
    // inside the loop would never run.
    EXPECT_GT(values, 100);
    EXPECT_EQ(numbers, 23) << "five texture numbers and the device's eighteen";
}

TEST_F(GameDialogs, TheReportNamesTheAdaptersOwnIdentity)
{
    // Direct3D has to be loaded before the report is written, as the identity lines come from the
    // adapter.
    ASSERT_TRUE(Game3D::LoadDirect3D());
    const std::string text = report();
    // Released before the first ASSERT on the text, which would otherwise leave the test early
    // with Direct3D still loaded.
    Game3D::Release();
    ASSERT_FALSE(text.empty());
    // The default adapter: driver version 6.14.10.1, certified without a date.
    for (const char* line : {"Device 　[ \\\\.\\DISPLAY1 ]\n", "Product　[ 6 ]\n", "Version　[ 14.10.1 ]\n",
                             "Windows Hardware Quality Lab (WHQL) 認証レベル\n [ WHQL の認証は受けているが、利用できる日付情報はない。] \n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
