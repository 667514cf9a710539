// mksysfile OUT [--preset]: writes a system file with the defaults of a new
// installation, or with display preset 1 already chosen.
#include "tools/lib/sys_file_writer.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool preset = argc == 3 && std::strcmp(argv[2], "--preset") == 0;
    if (argc < 2 || (argc == 3 && !preset) || argc > 3) {
        std::fprintf(stderr, "usage: mksysfile OUT [--preset]\n");
        return 2;
    }
    bytes_t data = preset ? sys_file_write_preset() : sys_file_write_defaults();
    if (!tool_write_file(argv[1], data)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
