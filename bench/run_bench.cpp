// Whole-program runs of the real program in a demo data folder on the
// OpenGL back end (SDL's offscreen driver, software rendering), under the
// fixed frame clock (TAV_SEED) and unpaced (TAV_FRAMES):
// - the start to the first frame of the title (wall time per start; the
//   logo's own frames run unpaced, so this is the program's work only);
// - the peak resident memory (the child's VmHWM, as wait4 reports it) of a
//   scripted run through the title, the load of a started game, a watched
//   two-seat match and the menus with random input, and of the same with a
//   watched four-seat match. Goal: at most 256 MB. Each run takes minutes.
#include "bench_program.h"

#include "tools/lib/demo_camp.h"
#include "tools/lib/tool_io.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The frame of the title's first drawn frame under the fixed frame clock:
// the logo fades in, stands and fades out, the screen stays black for six
// frames while the title is made, then the title fades in (seen in shots).
constexpr int kTitleFirstFrame = 69;

void BM_StartUpToTitleFirstFrame(benchmark::State& state)
{
    const std::string game = "/tmp/tav_bench_run_title";
    std::string error;
    if (!bench_program_folder(game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench_text_write(game + "/boot_ok.txt", "dialog VLT_KIDOU_EX press 1\n");
    const std::string env = "TAV_SEED=1 TAV_FRAMES=" + std::to_string(kTitleFirstFrame) + " TAV_INPUT=boot_ok.txt";
    bench_run last;
    if (!bench_program_loop(state, game, env, last))
        return;
    state.counters["frames"] = kTitleFirstFrame;
    state.counters["peak_rss_MB"] = last.peak_mb;
}
BENCHMARK(BM_StartUpToTitleFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Random keys and clicks from frame `from` to `to`, seeded.
std::string random_input(uint32_t seed, int from, int to)
{
    static const char* const keys[] = {"Return", "Escape", "Up", "Down", "Left", "Right", "Space"};
    std::mt19937 rng(seed);
    std::string out;
    char line[96];
    for (int frame = from; frame < to; frame += 4 + int(rng() % 20)) {
        if (rng() % 2) {
            std::snprintf(line, sizeof line, "%d press %s\n", frame, keys[rng() % 7]);
        } else {
            std::snprintf(line, sizeof line, "%d move %u %u\n%d click left\n", frame, unsigned(rng() % 1280),
                          unsigned(rng() % 720), frame + 1);
            ++frame;
        }
        out += line;
    }
    return out;
}

struct memory_run {
    const char* what;
    const char* env;   // beyond TAV_SEED, TAV_FRAMES and TAV_INPUT
    bool load_slot;    // load slot 1 (the camp's preset) from the title
    int frames;
    int random_from;   // random input from this frame on (0: none)
};

// The load of slot 1 from the title (its load row, then the first slot).
const char* const kLoadSlotOne = "150 move 300 430\n152 click left\n175 move 640 90\n178 click left\n";

const memory_run kMemoryRuns[] = {
    // Title, load, a watched two-seat match, then the menus (TAV_MENU asks for the camp)
    // under random input. The match takes most of the 12000 frames.
    {"title, load, two-seat match, menus", "TAV_MATCH=1 TAV_MENU=2", true, 12000, 9000},
    // Title, load, a watched four-seat match, then the root menu under random input.
    {"title, load, four-seat match, menus", "TAV_MATCH=3", true, 12000, 9000},
};

void BM_PeakResidentMemory(benchmark::State& state)
{
    const memory_run& run = kMemoryRuns[state.range(0)];
    state.SetLabel(run.what);
    const std::string game = "/tmp/tav_bench_run_memory";
    std::string error;
    if (!bench_program_folder(game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string script = "dialog VLT_KIDOU_EX press 1\n";
    if (run.load_slot) {
        tool_write_file(game + "/TAV_001.SAV", save_camp_preset("Bench").bytes());
        script += kLoadSlotOne;
    }
    if (run.random_from > 0)
        script += random_input(uint32_t(state.range(0)) + 7, run.random_from, run.frames);
    bench_text_write(game + "/script.txt", script);
    const std::string env =
        std::string(run.env) + " TAV_SEED=1 TAV_FRAMES=" + std::to_string(run.frames) + " TAV_INPUT=script.txt";
    bench_run last;
    if (!bench_program_loop(state, game, env, last))
        return;
    state.counters["peak_rss_MB"] = last.peak_mb;
    state.counters["frames"] = run.frames;
}
BENCHMARK(BM_PeakResidentMemory)
    ->DenseRange(0, int(std::size(kMemoryRuns)) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
