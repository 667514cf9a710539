// The menus' screens for the frame benchmarks: the text engine on the OpenGL
// back end (llvmpipe, two threads) with the demo data's master file, message
// data and events, a save record from an image in slot 1, and a menu mode
// entered as the menus enter it. A frame is the screen step, the hotspot
// update, the text pass, the sprite pass and the present.
#pragma once

#include "tools/lib/tool_io.h"

#include <benchmark/benchmark.h>

#include <string>

struct bench_menu_screen {
    bench_menu_screen() = default;
    bench_menu_screen(const bench_menu_screen&) = delete;
    bench_menu_screen& operator=(const bench_menu_screen&) = delete;
    ~bench_menu_screen();

    // Up with the save record `record`; false with the reason.
    bool start(const bytes_t& record, std::string& error);
    // Starts, or marks the benchmark skipped with the reason.
    bool start_or_skip(benchmark::State& state, const bytes_t& record);
    // Enters menu mode `mode` and runs `frames` frames.
    void enter(int mode, int frames = 5);
    void frame();

private:
    bool up_ = false;
};
