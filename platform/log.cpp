// The line log LOG.TXT, the dormant HTML log with its console mirror, and the
// debug print. Owns the line log's buffer, its writer thread and file, and
// the HTML log's file.
#include "platform/log.h"
#include "platform/log_flush.h"

#include "app/sys_file.h"
#include "platform/engine_lock.h"
#include "platform/startup.h"

#include <windows.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

char g_HtmlLogName[260];
FILE* g_pHtmlLog = nullptr;
bool g_DebugConsoleOption = false;
bool g_DebugConsoleOn = false;

namespace {

// The line log. A frame writes some twenty lines: each is copied into a
// buffer in memory, and a writer thread of the log's own puts what gathered
// into LOG.TXT every kLineLogPeriod, so a frame never waits on the disk.
// What is still gathered is written by LogTxtFlush, at exit (the writer is
// stopped and the rest written), and by the handler of a fatal signal before
// the program dies, so no line is lost.
constexpr auto kLineLogPeriod = std::chrono::milliseconds(250);
// Past this much gathered the writer is woken before its time.
constexpr size_t kLineLogWakeBytes = size_t{1} << 20;

struct LineLog {
    // The lines not yet given to the writer, the game folder they belong
    // to, whether LOG.TXT was emptied this run, and the writer's state.
    std::mutex lock;
    std::string pending;
    std::string folder;
    bool started = false;
    std::condition_variable wake;
    bool writer_on = false, stop = false, urgent = false;
    bool at_exit = false;  // exit has begun: every line is written at once
    // The file and its writes, one writer at a time; taken before `lock`.
    std::mutex file_lock;
    std::string writing;                 // taken from pending, being written
    std::atomic<size_t> written{0};      // of `writing`, already in the file
    std::atomic<int> fd{-1};             // LOG.TXT of `file_folder`, open to append
    std::string file_folder;
};

// Never destroyed: lines may come from static destructors at exit.
LineLog* const g_LineLog = new LineLog;
// Set by the first fatal signal, whose handler wrote what was gathered: it
// is not written again (a sanitizer's report of a crash ends in an abort, a
// second fatal signal).
std::atomic<bool> g_LineLogDying{false};

// LOG.TXT of a game folder, as a host path; false when the folder is too
// long for the game's path or cannot be mapped.
bool line_log_host_path(const std::string& folder, char* host, size_t size)
{
    char path[4096 + 16];
    // A folder too long for the path is not cut into another file's name.
    if (std::snprintf(path, sizeof path, "%s\\%s", folder.c_str(), "LOG.TXT") >= static_cast<int>(sizeof path))
        return false;
    return win_path_to_host(path, host, size);
}

void write_all(int fd, const char* data, size_t size, std::atomic<size_t>* done)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
        if (done)
            done->fetch_add(static_cast<size_t>(n), std::memory_order_relaxed);
    }
}

// Opens LOG.TXT of `folder` to append (emptied first at the run's first
// line, when `empty`). Holds file_lock.
void line_log_open(LineLog& l, const std::string& folder, bool empty)
{
    const int old = l.fd.exchange(-1);
    if (old >= 0)
        ::close(old);
    l.file_folder = folder;
    char host[4096 + 64];
    if (!line_log_host_path(folder, host, sizeof host))
        return;
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (empty ? O_TRUNC : 0);
    l.fd.store(::open(host, flags, 0666));
}

// Writes what gathered into the file. Holds file_lock.
void line_log_write(LineLog& l)
{
    {
        std::lock_guard g(l.lock);
        if (l.pending.empty() || g_LineLogDying.load())
            return;
        l.writing.swap(l.pending);
        l.written.store(0);
    }
    // A file removed while the game runs comes back with the next lines.
    struct stat st;
    const int fd = l.fd.load();
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0)
        line_log_open(l, l.file_folder, false);
    if (l.fd.load() >= 0)
        write_all(l.fd.load(), l.writing.data(), l.writing.size(), &l.written);
    std::lock_guard g(l.lock);
    l.writing.clear();
    l.written.store(0);
}

void line_log_flush(LineLog& l)
{
    std::lock_guard f(l.file_lock);
    line_log_write(l);
}

void line_log_writer(LineLog* l)
{
    pthread_setname_np(pthread_self(), "tav log");
    std::unique_lock g(l->lock);
    while (!l->stop) {
        l->wake.wait_for(g, kLineLogPeriod, [l] { return l->stop || l->urgent; });
        l->urgent = false;
        g.unlock();
        line_log_flush(*l);
        g.lock();
    }
}

