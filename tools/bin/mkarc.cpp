// mkarc OUT LABEL=FILE... LABEL@NAME...: a data archive; LABEL=FILE stores
// the host file's bytes under the label, LABEL@NAME a link entry naming the
// file NAME of the game folder.
#include "tools/lib/filectrl_writer.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkarc OUT LABEL=FILE... LABEL@NAME...\n");
        return 2;
    }
    std::vector<arc_item> items;
    for (int i = 2; i < argc; ++i) {
        const char* sep = std::strpbrk(argv[i], "=@");
        if (!sep || sep == argv[i]) {
            std::fprintf(stderr, "mkarc: \"%s\" is neither LABEL=FILE nor LABEL@NAME\n", argv[i]);
            return 2;
        }
        arc_item item;
        item.label.assign(argv[i], static_cast<size_t>(sep - argv[i]));
        if (*sep == '@') {
            item.link = sep + 1;
        } else if (!tool_read_file(sep + 1, item.data)) {
            std::perror(sep + 1);
            return 1;
        }
        items.push_back(std::move(item));
    }
    bytes_t out;
    std::string error;
    if (!arc_write(items, out, error)) {
        std::fprintf(stderr, "mkarc: %s\n", error.c_str());
        return 1;
    }
    if (!tool_write_file(argv[1], out)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
