// mkpack OUT [--lzss] NAME=FILE...: a PACK archive whose entry NAME holds the
// bytes of the host file FILE (LZSS-coded with --lzss).
#include "tools/lib/pack_writer.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkpack OUT [--lzss] NAME=FILE...\n");
        return 2;
    }
    bool lzss = false;
    std::vector<pack_item> items;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lzss") == 0) {
            // The flag takes effect from its place on the command line and is never cleared: "OUT
            // a=x --lzss b=y" stores a as read and b coded.
            lzss = true;
            continue;
        }
        // The first '=' splits the argument, so a path may hold further ones but a name may not:
        // "a=b=c" reads file "b=c" into entry "a". An '=' in first place would leave the name
        // empty and is refused.
        const char* eq = std::strchr(argv[i], '=');
        if (!eq || eq == argv[i]) {
            std::fprintf(stderr, "mkpack: \"%s\" is not NAME=FILE\n", argv[i]);
            return 2;
        }
        pack_item item;
        item.name.assign(argv[i], static_cast<size_t>(eq - argv[i]));
        if (!tool_read_file(eq + 1, item.data)) {
            std::perror(eq + 1);
            return 1;
        }
        if (lzss)
            item.data = lzss_encode_file(item.data);
        items.push_back(std::move(item));
    }
    bytes_t out;
    std::string error;
    if (!pack_write(items, out, error)) {
        std::fprintf(stderr, "mkpack: %s\n", error.c_str());
        return 1;
    }
    if (!tool_write_file(argv[1], out)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
