// mktexfile IN.png OUT [--origin X,Y] [--opaque]: a CLS_TEXFILE container of
// the PNG's pixels drawn at the origin (with alpha unless --opaque).
#include "tools/lib/texfile_writer.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mktexfile IN.png OUT [--origin X,Y] [--opaque]\n");
        return 2;
    }
    uint32_t ox = 0, oy = 0;
    bool alpha = true;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--opaque") == 0) {
            alpha = false;
        } else if (std::strcmp(argv[i], "--origin") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%u,%u", &ox, &oy) == 2) {
            // The condition above has already read the pair ("16,32" gives ox 16, oy 32), so it is
            // stepped over here; otherwise the next turn would refuse it as an unknown argument.
            ++i;
        } else {
            std::fprintf(stderr, "mktexfile: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    image_rgba image;
    std::string error;
    bytes_t out;
    // The || stops at the first failure, so texfile_write only sees a picture that was read, and
    // error holds the message of the step that failed.
    if (!png_read(argv[1], image, error) || !texfile_write(image, ox, oy, alpha, out, error)) {
        std::fprintf(stderr, "mktexfile: %s\n", error.c_str());
        return 1;
    }
    if (!tool_write_file(argv[2], out)) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
