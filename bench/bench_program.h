// The real program run whole from the benchmarks: a demo data folder with the
// program copied in, and a run of it on SDL's offscreen driver with settings
// and a single-instance lock of its own.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

// Builds the demo data in `game`, copies the program beside the benchmarks
// into it and removes the saves and the log an earlier run left; false with
// the reason.
bool bench_program_folder(const std::string& game, std::string& error);

// Writes `text` into the file `path`.
void bench_text_write(const std::string& path, const std::string& text);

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
// wall time, `last` the last run. False, with the benchmark marked failed,
// when a run does not end well.
bool bench_program_loop(benchmark::State& state, const std::string& game, const std::string& env, bench_run& last);
