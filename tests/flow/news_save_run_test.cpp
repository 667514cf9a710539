// The real program, headless, in the demo data set: a slot whose news holds
// a notice is loaded, the root menu shows it and the notice is closed; the
// slot on the disk already has the notice cleared (and its grant made)
// before any other screen is asked for, so a window closed there neither
// loses the grant nor shows the notice again.
#include "game_folder.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "flow/gameflag_rec.h"
#include "flow/info.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(NewsSaveRun, ANoticeClosedIsSavedAtOnce)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string game = dir / "game";
    save_writer w;
    ASSERT_TRUE(save_preset("kind21", "\x83\x65\x83\x58\x83\x67", w));
    ASSERT_NE(w.rec().info_slot[info_slot_at(28076)], 0u);
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", w.bytes()));
    // The load, then clicks that close the notice; the run ends on the root
    // menu with no other screen asked for.
    const std::string script = std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/load_slot1_news.txt";
    const int status = std::system(
        game_gl_command(dir, "TAV_SEED=1 TAV_FRAMES=300 TAV_D3D9_BACKEND=null TAV_INPUT=" + script).c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());
    const std::vector<uint8_t> slot = dir.read("game/TAV_001.SAV");
    ASSERT_EQ(slot.size(), GAMEFLAG_REC_SIZE);
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(slot.data());
    for (uint32_t v : r.info_slot)
        EXPECT_EQ(v, 0u);
}
