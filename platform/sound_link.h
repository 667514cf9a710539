// What the sound slots need from the rest of the platform layer: the line log
// (LOG.TXT) and the HTML engine log, the engine file layer's file objects and
// the main window. Kept narrow in one place so the sound code reads as its
// own; the definitions forward to the logs and the file layer of the
// platform.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// LOG.TXT, and the parts of one HTML log line.
void snd_log_txt(const char* format, ...) __attribute__((format(printf, 1, 2)));
void snd_html_heading(const char* text);
void snd_html_blue(const char* format, ...) __attribute__((format(printf, 1, 2)));
void snd_html_red(const char* format, ...) __attribute__((format(printf, 1, 2)));
void snd_html_green(const char* format, ...) __attribute__((format(printf, 1, 2)));
void snd_html_bold(const char* format, ...) __attribute__((format(printf, 1, 2)));
void snd_html_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void snd_html_break();

// One open file, or one entry of a PACK archive: the path the data lives in,
// where in that file it starts and how long it is.
struct SoundFileObject {
    char path[MAX_PATH];
    uint32_t base;
    uint32_t size;
    uint32_t read;  // bytes read so far
    void* host;     // the open host file
};
// Finds a file by the engine's search order; null when it is nowhere.
SoundFileObject* snd_open_file_object(const char* name);
uint32_t snd_read_file_object(SoundFileObject* file, uint32_t count, void* buffer);
void snd_close_file_object(SoundFileObject* file);

// The main window the sound device cooperates with.
HWND snd_main_window();

// Tests: everything written to either log since the last call, one line per
// log line; HTML parts are written as "[blue]...", "[red]..." and so on.
std::string snd_log_take();
