// The sound services' log lines: each goes to the line log (LOG.TXT) or the
// HTML engine log as the platform's logs decide, and, while a test asks for
// it, into a capture that the test reads back.
#pragma once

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

// Tests: keep a copy of every line from now on ("[txt]" for LOG.TXT lines,
// "[blue]", "[red]", "[green]", "[bold]", "[heading]" before coloured HTML
// parts, a line break for each HTML line end); take() hands it over.
void snd_log_capture(bool on);
std::string snd_log_take();
