// The real program, headless, in the demo data set with the menus preset
// loaded from slot 1: TAV_MENU opens the opponent board, the party screen,
// the rank screen and the start partner choice; the news the scenes show
// first is paged away, and each shot is compared with its reviewed golden
// region (TAV_UPDATE_GOLDEN=1 writes them anew).
#include "game_folder.h"
#include "run_golden.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/save_menus.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct MenuShot {
    int mode;
    const char* name;
    int x, y, w, h;  // the compared region
};

// ctest names a parameterised case after its printed parameter: printed as
// raw bytes, the name pointer and padding made a new name at every build.
void PrintTo(const MenuShot& s, std::ostream* os)
{
    *os << s.name;
}

// One program run per screen, so each has its own time limit and they can
// run side by side.
class MenuShotsRun : public ::testing::TestWithParam<MenuShot> {};

TEST_P(MenuShotsRun, TheScreenOpensOnItsModeAsReviewed)
{
    const MenuShot& s = GetParam();
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string game = dir / "game";
    const std::string script = std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/load_slot1_news.txt";
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", save_menus_preset("テスト").bytes()));
    const std::string command =
        game_gl_command(dir, "TAV_SEED=1 TAV_FRAMES=380 TAV_MENU=" + std::to_string(s.mode) +
                                 " TAV_INPUT=" + script + " TAV_SHOT=380:" + (dir / s.name));
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());
    run_golden_check(dir / s.name, s.name, s.x, s.y, s.w, s.h);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuShotsRun,
                         ::testing::Values(MenuShot{0, "vs_board.png", 0, 0, 640, 720},
                                           MenuShot{16, "party.png", 0, 0, 1280, 720},
                                           MenuShot{5, "rank.png", 0, 0, 1280, 720},
                                           MenuShot{30, "st.png", 0, 0, 1280, 720}),
                         [](const ::testing::TestParamInfo<MenuShot>& info) {
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
