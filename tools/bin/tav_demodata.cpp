// Builds or refreshes the demo data set in a game folder:
//   tav_demodata <game folder> [<source folder>]
//   tav_demodata --pictures <folder>   (every picture as a PNG file, to look at)
// The source folder (for resources/) defaults to the current directory, or
// to the project two folders above this program when that has none.
#include "tools/lib/demodata.h"

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {
bool has_resources(const std::string& dir)
{
    struct stat st;
    return ::stat((dir + "/resources/DID_BIC_FX.fx").c_str(), &st) == 0;
}

std::string source_folder()
{
    if (has_resources("."))
        return ".";
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        std::string dir(exe);
        for (int up = 0; up < 3; ++up) {
            dir = dir.substr(0, dir.rfind('/'));
            if (has_resources(dir))
                return dir;
        }
    }
    return ".";
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--pictures") {
        for (const demo_picture& p : demo_pictures()) {
            const image_rgba image = std::string(p.label) == "CID_LOGO" ? demo_logo()
                                                                        : demo_placeholder(p.label, p.w, p.h);
            std::string error;
            if (!png_write(std::string(argv[2]) + "/" + p.label + ".png", image, error)) {
                std::fprintf(stderr, "tav_demodata: %s\n", error.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tav_demodata <game folder> [<source folder>]\n");
        return 2;
    }
    const std::string source = argc == 3 ? argv[2] : source_folder();
    demo_report report;
    std::string error;
    if (!demodata_build(argv[1], source, report, error)) {
        std::fprintf(stderr, "tav_demodata: %s\n", error.c_str());
        return 1;
    }
    std::printf("tav_demodata: %d files written, %d up to date\n", report.written, report.kept);
    return 0;
}
