// The real program, headless, in the demo data set with the menus preset
// loaded from slot 1: the wars set-up fades out when a rank is chosen and
// builds the progress face, which shows its news first; the screen must be
// lit again, with the news and after it, never left black.
#include "game_folder.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/image_io.h"
#include "tools/lib/save_menus.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The mean of the red, green and blue channels over the whole picture.
double mean_level(const image_rgba& image)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        sum += image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2];
    return double(sum) / double(image.rgba.size() / 4 * 3);
}

}  // namespace

TEST(WarsSetupRun, TheProgressFaceFadesInAfterTheSetUpFadedOut)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string game = dir / "game";
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", save_menus_preset("テスト").bytes()));
    const std::string script = std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/wars_setup.txt";
    const std::string command = game_gl_command(
        dir, "TAV_SEED=1 TAV_FRAMES=620 TAV_MENU=28 TAV_INPUT=" + script + " TAV_SHOT=600:" + (dir / "news.png"));
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());
    image_rgba shot;
    ASSERT_TRUE(png_read(dir / "news.png", shot, error)) << error;
    EXPECT_GT(mean_level(shot), 20.0) << "the screen stayed black after the set-up";
}
