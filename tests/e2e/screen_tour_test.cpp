// The screen tour's headless form (scripts/screen_tour.sh draws the same
// screens on OpenGL for review): the playthrough's two runs check their own
// line logs; here every camp page the tour shows is opened from the camp2
// preset's slot on the null device, and its line log must name no picture
// and no glyph the page asked for and did not get (the folder is made by
// demo_game_folder_make, through DemoFolderSuite).
#include "app/sys_file.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/demo_camp2.h"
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

}  // namespace

TEST_P(ScreenTour, TheCampPageFindsEveryPictureAndGlyphItAsksFor)
{
    bytes_t sys = sys_file_write_preset();
    reinterpret_cast<sys_file_t*>(sys.data())->log_on = 1;
    // Written anew, never into a file the folder shares with the cache.
    for (const char* name : {"TAV_001.SAV", "TAV_SYS.SAV", "LOG.TXT"})
        std::remove((game + "/" + name).c_str());
    ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys));
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", save_camp2_preset("テスト").bytes()));
    const std::string command = game_gl_command(
        dir, "TAV_D3D9_BACKEND=null TAV_SEED=1 TAV_FRAMES=240 TAV_MENU=2," + std::to_string(GetParam()) +
                 " TAV_INPUT=" + std::string(TAV_SOURCE_DIR) + "/tests/e2e/camp_load.txt");
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());
    const std::vector<uint8_t> log = dir.read("game/LOG.TXT");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("GAME START"), std::string::npos) << "the line log was kept";
    EXPECT_EQ(log_missing(text), "");
}

// The camp pages the tour shows (scripts/screen_tour.sh).
INSTANTIATE_TEST_SUITE_P(Camp, ScreenTour, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 16, 17));
