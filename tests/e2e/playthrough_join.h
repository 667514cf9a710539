// The handover between the playthrough's two runs: the first keeps its game
// folder's slot and system file in the build folder, the second starts from
// them when they are there (CTest runs the first as the second's fixture).
#pragma once

#include "test_paths.h"
#include "tools/lib/tool_io.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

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
