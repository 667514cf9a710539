// Builds or refreshes the demo data set in a game folder:
//   tav_demodata <game folder> [<source folder>]
//   tav_demodata --pictures <folder> [<source folder>]
//       (every picture of the set's archives as LABEL.png, to look at)
// The source folder (for resources/) defaults to the current directory, or
// to the project two folders above this program when that has none, or to
// the checkout it was built from.
#include "tools/lib/demodata.h"
#include "tools/lib/tool_io.h"

#include <cstdio>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tav_demodata <game folder> [<source folder>]\n"
                         "       tav_demodata --pictures <folder> [<source folder>]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool pictures = argc >= 2 && std::string(argv[1]) == "--pictures";
    const int first = pictures ? 2 : 1;
    if (argc < first + 1 || argc > first + 2)
        return usage();
    // A word that reads as an option is none of the folders.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && !(pictures && i == 1))
            return usage();
    const std::string source = argc == first + 2 ? argv[first + 1] : tool_source_folder();
    std::string error;
    if (pictures) {
        int written = 0;
        if (!demo_pictures_write(argv[first], source, written, error)) {
            std::fprintf(stderr, "tav_demodata: %s\n", error.c_str());
            return 1;
        }
        std::printf("tav_demodata: %d pictures written\n", written);
        return 0;
    }
    demo_report report;
    if (!demodata_build(argv[1], source, report, error)) {
        std::fprintf(stderr, "tav_demodata: %s\n", error.c_str());
        return 1;
    }
    std::printf("tav_demodata: %d files written, %d up to date\n", report.written, report.kept);
    return 0;
}
