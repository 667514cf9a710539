// Diagnostic output: the line log LOG.TXT in the game folder (written only
// while the system file switches it on), the HTML log and its console mirror
// (dormant: this program never names the HTML file), and the debug print that
// swallows its text.
#pragma once

#include <cstdio>

extern char g_HtmlLogName[260];
extern FILE* g_pHtmlLog;
extern bool g_DebugConsoleOption;
extern bool g_DebugConsoleOn;

void LogTxtPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Opens a file named with a Windows path in the game's spelling (the game
// folder's "C:\\..." style); null when it cannot.
FILE* open_game_path(const char* path, const char* mode);
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void HtmlLogOpen();
void HtmlLogClose();
void HtmlLogHeading(const char* text);
void HtmlLogBlue(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HtmlLogRed(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HtmlLogGreen(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HtmlLogBold(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HtmlLogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HtmlLogBreak();
void DebugConsoleWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Forgets that LOG.TXT was emptied this run (tests start a new "run").
void LogTxtReset();
