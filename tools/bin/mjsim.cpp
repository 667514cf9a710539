// mjsim: plays seeded two- and four-seat matches of computer teams through
// the real referee, headless, and prints one JSON line per match and a
// summary line. A failed check prints the match's line with "error" and the
// dump's path and exits 1; bad arguments print the usage and exit 2.
#include "tools/lib/mjsim.h"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    mjsim_opts opts;
    std::string error;
    if (!mjsim_parse(argc, argv, opts, error)) {
        std::fprintf(stderr, "mjsim: %s\n%s", error.c_str(), mjsim_usage);
        return 2;
    }
    if (opts.skills) {
        DIR* d = opendir(opts.data.c_str());
        if (!d) {
            std::fprintf(stderr, "mjsim: %s: %s\n", opts.data.c_str(), std::strerror(errno));
            return 2;
        }
        closedir(d);
    }
    return mjsim_main(opts, stdout);
}
