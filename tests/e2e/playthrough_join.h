// The playthrough's two runs: how each runs the game, and the handover
// between them: the first keeps its game folder's slot and system file in
// the build folder, the second starts from them when they are there (CTest
// runs the first as the second's fixture).
#pragma once

#include "test_paths.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "app/sys_file.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "tools/lib/image_io.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// Pictures kept at named frames: (frame, name).
using playthrough_shots = std::vector<std::pair<int, std::string>>;

// Where the runs keep their pictures.
inline std::string playthrough_keep_dir() { return std::string(TAV_BINARY_DIR) + "/playthrough"; }

// One run in dir/game on the in-memory device: the system file `sys` with the line log on (the
// checks read it) and the voices off (the scripts were planned with every
// wait ending on its timer, not at the end of a voice), then
// the script tests/e2e/<script> under TAV_SEED=seed and the watchdog, at
// most `frames` frames, a picture and the log kept in the build folder. The program's
// exit code (-1 when it did not exit); its output and LOG.TXT in out and log.
inline int playthrough_run(TempDir& dir, bytes_t sys, const char* script, int frames,
                           const playthrough_shots& shots, std::string& out, std::string& log, int seed = 1)
{
    reinterpret_cast<sys_file_t*>(sys.data())->log_on = 1;
    reinterpret_cast<sys_file_t*>(sys.data())->voice_on = 0;
    if (!tool_write_file(dir / "game/TAV_SYS.SAV", sys))
        return -1;
    const std::string keep = playthrough_keep_dir();
    ::mkdir(keep.c_str(), 0777);
    std::string list;
    for (const auto& s : shots)
        list += (list.empty() ? "" : ",") + std::to_string(s.first) + ":" + keep + "/" + s.second + ".png";
    const std::string command = game_gl_command(
        dir, "TAV_D3D9_BACKEND=null TAV_SEED=" + std::to_string(seed) + " TAV_WATCHDOG=1500 TAV_FRAMES=" + std::to_string(frames) +
                 " TAV_INPUT=" + std::string(TAV_SOURCE_DIR) + "/tests/e2e/" + script + " TAV_SHOT=" + list);
    const int status = std::system(command.c_str());
    bytes_t data;
    tool_read_file(dir / "out.txt", data);
    out.assign(data.begin(), data.end());
    data.clear();
    tool_read_file(dir / "game/LOG.TXT", data);
    log.assign(data.begin(), data.end());
    // The log beside the pictures: a run that went astray is read from it.
    tool_write_file(keep + "/" + script + ".log", data);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every named picture was kept, at the window's size.
inline void playthrough_shots_check(const playthrough_shots& shots)
{
    for (const auto& s : shots) {
        image_rgba image;
        std::string error;
        ASSERT_TRUE(png_read(playthrough_keep_dir() + "/" + s.second + ".png", image, error)) << s.second << ": " << error;
        EXPECT_EQ(image.w, 1280u) << s.second;
    }
}

// The final ranking of a two-seat match, the first two lines printed:
// "keka pos:<rank>: ten:<points> <name>".
struct playthrough_ranking {
    int seats = 0;
    int32_t points[2] = {0, 0};
    int rank[2] = {-1, -1};

    // True when the line was one of the two.
    bool take(const std::string& line)
    {
        int pos = 0, ten = 0;
        if (seats >= 2 || std::sscanf(line.c_str(), "keka pos:%d: ten:%d", &pos, &ten) != 2)
            return false;
        rank[seats] = pos;
        points[seats++] = ten;
        return true;
    }

    // The player's team first, the opponent's seat bust.
    void expect_won() const
    {
        ASSERT_EQ(seats, 2) << "the final ranking of both seats";
        EXPECT_EQ(rank[0], 0) << "the player's team first";
        EXPECT_GT(points[0], 0);
        EXPECT_LE(points[1], 0) << "the opponent's seat is bust";
    }
};

// The slot the run left in dir/game/TAV_001.SAV, whole and passing the
// save check; `made` holds its bytes (the record is too large for the stack).
inline void playthrough_slot_read(TempDir& dir, std::vector<uint8_t>& made, const std::string& out)
{
    made = dir.read("game/TAV_001.SAV");
    ASSERT_EQ(made.size(), GAMEFLAG_REC_SIZE) << out;
    std::string why;
    EXPECT_TRUE(save_rec_check(*reinterpret_cast<const gameflag_rec*>(made.data()), why)) << why;
}

inline std::string playthrough_part1_dir() { return std::string(TAV_BINARY_DIR) + "/playthrough/part1"; }

// Before the first run: nothing of an earlier run may be taken.
inline void playthrough_part1_clear()
{
    for (const char* name : {"TAV_001.SAV", "TAV_SYS.SAV"})
        std::remove((playthrough_part1_dir() + "/" + name).c_str());
}

// After a first run that passed: its slot 1 and system file.
inline bool playthrough_part1_keep(const std::string& game_dir)
{
    ::mkdir((std::string(TAV_BINARY_DIR) + "/playthrough").c_str(), 0777);
    ::mkdir(playthrough_part1_dir().c_str(), 0777);
    for (const char* name : {"TAV_001.SAV", "TAV_SYS.SAV"}) {
        bytes_t data;
        if (!tool_read_file(game_dir + "/" + name, data) ||
            !tool_write_file(playthrough_part1_dir() + "/" + name, data))
            return false;
    }
    return true;
}

// What the first run kept: false when it is not there.
inline bool playthrough_part1_read(bytes_t& slot, bytes_t& sys)
{
    return tool_read_file(playthrough_part1_dir() + "/TAV_001.SAV", slot) &&
           tool_read_file(playthrough_part1_dir() + "/TAV_SYS.SAV", sys);
}
