// Builds or refreshes the demo data set in a game folder:
//   tav_demodata <game folder> [<source folder>]
//   tav_demodata --pictures <folder>   (every picture as a PNG file, to look at)
// The source folder (for resources/) defaults to the current directory, or
// to the project two folders above this program when that has none, or to
// the checkout it was built from.
#include "tools/lib/demodata.h"
#include "tools/lib/tool_io.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--pictures") {
        for (const demo_picture& p : demo_pictures()) {
            const image_rgba image = demo_picture_image(p.label, p.w, p.h);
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
    const std::string source = argc == 3 ? argv[2] : tool_source_folder();
    demo_report report;
    std::string error;
    if (!demodata_build(argv[1], source, report, error)) {
        std::fprintf(stderr, "tav_demodata: %s\n", error.c_str());
        return 1;
    }
    std::printf("tav_demodata: %d files written, %d up to date\n", report.written, report.kept);
    return 0;
}
