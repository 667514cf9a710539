// mklag OUT NAME=IN.png[:FORMAT]...: a LAG archive of PNG pictures, each in
// pixel format 0 to 7 (default 5: 8-bit B, G, R, A, LZSS-coded).
#include "tools/lib/image_io.h"
#include "tools/lib/lag_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns each NAME=IN.png argument into one archive item, in command-line order. OUT is written
// only after every picture has been read and packed, so a bad argument or picture ends the run
// before OUT is touched.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mklag OUT NAME=IN.png[:FORMAT]...\n");
        return 2;
    }
    std::vector<lag_item> items;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // The first '=' splits the argument, so a path may hold further ones but a name cannot.
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "mklag: \"%s\" is not NAME=IN.png[:FORMAT]\n", argv[i]);
            return 2;
        }
        lag_item item;
        item.name = arg.substr(0, eq);
        std::string file = arg.substr(eq + 1);
        item.format = 5;
        size_t colon = file.rfind(':');
        // Only a last colon followed by exactly one digit 0 to 7 is a format: "a.png:3" gives file
        // "a.png" and format 3, while "a.png:9" stays whole as the file name.
        if (colon != std::string::npos && colon + 2 == file.size() && file[colon + 1] >= '0' && file[colon + 1] <= '7') {
            item.format = static_cast<uint32_t>(file[colon + 1] - '0');
            file.resize(colon);
        }
        image_rgba image;
        std::string error;
        if (!png_read(file, image, error)) {
            std::fprintf(stderr, "mklag: %s\n", error.c_str());
            return 1;
        }
        bytes_t bgra(image.rgba.size());
        // Swaps bytes 0 and 2 of each pixel, R, G, B, A to B, G, R, A, before packing.
        for (size_t p = 0; p + 3 < bgra.size(); p += 4) {
            bgra[p] = image.rgba[p + 2];
            bgra[p + 1] = image.rgba[p + 1];
            bgra[p + 2] = image.rgba[p];
            bgra[p + 3] = image.rgba[p + 3];
        }
        item.width = image.w;
        item.height = image.h;
        item.pixels = lag_pixels_from_bgra(bgra, image.w, image.h, item.format);
        items.push_back(std::move(item));
    }
    bytes_t out;
    std::string error;
    if (!lag_write(items, out, error)) {
        std::fprintf(stderr, "mklag: %s\n", error.c_str());
        return 1;
    }
    if (!tool_write_file(argv[1], out)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
