// mkxfile --samples DIR: writes the sample models (each as text and as its
// binary twin NAME_bin.x, both with a compressed twin NAME_zip.x and
// NAME_bin_zip.x) and the checker picture the cube names into DIR.
// Prints {"written":["DIR/cube.x", ...]} or {"error":"..."}.
#include "tools/lib/xfile_writer.h"

#include <cstdio>
#include <string>
#include <vector>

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

int usage()
{
    std::fprintf(stderr, "usage: mkxfile --samples DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) != "--samples")
        return usage();
    std::vector<std::string> written;
    std::string error;
    if (!xfile_write_samples(argv[2], written, error)) {
        std::printf("{\"error\":\"%s\"}\n", json_text(error).c_str());
        return 1;
    }
    std::string list;
    for (const std::string& w : written)
        list += (list.empty() ? "\"" : ",\"") + json_text(w) + "\"";
    std::printf("{\"written\":[%s]}\n", list.c_str());
    return 0;
}