std::thread* g_LineLogThread = nullptr;

// At exit: the writer stops and what it had not written yet is written.
void line_log_at_exit()
{
    LineLog& l = *g_LineLog;
    {
        std::lock_guard g(l.lock);
        l.at_exit = true;
        l.stop = true;
    }
    l.wake.notify_all();
    if (g_LineLogThread && g_LineLogThread->joinable())
        g_LineLogThread->join();
    line_log_flush(l);
}

// A fatal signal: what is gathered goes into the file, then the signal
// takes its course as before. Only writes; takes no lock.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_LineLogOldActions[std::size(kFatalSignals)];

void line_log_on_fatal_signal(int sig)
{
    LineLog& l = *g_LineLog;
    const int fd = l.fd.load();
    if (!g_LineLogDying.exchange(true) && fd >= 0) {
        const size_t done = l.written.load();
        if (done < l.writing.size())
            write_all(fd, l.writing.data() + done, l.writing.size() - done, nullptr);
        write_all(fd, l.pending.data(), l.pending.size(), nullptr);
    }
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig)
            ::sigaction(sig, &g_LineLogOldActions[i], nullptr);
    ::raise(sig);
}

// A fork takes the log's locks first, so that the child never inherits one
// held by the writer; the writer thread is the parent's, and a child starts
// its own.
void line_log_before_fork()
{
    g_LineLog->file_lock.lock();
    g_LineLog->lock.lock();
}

void line_log_after_fork_parent()
{
    g_LineLog->lock.unlock();
    g_LineLog->file_lock.unlock();
}

void line_log_after_fork_child()
{
    line_log_after_fork_parent();
    g_LineLog->writer_on = false;
    g_LineLog->stop = false;
    g_LineLogThread = nullptr;
}

// Starts the writer, once a run (with l.lock held); without a thread every
// line is written at once.
void line_log_start_writer(LineLog& l)
{
    static bool hooks = false;
    if (!hooks) {
        hooks = true;
        std::atexit(line_log_at_exit);
        pthread_atfork(line_log_before_fork, line_log_after_fork_parent, line_log_after_fork_child);
        for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
            struct sigaction sa{};
            sa.sa_handler = line_log_on_fatal_signal;
            sigemptyset(&sa.sa_mask);
            ::sigaction(kFatalSignals[i], &sa, &g_LineLogOldActions[i]);
        }
    }
    l.writer_on = true;
    try {
        g_LineLogThread = new std::thread(line_log_writer, &l);
    } catch (const std::system_error&) {
        g_LineLogThread = nullptr;
    }
}

void html_write(const char* before, const char* text, const char* after, int attribute)
{
    if (!g_pHtmlLog)
        return;
    EngineLockGuard lock;
    std::fputs(before, g_pHtmlLog);
    std::fputs(text, g_pHtmlLog);
    std::fputs(after, g_pHtmlLog);
    std::fflush(g_pHtmlLog);
    if (g_DebugConsoleOption) {
        (void)attribute;  // colours of the console mirror: stderr has none
        DebugConsoleWrite("%s", text);
    }
}

#define FORMAT_INTO(buffer, format)                          \
    char buffer[1024];                                       \
    do {                                                     \
        va_list args;                                        \
        va_start(args, format);                              \
        std::vsnprintf(buffer, sizeof buffer, format, args); \
        va_end(args);                                        \
    } while (0)
}  // namespace

FILE* open_game_path(const char* path, const char* mode)
{
    char host[4096 + 64];
    if (!win_path_to_host(path, host, sizeof host))
        return nullptr;
    return std::fopen(host, mode);
}

void LogTxtReset()
{
    LineLog& l = *g_LineLog;
    line_log_flush(l);
    std::lock_guard g(l.lock);
    l.started = false;
}

void LogTxtFlush() { line_log_flush(*g_LineLog); }

