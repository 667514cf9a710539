// The real program at start-up with a started game in slot 2 and random
// bytes in slot 3: it reaches the title and exits normally, names the
// refused file with its reason, and leaves both files as they were.
#include "test_paths.h"
#include "effect_archive.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "tools/lib/save_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>

TEST(SaveRun, DamagedSlotIsNamedAndLeftAloneAtStartUp)
{
    TempDir dir;
    game_folder_make(dir);
    write_game_set(dir, "game/", our_effect_text());
    const bytes_t started = save_writer::started("Run", 1).bytes();
    std::mt19937 rng(3);
    bytes_t random(GAMEFLAG_REC_SIZE);
    for (uint8_t& b : random)
        b = uint8_t(rng());
    for (int i = 12; i < 48; ++i)
        random[i] = uint8_t(random[i] | 1);  // the name runs past its field
    ASSERT_TRUE(tool_write_file(dir / "game/TAV_002.SAV", started));
    ASSERT_TRUE(tool_write_file(dir / "game/TAV_003.SAV", random));

    const std::string command = "cd " + (dir / "game") +
                                " && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                                "XDG_CONFIG_HOME=" + (dir / "config") + " XDG_RUNTIME_DIR=" + (dir / "runtime") +
                                " TAV_FRAMES=300 ./tav > " + (dir / "out.txt") + " 2> " + (dir / "err.txt");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const bytes_t err_bytes = dir.read("err.txt");
    const std::string err(err_bytes.begin(), err_bytes.end());
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_NE(err.find("TAV_003.SAV: refused: the hero name is not terminated"), std::string::npos) << err;
    EXPECT_EQ(err.find("TAV_002.SAV: refused"), std::string::npos) << err;
    bytes_t now;
    ASSERT_TRUE(tool_read_file(dir / "game/TAV_002.SAV", now));
    EXPECT_TRUE(now == started);
    ASSERT_TRUE(tool_read_file(dir / "game/TAV_003.SAV", now));
    EXPECT_TRUE(now == random);
}
