// mjskill: the demo skills on the headless skill table (see
// tools/lib/mjskill.h for the output).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/mjskill.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    const int rc = mjskill_run(args, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (!err.empty())
        std::fprintf(stderr, "%s\n", err.c_str());
    return rc;
}
