// The automation options of a run. Owns g_TestOptions.
#include "platform/test_options.h"

#include "platform/seed.h"

#include <windows.h>

#include "shim_hooks.h"

#include <cstdlib>
#include <cstring>

TestOptions g_TestOptions;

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
    if (const char* frames = std::getenv("TAV_FRAMES"); frames && *frames) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(frames, &end, 10);
        if (!end || *end || n == 0 || n > 0xFFFFFFFFull) {
            if (error)
                *error = std::string("TAV_FRAMES: not a frame count: ") + frames;
            return false;
        }
        g_TestOptions.frames = static_cast<uint32_t>(n);
    }
    if (const char* menu = std::getenv("TAV_MENU"); menu && *menu) {
        char* end = nullptr;
        const long n = std::strtol(menu, &end, 10);
        long page = -1;
        if (end && *end == ',' && n == 2) {
            char* page_end = nullptr;
            page = std::strtol(end + 1, &page_end, 10);
            if (page_end == end + 1 || *page_end || page < 1 || page > 17) {
                if (error)
                    *error = std::string("TAV_MENU: not a camp page (1..17): ") + menu;
                return false;
            }
            end = page_end;
        }
        if (!end || *end || n < 0 || n > 255) {
            if (error)
                *error = std::string("TAV_MENU: not a menu mode: ") + menu;
            return false;
        }
        g_TestOptions.menu = int32_t(n);
        g_TestOptions.menu_page = int32_t(page);
    }
    if (const char* match = std::getenv("TAV_MATCH"); match && *match) {
        char* end = nullptr;
        const long n = std::strtol(match, &end, 10);
        if (!end || *end || n < 0 || n > 255) {
            if (error)
                *error = std::string("TAV_MATCH: not a demo match row: ") + match;
            return false;
        }
        g_TestOptions.match = int32_t(n);
    }
    if (const char* watch = std::getenv("TAV_WATCHDOG"); watch && *watch) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(watch, &end, 10);
        if (!end || *end || n == 0 || n > 0xFFFFFFFFull) {
            if (error)
                *error = std::string("TAV_WATCHDOG: not a frame count: ") + watch;
            return false;
        }
        g_TestOptions.watchdog = static_cast<uint32_t>(n);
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
