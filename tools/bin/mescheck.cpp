// mescheck [--arc ARCHIVE]... FILE...: checks event scripts with the game's
// own parser. A FILE ending in ".txt" is the text form (UTF-8, "*LABEL"
// starts an event); any other FILE is a built script file. With archives,
// pictures and sounds must be found in one of them. Prints "file:line:
// reason" for every fault (an unreadable line too, and the check goes on)
// and exits 1 when there is any (2 on bad use).
#include "tools/lib/mescheck.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    std::set<std::string> labels;
    bool with_arc = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--arc") == 0 && i + 1 < argc) {
            bytes_t data;
            std::vector<std::string> found;
            std::string error;
            if (!tool_read_file(argv[i + 1], data) || !mescheck_arc_labels(data, found, error)) {
                std::fprintf(stderr, "mescheck: %s: %s\n", argv[i + 1], error.empty() ? "cannot read" : error.c_str());
                return 2;
            }
            labels.insert(found.begin(), found.end());
            with_arc = true;
            ++i;
            continue;
        }
        files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: mescheck [--arc ARCHIVE]... FILE...\n");
        return 2;
    }
    mescheck_opts opts;
    if (with_arc)
        opts.label_known = [&](const std::string& l) { return labels.count(l) > 0; };
    int faults = 0;
    for (const std::string& f : files) {
        bytes_t data;
        if (!tool_read_file(f, data)) {
            std::printf("%s: cannot read the file\n", f.c_str());
            ++faults;
            continue;
        }
        const bool text = f.size() > 4 && f.compare(f.size() - 4, 4, ".txt") == 0;
        const std::vector<mescheck_fault> found =
            text ? mescheck_text(std::string(data.begin(), data.end()), f, opts) : mescheck_file(data, f, opts);
        for (const mescheck_fault& x : found)
            std::printf("%s\n", x.text().c_str());
        faults += int(found.size());
    }
    return faults ? 1 : 0;
}
