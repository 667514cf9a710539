// The real program, headless, on the demo data with the camp's own save
// preset: slot 1 loaded, the root's camp plate, a companion placed, its EX
// ability chosen in the picker, a parameter raised and paid, the hero's
// page, a featured character chosen, and back to the root. The party page,
// the picker and the abilities page are compared with their reviewed
// pictures; the slot file holds every change. TAV_UPDATE_GOLDEN=1 writes
// the compared regions as new pictures (review them before committing).
#include "flow/gameflag_rec.h"
#include "game_folder.h"
#include "menus/run_golden.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/image_io.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

TEST(CampGameRun, FromTheRootThroughThePagesAndBackWithTheSlotWritten)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string game = dir / "game";
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", save_camp_preset("テスト").bytes()));
    const std::string script = std::string(TAV_SOURCE_DIR) + "/tests/camp/scripts/camp_run.txt";
    const std::string shots = "365:" + (dir / "part.png") + ",395:" + (dir / "exabi.png") + ",475:" +
                              (dir / "waza.png") + ",690:" + (dir / "root.png");
    const std::string command =
        game_gl_command(dir, "TAV_SEED=1 TAV_FRAMES=700 TAV_INPUT=" + script + " TAV_SHOT=" + shots);
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());

    // The slot: the partner in place 0 with its own ability, the embers of
    // one level of parameter 1 spent, and character 3 featured.
    bytes_t file;
    ASSERT_TRUE(tool_read_file(game + "/TAV_001.SAV", file));
    ASSERT_EQ(file.size(), GAMEFLAG_REC_SIZE);
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(file.data());
    EXPECT_EQ(r.party[0].member[0], uint32_t(DEMO_PARTNER));
    EXPECT_EQ(r.party[0].ex[0], 21u);
    EXPECT_EQ(int(r.ember), CAMP_PRESET_EMBERS - 3);
    EXPECT_EQ(r.partner, 3);

    // The pages as they were reviewed; the root shows the new featured
    // character's standing picture.
    run_golden_check(dir / "part.png", "camp_part.png", 0, 52, 1024, 600);
    run_golden_check(dir / "exabi.png", "camp_exabi.png", 320, 108, 344, 596);
    run_golden_check(dir / "waza.png", "camp_waza.png", 0, 52, 1280, 600);
    run_golden_check(dir / "root.png", "camp_root.png", 272, 0, 512, 576);
}
