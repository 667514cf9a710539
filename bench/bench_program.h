// The real program run whole from the benchmarks: a demo data folder with the
// program copied in, and a run of it on SDL's offscreen driver with settings
// and a single-instance lock of its own.
#pragma once

#include "bench_folder.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// Builds the demo data in `game`, copies the program beside the benchmarks
// into it and removes the saves and the log an earlier run left; false with
// the reason.
bool bench_program_folder(const std::string& game, std::string& error);

// Writes `text` into the file `path`.
void bench_text_write(const std::string& path, const std::string& text);

// The input script's line that answers the boot dialog (its first button).
inline constexpr const char kBenchBootAnswer[] = "dialog VLT_KIDOU_EX press 1\n";
// The input script's clicks on the title's load row, then on save slot
// `slot` (1 or 2) of the load screen, in a window `scale` times the virtual
// screen's size.
std::string bench_title_load_script(int slot, double scale = 1.0);
// The system file of the real-program tests in `game`: the preset with the
// line log on (off with TAV_BENCH_LOG=0) and the voices off (their waits
// end on timers); false when it cannot be written.
bool bench_system_file_write(const std::string& game);
// The lines of the input script tests/e2e/`name` whose frame lies before
// `end`; `last` (when given) the last frame named.
std::string bench_e2e_script(const std::string& name, int end, int* last = nullptr);

struct bench_run {
    bool ok = false;     // ended with 0
    double seconds = 0;  // wall time
    double peak_mb = 0;  // the child's VmHWM
    double cpu_seconds = 0;  // the child's user and system time
    int status = -1;     // exit status, -1 when it did not exit
};

// Runs the program in `game` with the extra environment `env` (words
// NAME=value), its output in run_out.txt there.
bench_run bench_program_run(const std::string& game, const std::string& env);
// The benchmark's loop over such runs: each iteration's time is its run's
// wall time, `last` the last run, each run's CPU milliseconds added to
// `cpu_ms` when given; `before` (when set) runs before each run, untimed.
// False, with the benchmark marked failed, when a run does not end well.
bool bench_program_loop(benchmark::State& state, const std::string& game, const std::string& env, bench_run& last,
                        std::vector<double>* cpu_ms = nullptr, const std::function<void()>& before = {});
