// The line log gathers its lines in memory and writes them behind the
// frames: every line reaches LOG.TXT, whole and in order, however the
// program ends (returning normally, the game's fatal error, an abort, a
// crash), and lines from several threads are never torn.
#include "app/boot_services.h"
#include "app/sys_file.h"
#include "platform/log.h"
#include "platform/log_flush.h"
#include "platform/startup.h"
#include "shim_hooks.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The lines of LOG.TXT in a folder.
std::vector<std::string> log_file_lines(const TempDir& dir)
{
    const std::vector<uint8_t> bytes = dir.read("LOG.TXT");
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void log_into(const TempDir& dir)
{
    std::snprintf(g_GameFolder, sizeof g_GameFolder, "%s", dir.path().c_str());
    sys_file.log_on = 1;
    LogTxtReset();
}

}  // namespace

TEST(LineLog, NoLineIsLostHoweverTheProgramEnds)
{
    enum class End { Exit, FatalError, Abort, Crash };
    const struct {
        const char* what;
        End end;
    } cases[] = {
        {"exit", End::Exit},
        {"the game's fatal error", End::FatalError},
        {"abort", End::Abort},
        {"a crash", End::Crash},
    };
    constexpr int kLines = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The lines of some hundred frames, and the end right after:
            // most are still in memory when it comes.
            log_into(dir);
            for (int i = 0; i < kLines; ++i)
                LogTxtPrintf("line %d of the run\n", i);
            LogTxtPrintf("#loop end\n");
            switch (c.end) {
            case End::Exit: std::exit(0);
            case End::FatalError:
                shim_message_box_script(IDOK);
                shim_message_box_script(IDOK);
                fatal_error("data missing");
                break;
            case End::Abort: std::abort();
            case End::Crash: ::raise(SIGSEGV); break;
            }
            ::_exit(99);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << "the end was not reached";
        const std::vector<std::string> lines = log_file_lines(dir);
        ASSERT_EQ(lines.size(), size_t(kLines + 1));
        for (int i = 0; i < kLines; ++i)
            ASSERT_EQ(lines[size_t(i)], "line " + std::to_string(i) + " of the run");
        EXPECT_EQ(lines.back(), "#loop end");
    }
}

// Lines from the game's thread and from a thread that saves behind it go
// into the file whole, each thread's in its own order; a flush in between
// (as the tests and the exit make) loses and repeats none.
TEST(LineLog, LinesOfSeveralThreadsStayWholeAndInOrder)
{
    TempDir dir;
    log_into(dir);
    constexpr int kEach = 5000;
    auto write = [](char who) {
        for (int i = 0; i < kEach; ++i) {
            LogTxtPrintf("%c %d %s\n", who, i, "a line of some length, as the match trace writes them");
            if (i % 1000 == 999)
                LogTxtFlush();
        }
    };
    std::thread other(write, 'b');
    write('a');
    other.join();
    LogTxtFlush();
    sys_file.log_on = 0;
    int next[2] = {0, 0};
    for (const std::string& line : log_file_lines(dir)) {
        char who = 0;
        int i = -1;
        char rest[128] = "";
        ASSERT_EQ(std::sscanf(line.c_str(), "%c %d %127[^\n]", &who, &i, rest), 3) << line;
        ASSERT_TRUE(who == 'a' || who == 'b') << line;
        EXPECT_EQ(i, next[who - 'a']++) << line;
        EXPECT_STREQ(rest, "a line of some length, as the match trace writes them");
    }
    EXPECT_EQ(next[0], kEach);
    EXPECT_EQ(next[1], kEach);
}

// Written behind the frames, the lines still reach the file on their own
// within a moment, without a flush or an exit.
TEST(LineLog, LinesReachTheFileWithoutAnExit)
{
    TempDir dir;
    log_into(dir);
    LogTxtPrintf("boot start\n");
    bool there = false;
    for (int i = 0; i < 200 && !there; ++i) {
        there = log_file_lines(dir) == std::vector<std::string>{"boot start"};
        if (!there)
            ::usleep(20000);
    }
    sys_file.log_on = 0;
    EXPECT_TRUE(there);
}
