// mklist OUT ARCHIVE...: a data list file naming the archives.
#include "tools/lib/filectrl_writer.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mklist OUT ARCHIVE...\n");
        return 2;
    }
    std::string text, error;
    // With only OUT given, argv + 2 equals argv + argc, so list_write gets an empty list and its
    // answer alone decides whether a file is written.
    if (!list_write(std::vector<std::string>(argv + 2, argv + argc), text, error)) {
        std::fprintf(stderr, "mklist: %s\n", error.c_str());
        return 1;
    }
    if (!tool_write_file(argv[1], bytes_t(text.begin(), text.end()))) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
