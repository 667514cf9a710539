// The real program, headless, in the demo data set: the title's gallery row
// opens the gallery, a seen picture set shows its pictures in the viewer,
// and the exit entry goes back to the title. The first page is compared
// with its golden picture (TAV_UPDATE_GOLDEN=1 writes it anew).
#include "app/sys_file.h"
#include "game_folder.h"
#include "run_golden.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/image_io.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <string>

TEST(GalleryRun, TheTitleOpensTheGalleryAPictureSetPlaysAndExitReturns)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string game = dir / "game";
    // A system file that has seen character 3's first picture set.
    bytes_t sys = sys_file_write_defaults();
    sys[offsetof(sys_file_t, cg_seen) + 16 * 3 + 0] = 1;
    ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys));
    const std::string script = std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/gallery.txt";
    const std::string shots = "230:" + (dir / "gallery.png") + ",290:" + (dir / "view.png") + ",430:" +
                              (dir / "title.png");
    const std::string command =
        game_gl_command(dir, "TAV_SEED=1 TAV_FRAMES=430 TAV_INPUT=" + script + " TAV_SHOT=" + shots);
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());
    run_golden_check(dir / "gallery.png", "gallery.png", 0, 0, 1280, 220);
    image_rgba page, view;
    ASSERT_TRUE(png_read(dir / "gallery.png", page, error)) << error;
    ASSERT_TRUE(png_read(dir / "view.png", view, error)) << error;
    ASSERT_EQ(page.rgba.size(), view.rgba.size());
    EXPECT_NE(page.rgba, view.rgba) << "the viewer covers the page";
    image_rgba title;
    ASSERT_TRUE(png_read(dir / "title.png", title, error)) << error;
    const std::vector<uint8_t> log = dir.read("game/LOG.TXT");
    EXPECT_EQ(std::string(log.begin(), log.end()).find("gallery:"), std::string::npos);
}
