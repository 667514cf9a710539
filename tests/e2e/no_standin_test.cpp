// Nothing temporary stands behind the game's names: no routine of the game
// is defined weak (a weak definition is how a screen or service not built
// yet was stood in for, the plain screens among them).
#include "test_paths.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void sources_under(const std::string& dir, std::vector<std::string>& out)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            sources_under(path, out);
        else if (name.size() > 4 && (name.ends_with(".cpp") || name.ends_with(".h")))
            out.push_back(path);
    }
    ::closedir(d);
}

}  // namespace

TEST(NoStandIn, NoRoutineOfTheGameIsDefinedWeak)
{
    std::vector<std::string> files;
    for (const char* dir : {"platform", "engine", "app", "mahjong", "match", "skills", "table", "flow", "menus", "camp"})
        sources_under(std::string(TAV_SOURCE_DIR) + "/" + dir, files);
    ASSERT_GT(files.size(), 100u);
    for (const std::string& path : files) {
        std::ifstream in(path);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            for (const char* mark : {"__attribute__((weak))", "[[gnu::weak]]", "#pragma weak"})
                if (line.find(mark) != std::string::npos)
                    ADD_FAILURE() << path << ":" << n << ": " << line;
    }
}