void LogTxtPrintf(const char* format, ...)
{
    if (sys_file.log_on == 0)
        return;
    // A longer line is cut to 1023 characters. Most lines are plain tags,
    // taken as they are.
    char buffer[1024];
    const char* line = format;
    size_t size = 0;
    if (std::strchr(format, '%')) {
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        line = buffer;
        size = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof buffer - 1);
    } else {
        size = ::strnlen(format, sizeof buffer - 1);
    }
    LineLog& l = *g_LineLog;
    std::unique_lock g(l.lock);
    if (!l.started || l.folder != g_GameFolder) {
        // The run's first line, or a new game folder: what gathered goes to
        // the file it was for, and the new file is opened (emptied first
        // at the run's first line).
        g.unlock();
        std::lock_guard f(l.file_lock);
        line_log_write(l);
        g.lock();
        const bool empty = !l.started;
        l.started = true;
        l.folder = g_GameFolder;
        line_log_open(l, l.folder, empty);
    }
    if (l.fd.load() < 0)
        return;  // a file that cannot be opened takes no lines
    l.pending.append(line, size);
    if (!l.writer_on)
        line_log_start_writer(l);
    if (l.at_exit || !g_LineLogThread) {
        g.unlock();
        line_log_flush(l);
        return;
    }
    if (l.pending.size() >= kLineLogWakeBytes && !l.urgent) {
        l.urgent = true;
        l.wake.notify_one();
    }
}

void DebugPrintf(const char*, ...) {}

void HtmlLogOpen()
{
    if (!g_HtmlLogName[0])
        return;
    SetCurrentDirectoryA(g_ModuleFolder);
    g_pHtmlLog = open_game_path(g_HtmlLogName, "wt");
    if (!g_pHtmlLog)
        return;
    EngineLockGuard lock;
    std::fprintf(g_pHtmlLog,
                 "<HTML>\n<HEAD>\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n"
                 "<TITLE>%s</TITLE>\n<STYLE type=\"text/css\">\n<!--\nBODY{\n  font-size : 12px;\n"
                 "  font-family : \"ＭＳ ゴシック\";\n}\n-->\n</STYLE>\n</HEAD>\n"
                 "<BODY bgcolor=\"#ffffff\" text=\"#000000\" link=\"#444444\" vlink=\"#444444\" alink=\"#444444\">\n",
                 g_AppName);
    std::fflush(g_pHtmlLog);
    if (g_DebugConsoleOption && !g_DebugConsoleOn)
        g_DebugConsoleOn = true;  // the console is the standard error stream
}

void HtmlLogClose()
{
    if (g_pHtmlLog) {
        EngineLockGuard lock;
        std::fputs("</BODY>\n</HTML>\n", g_pHtmlLog);
        std::fflush(g_pHtmlLog);
        std::fclose(g_pHtmlLog);
        g_pHtmlLog = nullptr;
    }
    if (g_DebugConsoleOption && g_DebugConsoleOn)
        g_DebugConsoleOn = false;
}

void HtmlLogHeading(const char* text)
{
    html_write("<TABLE width=\"100%\" bgcolor=\"#000000\">\n  <TBODY>\n    <TR>\n      <TD align=\"center\">\n"
               "        <B>\n          <FONT color=\"WHITE\">",
               text ? text : "",
               "</FONT>\n        </B>\n      </TD>\n    </TR>\n  </TBODY>\n</TABLE>\n", 0x70);
}

void HtmlLogBlue(const char* format, ...)
{
    if (!g_pHtmlLog)
        return;
    FORMAT_INTO(text, format);
    html_write("<B><FONT color=\"BLUE\">", text, "</FONT></B>", 0x17);
}

void HtmlLogRed(const char* format, ...)
{
    if (!g_pHtmlLog)
        return;
    FORMAT_INTO(text, format);
    html_write("<B><FONT color=\"RED\">", text, "</FONT></B>", 0x47);
}

void HtmlLogGreen(const char* format, ...)
{
    if (!g_pHtmlLog)
        return;
    FORMAT_INTO(text, format);
    html_write("<B><FONT color=\"GREEN\">", text, "</FONT></B>", 0x27);
}

void HtmlLogBold(const char* format, ...)
{
    if (!g_pHtmlLog)
        return;
    FORMAT_INTO(text, format);
    html_write("<B>", text, "</B>", 7);
}

void HtmlLogPrint(const char* format, ...)
{
    if (!g_pHtmlLog)
        return;
    FORMAT_INTO(text, format);
    html_write("", text, "", 7);
}

void HtmlLogBreak()
{
    if (!g_pHtmlLog)
        return;
    EngineLockGuard lock;
    std::fputs("<BR>\n", g_pHtmlLog);
    std::fflush(g_pHtmlLog);
    if (g_DebugConsoleOption)
        DebugConsoleWrite("\n");
}

void DebugConsoleWrite(const char* format, ...)
{
    if (!g_DebugConsoleOn)
        return;
    FORMAT_INTO(text, format);
    std::fputs(text, stderr);
}
