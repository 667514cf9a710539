// The tools that never draw: each program prints, byte for byte, what the
// game's code prints when the same run is made inside this test program
// (which links the whole game, display layer and all); and where the build
// links them without the display layer (a static build with lld), they load
// no display, sound or windowing library.
#include "tools/lib/mjdeal.h"
#include "tools/lib/mjsim.h"
#include "tools/lib/mjskill.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string tool_path(const std::string& name) { return std::string(TAV_BINARY_DIR) + "/" + name; }

// A command's standard output and its exit status.
std::string command_output(const std::string& command, int& status)
{
    const std::string cmd = command + " 2>/dev/null";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int st = ::pclose(p);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::vector<std::string> words_of(const std::string& args)
{
    std::istringstream in(args);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The figures of a line that measure the machine, not the run.
std::string without_timings(const std::string& text)
{
    static const std::regex timing("\"(hands_per_second|seconds)\":[0-9.]+");
    return std::regex_replace(text, timing, "\"$1\":0");
}

}  // namespace

TEST(HeadlessTools, PrintWhatTheGamesCodePrintsInProcess)
{
    const struct {
        const char* tool;
        const char* args;
    } runs[] = {
        {"mjsim", "--seats 2 --matches 2 --seed 11 --hands"},
        {"mjsim", "--seats 4 --matches 1 --seed 5"},
        {"mjskill", "list --timing 2 --seed 1"},
        {"mjdeal", "--seats 4 --deals 40 --seed 5"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.tool) + " " + run.args);
        int status = -1;
        const std::string printed = command_output(tool_path(run.tool) + " " + run.args, status);
        ASSERT_FALSE(printed.empty());
        std::vector<std::string> words = words_of(run.args);
        std::string in_process, err;
        int in_status = -1;
        if (std::string(run.tool) == "mjsim") {
            std::vector<const char*> argv{"mjsim"};
            for (const std::string& w : words)
                argv.push_back(w.c_str());
            mjsim_opts o;
            ASSERT_TRUE(mjsim_parse(int(argv.size()), argv.data(), o, err)) << err;
            std::FILE* f = std::tmpfile();
            in_status = mjsim_main(o, f);
            std::rewind(f);
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                in_process.append(buf, n);
            std::fclose(f);
        } else if (std::string(run.tool) == "mjskill") {
            in_status = mjskill_run(words, in_process, err);
        } else {
            in_status = mjdeal_main(words, in_process, err);
        }
        EXPECT_EQ(status, in_status);
        EXPECT_EQ(without_timings(printed), without_timings(in_process));
    }
}

TEST(HeadlessTools, LoadNoDisplaySoundOrWindowingLibrary)
{
#ifndef TAV_HEADLESS_TOOLS
    GTEST_SKIP() << "this build links the tools with the whole game (a build of shared libraries, or no lld)";
#else
    const std::vector<std::string> tools = words_of(TAV_HEADLESS_TOOLS);
    ASSERT_GE(tools.size(), 10u);
    static const std::regex display("lib(SDL2|X11|xcb|wayland|decor|asound|pulse|GL|OpenGL|EGL|vorbisfile)[-.]");
    for (const std::string& tool : tools) {
        SCOPED_TRACE(tool);
        int status = -1;
        const std::string libs = command_output("ldd " + tool_path(tool), status);
        ASSERT_EQ(status, 0) << libs;
        std::smatch m;
        EXPECT_FALSE(std::regex_search(libs, m, display)) << m.str() << "\n" << libs;
    }
#endif
}
