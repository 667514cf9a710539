// The played four-seat demo match in the real program, headless on the null
// device: slot 1 is loaded from the title with the mouse, TAV_MATCH starts
// the match, and the player passes the deal window and discards with short
// key presses (down on one frame, up on the next), with the arrows and
// Escape in the deal window, or with the mouse. The line log's match trace
// shows what the player's team answered; the run watch stops a stalled run.
#include "game_folder.h"
#include "temp_dir.h"
#include "test_paths.h"

#include "app/sys_file.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include "cp932.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Load (title row 2), slot 1; the menus then start the match.
const char* const kRoad = "150 move 300 430\n152 click left\n175 move 640 90\n178 click left\n";

// The deal window of the four-seat table opens by this frame.
constexpr int kDealWindowOpen = 360;

// `key` pressed every 20 frames from frame `from` to frame `to`.
std::string presses(const char* key, int from, int to)
{
    std::string s;
    for (int f = from; f <= to; f += 20)
        s += std::to_string(f) + " press " + key + "\n";
    return s;
}

class PlayedFourSeatMatch : public ::testing::Test {
protected:
    static TempDir* dir;
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        std::string error;
        ASSERT_TRUE(demo_game_folder_make(*dir, error)) << error;
        // The line log on (the trace) and the voices off (waits end on timers).
        bytes_t sys = sys_file_write_preset();
        auto* block = reinterpret_cast<sys_file_t*>(sys.data());
        block->log_on = 1;
        block->voice_on = 0;
        ASSERT_TRUE(tool_write_file(*dir / "game/TAV_SYS.SAV", sys));
        save_writer slot;
        ASSERT_TRUE(save_preset("menus", utf8_to_cp932("テスト"), slot));
        ASSERT_TRUE(tool_write_file(*dir / "game/TAV_001.SAV", slot.bytes()));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static std::string text_of(const std::string& path)
    {
        bytes_t data;
        tool_read_file(path, data);
        return std::string(data.begin(), data.end());
    }
    // Runs the match for `frames` frames under the script; the exit code.
    int play(const std::string& script, int frames)
    {
        dir->write("input.txt", kRoad + script);
        std::remove((*dir / "game/LOG.TXT").c_str());
        const std::string command =
            "cd " + (*dir / "game") +
            " && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND=null "
            "ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" + (*dir / "config") +
            " XDG_RUNTIME_DIR=" + (*dir / "runtime") + " TAV_MATCH=2 TAV_SEED=1 TAV_WATCHDOG=600 TAV_FRAMES=" +
            std::to_string(frames) + " TAV_INPUT=" + (*dir / "input.txt") + " ./tav > " + (*dir / "out.txt") +
            " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The match trace: "trace <frame> ..." lines of the line log, frames left out.
    static std::vector<std::string> trace()
    {
        return log_match_trace(text_of(*dir / "game/LOG.TXT"));
    }
    static int count(const std::vector<std::string>& t, const std::string& line)
    {
        return int(std::count(t.begin(), t.end(), line));
    }
    static std::string joined(const std::vector<std::string>& t)
    {
        std::string all;
        for (const std::string& l : t)
            all += l + "\n";
        return all;
    }
};
TempDir* PlayedFourSeatMatch::dir = nullptr;

// The deal's presentation after the deal window ("draw state 44") and the
// player's discards (state 145 answered).
constexpr const char* kDealPassed = "draw state 44";
constexpr const char* kPlayerDiscards = "act team 0 state 145 answer 145";

TEST_F(PlayedFourSeatMatch, KeysAndMouseGetThePlayerPastTheDealWindow)
{
    const int f = kDealWindowOpen;
    auto at = [](int frame, const std::string& action) { return std::to_string(frame) + " " + action + "\n"; };
    // The arrows move by the repeat word, which has a key from its second
    // frame down: they are held for two frames.
    auto hold = [&](int frame, const std::string& key) { return at(frame, "down " + key) + at(frame + 2, "up " + key); };
    const struct {
        const char* what;
        std::string script;
        int frames;
        int discards;       // at least this many discards by the player
        bool giveup_asked;  // "撤退する" was taken and answered "まだ続ける"
    } cases[] = {
        // The first press shows the key cursor on the deal command, the next
        // takes it (a press during the round announcement skips it); the
        // hand cursor starts on the drawn tile.
        {"Return alone", presses("Return", 300, 640), 640, 3, false},
        // Escape shows the cursor and leaves the window open; Right, Left,
        // Right: "撤退する", whose question is answered "まだ続ける" and the
        // window stays; then the mouse on "配牌する" (the first of the four
        // command panels, x 364-500, y 258-286) and a click. The run
        // leaves room after the click: the trace counts fewer frames than
        // the script once the question has been open.
        {"Escape, arrows, the give-up question, the mouse",
         "dialog VLT_KIDOU_EX press 1\ndialog VLT_GIVEUP press 2\n" + at(f, "press Escape") +
             at(f + 20, "press Escape") + hold(f + 40, "Right") + hold(f + 60, "Left") + hold(f + 80, "Right") +
             at(f + 100, "press Return") + at(f + 120, "move 430 272") + at(f + 140, "click left"),
         f + 300, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int code = play(c.script, c.frames);
        const std::string out = text_of(*dir / "out.txt");
        ASSERT_EQ(code, 0) << out;
        const std::vector<std::string> t = trace();
        EXPECT_EQ(count(t, kDealPassed), 1) << joined(t);
        EXPECT_GE(count(t, kPlayerDiscards), c.discards) << joined(t);
        EXPECT_EQ(out.find("dialog VLT_GIVEUP ends with 2") != std::string::npos, c.giveup_asked) << out;
    }
}

}  // namespace
