// The screen tour's headless form (scripts/screen_tour.sh draws the same
// screens on OpenGL for review): the playthrough's two runs check their own
// line logs; here every camp page the tour shows is opened from the camp2
// preset's slot on the null device, and its line log must name no picture
// and no glyph the page asked for and did not get (the folder is made by
// demo_game_folder_make, through DemoFolderSuite). The two staff rolls are
// run to their end the same way.
#include "app/end_roll.h"
#include "app/sys_file.h"
#include "flow/info.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/demo_camp2.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One case per page: each run starts the program afresh.
class ScreenTour : public DemoFolderSuite, public ::testing::WithParamInterface<int> {};
// One case per roll.
class StaffRollTour : public DemoFolderSuite, public ::testing::WithParamInterface<int> {};

// A game folder whose slot 1 holds `save`, with the line log on.
void slot_folder(const std::string& game, const save_writer& save)
{
    bytes_t sys = sys_file_write_preset();
    reinterpret_cast<sys_file_t*>(sys.data())->log_on = 1;
    // Written anew, never into a file the folder shares with the cache.
    for (const char* name : {"TAV_001.SAV", "TAV_SYS.SAV", "LOG.TXT"})
        std::remove((game + "/" + name).c_str());
    ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys));
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", save.bytes()));
}

// Runs the program with the settings and the title's load clicks; the
// line log's text.
std::string run_loaded(const TempDir& dir, const std::string& settings)
{
    const std::string command =
        game_gl_command(dir, "TAV_D3D9_BACKEND=null TAV_SEED=1 " + settings + " TAV_INPUT=" +
                                 std::string(TAV_SOURCE_DIR) + "/tests/e2e/camp_load.txt");
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());
    const std::vector<uint8_t> log = dir.read("game/LOG.TXT");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("GAME START"), std::string::npos) << "the line log was kept";
    return text;
}

}  // namespace

TEST_P(ScreenTour, TheCampPageFindsEveryPictureAndGlyphItAsksFor)
{
    slot_folder(game, save_camp2_preset("テスト"));
    if (HasFatalFailure())
        return;
    const std::string log = run_loaded(dir, "TAV_FRAMES=240 TAV_MENU=2," + std::to_string(GetParam()));
    EXPECT_EQ(log_missing(log), "");
}

// A loaded game whose ending is pending plays its staff roll first: run
// past the roll's second portrait page, the title, picture pages and
// portraits it showed are in the set (tests/tools' DemoPictures checks
// every page's labels).
TEST_P(StaffRollTour, ThePagesAndPortraitsOfTheRollAreInTheSet)
{
    const int roll = GetParam();
    // The ending alone is pending (mksave's ending presets add a follow-up
    // event, which waits for clicks before the roll).
    save_writer save = save_writer::started("テスト", 38);
    save.rec().info_slot[info_slot_at(28072)] = uint32_t(roll);
    slot_folder(game, save);
    if (HasFatalFailure())
        return;
    int rows = 0, portraits = 0, until = 0;
    const end_roll_row* script = end_roll_script(roll, &rows);
    for (int i = 0; i < rows && portraits < 2; ++i)
        if (script[i].picture && script[i].chr_a > 0 && ++portraits == 2)
            until = script[i].start + script[i].fade_in;
    ASSERT_EQ(portraits, 2);
    // The load and the news take about 250 frames before the roll.
    const std::string log = run_loaded(dir, "TAV_FRAMES=" + std::to_string(until + 400));
    EXPECT_EQ(log_missing(log), "");
}

// The camp pages the tour shows (scripts/screen_tour.sh).
INSTANTIATE_TEST_SUITE_P(Camp, ScreenTour, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 16, 17));

INSTANTIATE_TEST_SUITE_P(Ending, StaffRollTour, ::testing::Values(1, 2));
