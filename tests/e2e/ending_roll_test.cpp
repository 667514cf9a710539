// The endings' staff rolls in the real program. A slot with an ending
// pending is loaded; the decide that ends the match's follow-up event leads
// into the roll (the key still held down as it begins), which then plays on
// by itself until a fresh decide skips it; the event after the ending and
// the autosave follow, with the ending's marks in the slot.
#include "game_folder.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "app/sys_file.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "tools/lib/image_io.h"
#include "tools/lib/save_news.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// The roll's first page is up this many frames after the roll began.
constexpr int PAGE_AFTER = 320;

// The frame of a "staff roll <n> <frame> <what>" line of the log and the
// number after "roll frame" on it (-1 each when there is none).
struct roll_line {
    int frame = -1, roll_frame = -1;
};
roll_line roll_log(const std::string& log, int roll, const std::string& what)
{
    std::istringstream in(log);
    const std::string head = "staff roll " + std::to_string(roll) + " ";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(head, 0) != 0 || line.find(" " + what) == std::string::npos)
            continue;
        roll_line r;
        std::sscanf(line.c_str() + head.size(), "%d", &r.frame);
        const size_t at = line.find("roll frame ");
        if (at != std::string::npos)
            r.roll_frame = std::atoi(line.c_str() + at + 11);
        return r;
    }
    return {};
}

}  // namespace

TEST(EndingRoll, TheRollPlaysOnUntilAFreshDecideAndTheEndingFollows)
{
    for (const int ending : {2, 1}) {
        SCOPED_TRACE("ending " + std::to_string(ending));
        TempDir dir;
        std::string error;
        ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
        save_writer slot;
        ASSERT_TRUE(save_news_preset("ending" + std::to_string(ending), "\x82\xa0\x82\xa2", slot));
        ASSERT_TRUE(tool_write_file(dir / "game/TAV_001.SAV", slot.bytes()));
        bytes_t sys = sys_file_write_preset();
        reinterpret_cast<sys_file_t*>(sys.data())->log_on = 1;
        reinterpret_cast<sys_file_t*>(sys.data())->voice_on = 0;
        ASSERT_TRUE(tool_write_file(dir / "game/TAV_SYS.SAV", sys));
        // The slot is loaded from the title; the follow-up event of the
        // match waits on its line until Return goes down at 300 and stays
        // down past the roll's start. The roll then runs on its own until
        // Return at 760; the event after the ending takes two more.
        std::string script;
        bytes_t load;
        ASSERT_TRUE(tool_read_file(std::string(TAV_SOURCE_DIR) + "/tests/e2e/camp_load.txt", load));
        script.assign(load.begin(), load.end());
        script += "300 down Return\n420 up Return\n760 press Return\n820 press Return\n880 press Return\n";
        dir.write("input.txt", script);
        const std::string shot = dir / "page.png";
        const std::string command =
            game_gl_command(dir, "TAV_SEED=1 TAV_WATCHDOG=1500 TAV_FRAMES=960 TAV_INPUT=" + (dir / "input.txt") +
                                     " TAV_SHOT=" + std::to_string(303 + PAGE_AFTER) + ":" + shot);
        const int status = std::system(command.c_str());
        bytes_t data;
        tool_read_file(dir / "out.txt", data);
        const std::string out(data.begin(), data.end());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        data.clear();
        tool_read_file(dir / "game/LOG.TXT", data);
        const std::string log(data.begin(), data.end());

        // The roll began after the decide that ended the event, ran past
        // its first page and was skipped by the fresh decide only.
        const roll_line began = roll_log(log, ending, "started");
        const roll_line skipped = roll_log(log, ending, "skipped");
        ASSERT_GT(began.frame, 300) << log;
        EXPECT_LT(began.frame, 303 + PAGE_AFTER - 300) << "the roll began right after the event";
        EXPECT_EQ(skipped.frame, 760) << log;
        EXPECT_GT(skipped.roll_frame, PAGE_AFTER) << log;
        EXPECT_EQ(roll_log(log, ending, "ended").frame, -1) << "the roll did not end by itself";

        // The page on screen well into the roll: the roll's page, not the
        // black behind it or the menus.
        image_rgba page;
        ASSERT_TRUE(png_read(shot, page, error)) << error;
        uint64_t sum = 0;
        for (size_t i = 0; i < page.rgba.size(); i += 4)
            sum += page.rgba[i] + page.rgba[i + 1] + page.rgba[i + 2];
        EXPECT_GT(sum / (page.rgba.size() / 4), 60u) << "the page is dark: " << shot;

        // The ending ran whole: its seen mark, its mark shown, the slot of
        // the pending ending emptied and the event after it played, then
        // the autosave.
        const bytes_t made = [&] {
            bytes_t b;
            tool_read_file(dir / "game/TAV_001.SAV", b);
            return b;
        }();
        ASSERT_EQ(made.size(), GAMEFLAG_REC_SIZE);
        const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(made.data());
        EXPECT_EQ(r.prog_flag[(ending == 2 ? 774 : 753) - 688], 1) << "seen";
        EXPECT_EQ(r.prog_flag[(ending == 2 ? 766 : 693) - 688], 2) << "shown";
        EXPECT_EQ(r.info_slot[(28072 - 28024) / 4], 0u);
        EXPECT_EQ(r.evt_pending[0], 0u);
        EXPECT_EQ(r.evt_pending[1], ending == 2 ? 213u : 38u);
    }
}
