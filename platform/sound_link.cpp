// The sound services' log lines, forwarded to the platform's logs.
#include "platform/sound_link.h"

#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

namespace {

bool g_capturing = false;
std::string g_capture;

void keep(const char* tag, const char* text) {
    if (!g_capturing || g_capture.size() > (1u << 20)) return;
    g_capture += tag;
    g_capture += text;
}

}  // namespace

void snd_log_txt(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    LogTxtPrintf("%s", line);
    keep("[txt]", line);
}

void snd_html_heading(const char* text) {
    HtmlLogHeading(text);
    keep("[heading]", text);
    keep("", "\n");
}

#define SND_HTML_PART(fn, writer, tag)        \
    void fn(const char* format, ...) {        \
        char text[1024];                      \
        va_list args;                         \
        va_start(args, format);               \
        std::vsnprintf(text, sizeof text, format, args); \
        va_end(args);                         \
        writer("%s", text);                   \
        keep(tag, text);                      \
    }
SND_HTML_PART(snd_html_blue, HtmlLogBlue, "[blue]")
SND_HTML_PART(snd_html_red, HtmlLogRed, "[red]")
SND_HTML_PART(snd_html_green, HtmlLogGreen, "[green]")
SND_HTML_PART(snd_html_bold, HtmlLogBold, "[bold]")
SND_HTML_PART(snd_html_print, HtmlLogPrint, "")
#undef SND_HTML_PART

void snd_html_break() {
    HtmlLogBreak();
    keep("", "\n");
}

void snd_log_capture(bool on) {
    g_capturing = on;
    g_capture.clear();
}

std::string snd_log_take() {
    std::string out;
    out.swap(g_capture);
    return out;
}
