// mklfd OUT.lfd TEXTFILE [--size N] [--smooth] [--face NAME] [--name BASE]
//       [--lag OUT.lag]: font sheets for the characters of a Shift-JIS text
// file, built by the engine itself, written as an LFD file with its sheets
// as PNG files beside it (BASE00.png, ...) or as entries of a LAG archive.
// Prints {"lfd":..., "sheets":N, "glyphs":N, "sheetWidth":W, "sheetHeight":H}.
#include "tools/lib/mklfd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string json_text(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: mklfd OUT.lfd TEXTFILE [--size N] [--smooth] [--face NAME] [--name BASE] [--lag OUT.lag]\n");
        return 2;
    }
    const std::string lfdPath = argv[1];
    mklfd_options options;
    std::string lagPath;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--size" && more) {
            options.size = std::atoi(argv[++i]);
        } else if (arg == "--smooth") {
            options.smooth = true;
        } else if (arg == "--face" && more) {
            options.face = argv[++i];
        } else if (arg == "--name" && more) {
            options.sheetBase = argv[++i];
        } else if (arg == "--lag" && more) {
            lagPath = argv[++i];
        } else {
            std::fprintf(stderr, "mklfd: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mklfd: cannot read %s\n", argv[2]);
        return 1;
    }
    options.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (options.text.find('\0') != std::string::npos) {
        std::fprintf(stderr, "mklfd: %s holds a zero byte; the text ends at none\n", argv[2]);
        return 1;
    }
    std::string dir = ".";
    if (size_t slash = lfdPath.rfind('/'); slash != std::string::npos)
        dir = lfdPath.substr(0, slash);
    if (options.sheetBase.empty()) {
        std::string base = lfdPath.substr(lfdPath.rfind('/') == std::string::npos ? 0 : lfdPath.rfind('/') + 1);
        base = base.substr(0, base.find('.'));
        options.sheetBase = base.substr(0, 13);
    }
    mklfd_result result;
    std::string error;
    if (!mklfd_build(options, result, error) || !mklfd_write(result, lfdPath, dir, lagPath, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("{\"lfd\":\"%s\",\"sheets\":%zu,\"glyphs\":%zu,\"sheetWidth\":%d,\"sheetHeight\":%d}\n",
                json_text(lfdPath).c_str(), result.sheets.size(), result.image.records.size(), result.image.sheetWidth,
                result.image.sheetHeight);
    return 0;
}
