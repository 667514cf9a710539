// The sound slots' links to the logs, the engine file layer and the window.
// Until those are part of the platform layer, the logs are kept in memory
// (the HTML log is never opened in this program; LOG.TXT lines are kept for
// the tests) and files are opened on the host with Windows-style names
// (backslashes, any letter case) relative to the current folder.
#include "platform/sound_link.h"

#include "platform/startup.h"

#include <dirent.h>
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string g_log;

void append(const char* tag, const char* format, va_list args) {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    if (tag) g_log += tag;
    g_log += line;
}

// The host path of a Windows-style relative name, matching each part of the
// path regardless of letter case; empty when nothing matches.
std::string host_path(const char* name) {
    std::string p(name);
    for (char& c : p)
        if (c == '\\') c = '/';
    std::string built;
    size_t start = 0;
    if (!p.empty() && p[0] == '/') {
        built = "/";
        start = 1;
    }
    while (start <= p.size()) {
        const size_t slash = p.find('/', start);
        const std::string part = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".") {
            std::string found;
            if (DIR* d = opendir(built.empty() ? "." : built.c_str())) {
                while (dirent* e = readdir(d)) {
                    if (std::strcmp(e->d_name, part.c_str()) == 0) {
                        found = e->d_name;
                        break;
                    }
                    if (found.empty() && strcasecmp(e->d_name, part.c_str()) == 0) found = e->d_name;
                }
                closedir(d);
            }
            if (found.empty()) return {};
            if (!built.empty() && built.back() != '/') built += '/';
            built += found;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return built;
}

}  // namespace

void snd_log_txt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    append("[txt]", format, args);
    va_end(args);
}

void snd_html_heading(const char* text) {
    g_log += "[heading]";
    g_log += text;
    g_log += "\n";
}

#define SND_HTML_PART(fn, tag)        \
    void fn(const char* format, ...) { \
        va_list args;                  \
        va_start(args, format);        \
        append(tag, format, args);     \
        va_end(args);                  \
    }
SND_HTML_PART(snd_html_blue, "[blue]")
SND_HTML_PART(snd_html_red, "[red]")
SND_HTML_PART(snd_html_green, "[green]")
SND_HTML_PART(snd_html_bold, "[bold]")
SND_HTML_PART(snd_html_print, "")
#undef SND_HTML_PART

void snd_html_break() { g_log += "\n"; }

std::string snd_log_take() {
    std::string out;
    out.swap(g_log);
    return out;
}

SoundFileObject* snd_open_file_object(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    const std::string host = host_path(name);
    if (host.empty()) return nullptr;
    FILE* f = std::fopen(host.c_str(), "rb");
    if (f == nullptr) return nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length < 0 || length > 0x7fffffffL || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    auto* file = static_cast<SoundFileObject*>(std::calloc(1, sizeof(SoundFileObject)));
    if (file == nullptr) {
        std::fclose(f);
        return nullptr;
    }
    // The engine keeps the upper-cased name as the file's path.
    size_t i = 0;
    for (; name[i] && i + 1 < sizeof file->path; ++i) {
        char c = name[i] == '/' ? '\\' : name[i];
        file->path[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    file->path[i] = '\0';
    file->base = 0;
    file->size = static_cast<uint32_t>(length);
    file->host = f;
    return file;
}

uint32_t snd_read_file_object(SoundFileObject* file, uint32_t count, void* buffer) {
    if (file == nullptr || file->host == nullptr) return 0;
    const uint32_t left = file->size - file->read;
    const uint32_t want = count < left ? count : left;
    const size_t got = std::fread(buffer, 1, want, static_cast<FILE*>(file->host));
    file->read += static_cast<uint32_t>(got);
    return static_cast<uint32_t>(got);
}

void snd_close_file_object(SoundFileObject* file) {
    if (file == nullptr) return;
    if (file->host) std::fclose(static_cast<FILE*>(file->host));
    std::free(file);
}

HWND snd_main_window() { return g_hWnd; }
