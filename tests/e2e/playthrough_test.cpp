// The real program played from a fresh game folder by one input script,
// headless on the null device under a fixed seed and frame clock, unpaced,
// with the run watch on: the title, a new game with its name entry, the
// start partner and its introduction, the root menu, the opponent board, the
// talk before the match, and the two-seat match with the player's seat
// handed to the computer at the deal window. The run must end with exit 0,
// no script error and no watch trip in LOG.TXT, the match going on by
// itself, a slot that loads with what was chosen, and a picture at each named point (kept in the build
// folder under playthrough/ for review; the null device's pictures are
// blank, the same script on the OpenGL device draws them).
#include "test_paths.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "app/sys_file.h"
#include "tools/lib/image_io.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The named points of the script, by frame, and its last frame.
const std::vector<std::pair<int, std::string>> shots = {
    {148, "01_title"},  {190, "02_name_entry"}, {215, "03_slots"},
    {425, "04_start_partner"}, {500, "05_intro"}, {910, "06_root"},
    {1120, "07_opponents"}, {1220, "08_talk"}, {1290, "09_deal_window"}, {1700, "10_table"},
};
constexpr int LAST_FRAME = 1900;
constexpr int LAST_INPUT = 1380;
constexpr int PARTNER = 38;

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(Playthrough, AFreshFolderPlaysFromTheTitleThroughTheNewGameIntoTheFirstMatch)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    // The line log on, as a player may set it: the checks read it.
    bytes_t sys = sys_file_write_preset();
    reinterpret_cast<sys_file_t*>(sys.data())->log_on = 1;
    ASSERT_TRUE(tool_write_file(dir / "game/TAV_SYS.SAV", sys));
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
    ASSERT_FALSE(log.empty()) << out;
    std::istringstream lines(log);
    int deals = 0, own_discards = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("DID_MES_"), std::string::npos) << "script error: " << line;
        EXPECT_EQ(line.find("run watch:"), std::string::npos) << line;
        // The match trace: "trace <frame> ...".
        int frame = 0;
        char what[64] = {};
        if (std::sscanf(line.c_str(), "trace %d %63[^\n]", &frame, what) != 2)
            continue;
        const std::string w = what;
        deals += w.rfind("draw state 44", 0) == 0;
        // The player's team discarding with no input left: the computer plays its seat.
        own_discards += frame > LAST_INPUT && w.rfind("act team 0 state 145 answer 145", 0) == 0;
    }
    EXPECT_EQ(deals, 1);
    EXPECT_GE(own_discards, 3);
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
