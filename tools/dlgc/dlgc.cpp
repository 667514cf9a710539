// Build step: checks the dialog and menu descriptions and writes them as a
// source file the program compiles in. A description that does not parse, or
// a caption the program's code page cannot hold, stops the build.
//
//   tav_dlgc DESCRIPTION.txt OUTPUT.cpp
#include "cp932.h"
#include "win32/dlg_template.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool caption_ok(const std::string& utf8)
{
    std::string out;
    return utf8.empty() || utf8_to_cp932(utf8, out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tav_dlgc DESCRIPTION.txt OUTPUT.cpp\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    shim::dlg::Resources res;
    std::string error;
    if (!shim::dlg::parse_resources(text, res, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const auto& d : res.dialogs) {
        bool ok = caption_ok(d.title);
        for (const auto& c : d.controls)
            ok = ok && caption_ok(c.caption);
        if (!ok) {
            std::fprintf(stderr, "%s: dialog %s has a caption the code page cannot hold\n", argv[1], d.name.c_str());
            return 1;
        }
    }
    for (const auto& m : res.menus)
        for (const auto& i : m.items)
            if (!caption_ok(i.caption)) {
                std::fprintf(stderr, "%s: menu %s has a caption the code page cannot hold\n", argv[1], m.name.c_str());
                return 1;
            }
    static const char kEnd[] = ")TAVDLG\"";
    if (text.find(kEnd) != std::string::npos) {
        std::fprintf(stderr, "%s: holds the text's own end mark\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "// Generated from resources/dialogs.txt by tav_dlgc; do not edit.\n"
        << "// The literal compiles to the program's code page with every other one.\n"
        << "extern const char g_dialog_resources_text[];\n"
        << "const char g_dialog_resources_text[] = R\"TAVDLG(" << text << ")TAVDLG\";\n";
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
