// The real program played from a fresh game folder by one input script,
// headless on the null device under a fixed seed and frame clock, unpaced,
// with the run watch on: the title, a new game with its name entry, the
// start partner and its introduction, the root menu. The run must end with
// exit 0, no script error and no watch trip in LOG.TXT, a slot that loads
// with what was chosen, and a picture at each named point (kept in the build
// folder under playthrough/ for review; the null device's pictures are
// blank, the same script on the OpenGL device draws them).
#include "test_paths.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "tools/lib/image_io.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The named points of the script, by frame, and its last frame.
const std::vector<std::pair<int, std::string>> shots = {
    {148, "01_title"},  {190, "02_name_entry"}, {215, "03_slots"},
    {425, "04_start_partner"}, {500, "05_intro"}, {930, "06_root"},
};
constexpr int LAST_FRAME = 960;
constexpr int PARTNER = 38;

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(Playthrough, AFreshFolderPlaysFromTheTitleThroughTheNewGameToTheRootMenu)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string keep = std::string(TAV_BINARY_DIR) + "/playthrough";
    ::mkdir(keep.c_str(), 0777);
    std::string list;
    for (const auto& s : shots)
        list += (list.empty() ? "" : ",") + std::to_string(s.first) + ":" + keep + "/" + s.second + ".png";
    const std::string script = std::string(TAV_SOURCE_DIR) + "/tests/e2e/playthrough.txt";
    const std::string command =
        "cd " + (dir / "game") +
        " && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND=null ASAN_OPTIONS=detect_leaks=0 "
        "XDG_CONFIG_HOME=" + (dir / "config") + " XDG_RUNTIME_DIR=" + (dir / "runtime") +
        " TAV_SEED=1 TAV_WATCHDOG=1500 TAV_FRAMES=" + std::to_string(LAST_FRAME) + " TAV_INPUT=" + script +
        " TAV_SHOT=" + list + " ./tav > " + (dir / "out.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    const std::string out = text_of(dir.read("out.txt"));
    ASSERT_TRUE(WIFEXITED(status)) << out;
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;

    const std::string log = text_of(dir.read("game/LOG.TXT"));
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("DID_MES_"), std::string::npos) << "script error: " << line;
        EXPECT_EQ(line.find("run watch:"), std::string::npos) << line;
    }
    for (const auto& s : shots) {
        image_rgba image;
        ASSERT_TRUE(png_read(keep + "/" + s.second + ".png", image, error)) << s.second << ": " << error;
        EXPECT_EQ(image.w, 1280u) << s.second;
    }

    // The slot the new game took loads and holds what the script chose.
    const std::vector<uint8_t> made = dir.read("game/TAV_001.SAV");
    ASSERT_EQ(made.size(), GAMEFLAG_REC_SIZE) << out;
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(made.data());
    std::string why;
    EXPECT_TRUE(save_rec_check(r, why)) << why;
    EXPECT_STREQ(r.hero_name, "あい");
    EXPECT_EQ(r.partner, PARTNER);
    EXPECT_EQ(r.lead, 40);
    EXPECT_EQ(r.started, 1u);
}
