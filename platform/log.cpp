// The line log LOG.TXT, the dormant HTML log with its console mirror, and the
// debug print. Owns the line log's first-call flag and the HTML log's file.
#include "platform/log.h"

#include "app/sys_file.h"
#include "platform/engine_lock.h"
#include "platform/startup.h"

#include <windows.h>

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

char g_HtmlLogName[260];
FILE* g_pHtmlLog = nullptr;
bool g_DebugConsoleOption = false;
bool g_DebugConsoleOn = false;

namespace {
bool g_LogTxtStarted = false;
// The line log stays open between lines (the game writes several a frame);
// each line is flushed, so what was written survives a crash as before.
std::mutex g_LogTxtLock;
FILE* g_LogTxtFile = nullptr;
char g_LogTxtPath[4096 + 16];  // the game path g_LogTxtFile was opened for

// The line log's file for `path`, emptied at the first line of a run. It is
// opened again when the game folder changed, when a new run starts
// (LogTxtReset), or when the file was removed while open.
FILE* log_txt_file(const char* path)
{
    if (g_LogTxtFile) {
        struct stat st;
        const bool removed = ::fstat(::fileno(g_LogTxtFile), &st) != 0 || st.st_nlink == 0;
        if (removed || !g_LogTxtStarted || std::strcmp(path, g_LogTxtPath) != 0) {
            std::fclose(g_LogTxtFile);
            g_LogTxtFile = nullptr;
        }
    }
    if (g_LogTxtFile)
        return g_LogTxtFile;
    if (!g_LogTxtStarted) {
        g_LogTxtStarted = true;
        if (FILE* f = open_game_path(path, "wb+"))
            std::fclose(f);
    }
    g_LogTxtFile = open_game_path(path, "a+e");
    if (g_LogTxtFile)
        std::snprintf(g_LogTxtPath, sizeof g_LogTxtPath, "%s", path);
    return g_LogTxtFile;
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
    std::lock_guard lock(g_LogTxtLock);
    g_LogTxtStarted = false;
}

void LogTxtPrintf(const char* format, ...)
{
    if (sys_file.log_on == 0)
        return;
    char path[4096 + 16];
    // A folder too long for the path is not cut into another file's name.
    if (std::snprintf(path, sizeof path, "%s\\%s", g_GameFolder, "LOG.TXT") >= static_cast<int>(sizeof path))
        return;
    FORMAT_INTO(line, format);  // a longer line is cut to 1023 characters
    std::lock_guard lock(g_LogTxtLock);
    FILE* f = log_txt_file(path);
    if (!f)
        return;
    std::fputs(line, f);
    std::fflush(f);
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
