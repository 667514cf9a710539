// The real program, headless on the OpenGL device, its dialogs answered by
// the input script: the boot dialog's choice reaches the system file and its
// Cancel ends the program before any window; the menu bar's version,
// screenshot, environment and end commands do what their dialogs say.
// TAV_UPDATE_GOLDEN=1 writes the compared dialog pictures as the new golden
// pictures in tests/app/golden (review them before committing).
#include "test_paths.h"
#include "effect_archive.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "app/sys_file.h"
#include "menus/run_golden.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DialogsRun : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override
    {
        game_folder_make(dir);
        write_game_set(dir, "game/", our_effect_text());
    }
    // Runs the program with the script's lines as TAV_INPUT.
    int run(const std::string& settings, const std::string& script)
    {
        dir.write("script.txt", script);
        const std::string command = game_gl_command(dir, settings + " TAV_INPUT=" + (dir / "script.txt"));
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string text(const std::string& name)
    {
        const std::vector<uint8_t> bytes = dir.read(name);
        return std::string(bytes.begin(), bytes.end());
    }
    bool exists(const std::string& name) { return ::access((dir / name).c_str(), F_OK) == 0; }
    sys_file_t sys()
    {
        const std::vector<uint8_t> bytes = dir.read("game/TAV_SYS.SAV");
        sys_file_t s{};
        EXPECT_EQ(bytes.size(), sizeof s);
        std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
        return s;
    }
    // The names in the game folder ending in `suffix`, other than `except`.
    std::vector<std::string> files_ending(const std::string& suffix, const std::string& except)
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir((dir / "game").c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                    n != except)
                    names.push_back(n);
            }
            ::closedir(d);
        }
        return names;
    }
};

TEST_F(DialogsRun, TheBootDialogsChoiceIsStoredAndCancelEndsBeforeAnyWindow)
{
    const int code = run("TAV_FRAMES=3",
                         "dialog VLT_KIDOU_EX radio 1042\n"
                         "dialog VLT_KIDOU_EX check 1079 1\n"
                         "dialog VLT_KIDOU_EX shot boot.png\n"
                         "dialog VLT_KIDOU_EX press 1\n");
    ASSERT_EQ(code, 0) << text("out.txt");
    const sys_file_t s = sys();
    EXPECT_EQ(s.preset, 9u);
    EXPECT_EQ(s.window_mode, 3u);
    EXPECT_EQ(s.visible_width, 640u);
    EXPECT_EQ(s.visible_height, 360u);
    EXPECT_EQ(s.sprite_scale_width, 640);
    EXPECT_EQ(s.sprite_scale_height, 360);
    EXPECT_EQ(s.letterbox, 1u);
    EXPECT_EQ(s.log_on, 1u);
    run_golden_check(dir / "game/boot.png", "boot.png", 0, 0, 560, 564 + 24, "app");
    EXPECT_NE(text("game/LOG.TXT").find("wm_create"), std::string::npos);

    // The log stays on from the first run, so the second one's end is seen.
    ASSERT_EQ(run("TAV_FRAMES=3 TAV_SHOT=1:" + (dir / "frame.png"), "dialog VLT_KIDOU_EX press 2\n"), 0)
        << text("out.txt");
    const std::string log = text("game/LOG.TXT");
    EXPECT_NE(log.find("kidou yame\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("kidou end"), std::string::npos) << log;
    EXPECT_EQ(log.find("wm_create"), std::string::npos) << "no window is made after Cancel:\n" << log;
    EXPECT_FALSE(exists("frame.png")) << "no frame is drawn after Cancel";
    EXPECT_EQ(sys().preset, 9u) << "Cancel keeps the stored choice";
}

TEST_F(DialogsRun, MenuCommandsVersionScreenshotEnvironmentAndEnd)
{
    const int code = run("TAV_FRAMES=400 TAV_SHOT=45:" + (dir / "after_no.png") + ",80:" + (dir / "after_yes.png"),
                         "dialog VLT_KIDOU_EX press 1\n"
                         "10 menu 0x8011\n"
                         "dialog VLT_GAMEVERSION shot version.png\n"
                         "dialog VLT_GAMEVERSION press 1\n"
                         "20 menu 0x8013\n"
                         "dialog BMPGETBOX text 1028 9999\n"
                         "dialog BMPGETBOX check 1029 1\n"
                         "dialog BMPGETBOX press 1\n"
                         "30 menu 0x8018\n"
                         "dialog KANKYO press 3\n"
                         "box IDOK\n"
                         "40 menu 0x800d\n"
                         "dialog VLT_GAMEEND press 2\n"
                         "50 menu 0x800d\n"
                         "dialog VLT_GAMEEND press 1\n");
    ASSERT_EQ(code, 0) << text("out.txt");
    const std::string out = text("out.txt");

    // Version: the dialog's picture carries the version line.
    run_golden_check(dir / "game/version.png", "version.png", 0, 0, 360, 120 + 24, "app");

    // Screenshot: number 9999 with automatic numbering writes CG9999.png of
    // the back buffer's size and stores the number wrapped to 0.
    image_rgba shot;
    std::string error;
    ASSERT_TRUE(png_read(dir / "game/CG9999.png", shot, error)) << error << "\n" << out;
    EXPECT_EQ(shot.w, 1280u);
    EXPECT_EQ(shot.h, 720u);
    const sys_file_t s = sys();
    EXPECT_EQ(s.shot_number, 0u);
    EXPECT_EQ(s.shot_auto_number, 1u);

    // Environment: button 3 writes the report with its sections in order,
    // and its message box is answered.
    const std::vector<std::string> reports = files_ending(".TXT", "LOG.TXT");
    ASSERT_EQ(reports.size(), 1u) << out;
    std::istringstream report(text("game/" + reports[0]));
    std::vector<std::string> sections;
    for (std::string line; std::getline(report, line);)
        if (line.rfind("■", 0) == 0)
            sections.push_back(line);
    const std::vector<std::string> first = {"■ＯＳ", "■ＣＰＵ", "■メモリ情報", "■起動時の空きＶＲＡＭサイズ",
                                            "■現在の空きＶＲＡＭサイズ", "■起動時の画面情報", "■現在の画面情報",
                                            "■ゲームのウインドウサイズ", "■アダプター情報", "■使用可能な画面モード"};
    ASSERT_GE(sections.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(sections[i], first[i]);

    // End: いいえ runs on, はい ends the program well before its frames.
    EXPECT_TRUE(exists("after_no.png")) << out;
    EXPECT_FALSE(exists("after_yes.png")) << out;
    EXPECT_NE(out.find("dialog VLT_GAMEEND ends with 2"), std::string::npos) << out;
    EXPECT_NE(out.find("dialog VLT_GAMEEND ends with 1"), std::string::npos) << out;
    EXPECT_EQ(out.find("nothing scripted"), std::string::npos) << "every dialog was answered by a line:\n" << out;
}

}  // namespace
