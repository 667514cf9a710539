// mjdeal: deals hands through the game's deal builder and prints one JSON
// line per deal and a summary (see tools/lib/mjdeal.h).
#include "tools/lib/mjdeal.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    const int rc = mjdeal_main(args, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return rc;
}
