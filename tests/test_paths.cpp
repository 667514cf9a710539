// The folders of this checkout and build, given by CMake to this file only.
#include "test_paths.h"

#include <cstdlib>
#include <fstream>

const char* tav_test_source_dir() { return TAV_CONFIG_SOURCE_DIR; }
const char* tav_test_shared_dir() { return TAV_CONFIG_SHARED_DIR; }
const char* tav_test_binary_dir() { return TAV_CONFIG_BINARY_DIR; }

std::string tav_test_shared_file(const std::string& relative, std::string* tried)
{
    // Where TAV_SHARED_DIR points at run time, the configured folder, or the
    // shared folder beside the repository (beside the worktrees' folder for
    // a worktree).
    const char* env = std::getenv("TAV_SHARED_DIR");
    for (const std::string& dir : {std::string(env ? env : ""), std::string(TAV_CONFIG_SHARED_DIR),
                                  std::string(TAV_CONFIG_SOURCE_DIR) + "/../../shared"}) {
        if (dir.empty())
            continue;
        const std::string path = dir + "/" + relative;
        if (std::ifstream(path, std::ios::binary))
            return path;
        if (tried)
            *tried += " " + dir;
    }
    return {};
}
