// The benchmarks run under the program's own memory setting: before main,
// the process starts itself again with huge pages as the program does
// (RestartWithHugePages), so that the set-up figures are the program's.
#include "platform/startup.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool restart_as_the_program()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\0', at);
        words.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    RestartWithHugePages(argv.data());
    return true;
}

const bool g_restarted = restart_as_the_program();

}  // namespace
