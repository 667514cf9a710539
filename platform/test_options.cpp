// The automation options of a run. Owns g_TestOptions.
#include "platform/test_options.h"

#include "platform/seed.h"

#include <windows.h>

#include "shim_hooks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

TestOptions g_TestOptions;

bool tav_number(const char* text, uint64_t lo, uint64_t hi, uint64_t& out)
{
    // Digits only: strtoull would take blanks, a sign (and wrap a minus
    // round to a huge count) and stop quietly at the first other byte.
    if (!text || !*text)
        return false;
    uint64_t n = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        const uint64_t digit = uint64_t(*c - '0');
        if (n > (UINT64_MAX - digit) / 10)
            return false;
        n = n * 10 + digit;
    }
    if (n < lo || n > hi)
        return false;
    out = n;
    return true;
}

namespace {

// Whether a file can be written at the path; one made to find out is
// removed again (errno says why not).
bool file_can_be_made(const char* path)
{
    struct stat st;
    const bool there = ::stat(path, &st) == 0;
    FILE* f = std::fopen(path, "a");
    if (!f)
        return false;
    std::fclose(f);
    if (!there)
        std::remove(path);
    return true;
}

}  // namespace

bool test_options_from_env(std::string* error)
{
    g_TestOptions = TestOptions{};
    if (!seed_init_from_env()) {
        if (error)
            *error = std::string("TAV_SEED: not a seed (0 to 4294967295): ") + std::getenv("TAV_SEED");
        return false;
    }
    if (const char* backend = std::getenv("TAV_D3D9_BACKEND");
        backend && *backend && std::strcmp(backend, "gl") != 0 && std::strcmp(backend, "null") != 0) {
        if (error)
            *error = std::string("TAV_D3D9_BACKEND: not a back end (gl or null): ") + backend;
        return false;
    }
    // A seeded run's sound keeps the frame clock too: a voice ends on the
    // same frame in every run, so the waits on it repeat.
    if (seed_fixed() || shim_sound_frame_clock_on())
        shim_sound_frame_clock(seed_fixed());
    // A count set empty is a bad count, not an unset one: a run meant to
    // stop would run without end.
    if (const char* frames = std::getenv("TAV_FRAMES")) {
        uint64_t n = 0;
        if (!tav_number(frames, 1, 0xFFFFFFFFull, n)) {
            if (error)
                *error = std::string("TAV_FRAMES: not a frame count (1 to 4294967295): ") + frames;
            return false;
        }
        g_TestOptions.frames = static_cast<uint32_t>(n);
    }
    if (const char* menu = std::getenv("TAV_MENU"); menu && *menu) {
        // A mode, or the camp's mode 2 and a page, or the guide's mode 3 and
        // a view, after a comma.
        const std::string text(menu);
        const size_t comma = text.find(',');
        uint64_t n = 0, page = 0;
        if (!tav_number(text.substr(0, comma).c_str(), 0, 255, n)) {
            if (error)
                *error = std::string("TAV_MENU: not a menu mode: ") + menu;
            return false;
        }
        const std::string after = comma == std::string::npos ? std::string() : text.substr(comma + 1);
        if (comma != std::string::npos && n == 3) {
            // The guide's views that no topic opens.
            uint64_t view = 0;
            if (!tav_number(after.c_str(), 100, 300, view) || view % 100 != 0) {
                if (error)
                    *error = std::string("TAV_MENU: not a guide view (100, 200, 300): ") + menu;
                return false;
            }
            g_TestOptions.guide_view = int32_t(view);
        } else if (comma != std::string::npos && (n != 2 || !tav_number(after.c_str(), 1, 17, page))) {
            if (error)
                *error = std::string("TAV_MENU: not a camp page (1..17): ") + menu;
            return false;
        }
        g_TestOptions.menu = int32_t(n);
        g_TestOptions.menu_page = comma == std::string::npos || n != 2 ? -1 : int32_t(page);
    }
    if (const char* match = std::getenv("TAV_MATCH"); match && *match) {
        uint64_t n = 0;
        if (!tav_number(match, 0, 255, n)) {
            if (error)
                *error = std::string("TAV_MATCH: not a demo match row: ") + match;
            return false;
        }
        g_TestOptions.match = int32_t(n);
    }
    if (const char* watch = std::getenv("TAV_WATCHDOG")) {
        uint64_t n = 0;
        if (!tav_number(watch, 1, 0xFFFFFFFFull, n)) {
            if (error)
                *error = std::string("TAV_WATCHDOG: not a frame count (1 to 4294967295): ") + watch;
            return false;
        }
        g_TestOptions.watchdog = static_cast<uint32_t>(n);
    }
    if (const char* stats = std::getenv("TAV_D3D9_FRAME_STATS"); stats && *stats && !file_can_be_made(stats)) {
        if (error)
            *error = std::string("TAV_D3D9_FRAME_STATS: ") + stats + " cannot be written: " + std::strerror(errno);
        return false;
    }
    if (const char* debug = std::getenv("TAV_DEBUG_MENU"); debug && *debug) {
        if (std::strcmp(debug, "0") != 0 && std::strcmp(debug, "1") != 0) {
            if (error)
                *error = std::string("TAV_DEBUG_MENU: not 0 or 1: ") + debug;
            return false;
        }
        g_TestOptions.debug_menu = debug[0] == '1';
    }
    shim_input_script_clear();
    if (const char* input = std::getenv("TAV_INPUT"); input && *input) {
        std::string why;
        if (!shim_input_script_load_file(input, &why)) {
            if (error)
                *error = "TAV_INPUT: " + why;
            return false;
        }
        g_TestOptions.input_path = input;
    }
    // A run driven by frames or a script has nobody to answer a dialog.
    shim_dialogs_unattended(g_TestOptions.frames > 0 || !g_TestOptions.input_path.empty());
    return true;
}

void test_options_frame(uint32_t frame)
{
    seed_tick_frame();
    shim_sound_frame();
    shim_input_script_frame(frame);
}
