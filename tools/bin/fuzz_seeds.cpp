// fuzz_seeds DIR: writes each fuzz target's seed corpus into DIR/<target>/.
#include "tools/lib/fuzz_targets.h"

#include <cstdio>
#include <string>

#include <sys/stat.h>

// Goes through the fuzz target table and writes each target's seeds as seed0, seed1 and so on,
// numbered afresh per folder, stopping at the first failed write. The mkdir results are ignored,
// so folders that already exist are reused.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    ::mkdir(argv[1], 0777);
    for (const fuzz_target& t : fuzz_targets()) {
        std::string dir = std::string(argv[1]) + "/" + t.name;
        ::mkdir(dir.c_str(), 0777);
        int n = 0;
        for (const bytes_t& seed : t.seeds()) {
            std::string path = dir + "/seed" + std::to_string(n++);
            if (!tool_write_file(path, seed)) {
                std::perror(path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
