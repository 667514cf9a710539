// Whole-program runs of the real program in a demo data folder on the
// OpenGL back end (SDL's offscreen driver, software rendering), under the
// fixed frame clock (TAV_SEED) and unpaced (TAV_FRAMES):
// - the start to its first presented frame (the logo's) and to the first
//   frame of the title, with the shader cache filled and empty (wall time
//   per start, cpu_ms the median start's CPU time, every thread; the logo's
//   own frames run unpaced, so this is the program's work only);
// - the peak resident memory (the child's VmHWM, as wait4 reports it) of a
//   scripted run through the title, the load of a started game, a watched
//   two-seat match and the menus with random input, and of the same with a
//   watched four-seat match; and of the e2e playthrough's two runs, on
//   OpenGL and on the in-memory device. Goal: at most 256 MB. Each run takes
//   minutes.
#include "bench_program.h"

#include "app/sys_file.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/save_story.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The frame of the title's first drawn frame under the fixed frame clock:
// the logo fades in, stands and fades out, the screen stays black for six
// frames while the title is made, then the title fades in (seen in shots).
constexpr int kTitleFirstFrame = 69;

// The start, the boot dialog answered, to frame `range(0)`: 2 is the first
// presented frame (the second pass of the frame loop presents the first
// drawn frame), kTitleFirstFrame the title's first. range(1) 1 starts each
// run with an empty shader cache (llvmpipe compiles every shader variant the
// start draws with, as on a fresh machine), 0 with the cache that an untimed
// start filled; the cache is a folder of the run's own, so that the user's
// cache and other runs side by side neither help nor disturb it. cpu_ms is
// the median start's CPU time (every thread), cpu_min_ms and cpu_max_ms the
// others'.
// The runs' CPU times: the median's as cpu_ms, the least and the most as
// cpu_min_ms and cpu_max_ms.
void cpu_counters(benchmark::State& state, std::vector<double> cpu)
{
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_ms"] = cpu[cpu.size() / 2];
    state.counters["cpu_min_ms"] = cpu.front();
    state.counters["cpu_max_ms"] = cpu.back();
}

void BM_StartUp(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const bool cold = state.range(1) != 0;
    state.SetLabel(std::string(frames == kTitleFirstFrame ? "to the title's first frame" : "to the first presented frame") +
                   (cold ? ", shader cache empty" : ", shader cache filled"));
    const bench_temp_folder folder("run_title");
    const std::string& game = folder.path();
    std::string error;
    if (!bench_program_folder(game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench_text_write(game + "/boot_ok.txt", kBenchBootAnswer);
    const std::string cache = game + "/shader_cache";
    const std::string env = "MESA_SHADER_CACHE_DIR=" + cache + " TAV_SEED=1 TAV_FRAMES=" + std::to_string(frames) +
                            " TAV_INPUT=boot_ok.txt";
    if (!cold && !bench_program_run(game, env).ok) {
        state.SkipWithError("the start that fills the shader cache failed");
        return;
    }
    std::vector<double> cpu;
    bench_run last;
    const auto empty_cache = [&cache] {
        std::error_code ignored;
        std::filesystem::remove_all(cache, ignored);
    };
    if (!bench_program_loop(state, game, env, last, &cpu, cold ? empty_cache : std::function<void()>()))
        return;
    state.counters["frames"] = frames;
    cpu_counters(state, cpu);
    state.counters["peak_rss_MB"] = last.peak_mb;
}
BENCHMARK(BM_StartUp)
    ->Args({2, 0})
    ->Args({kTitleFirstFrame, 0})
    ->Args({kTitleFirstFrame, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The first 300 frames from the start (the logo, the title fading in and
// standing) with a display preset chosen in the boot dialog: range(0) its
// button (1033: 1280 x 720, 1047: 1920 x 1080), range(1) 1 for the bicubic
// stretch. cpu_ms is the median run's CPU time (every thread), cpu_min_ms and
// cpu_max_ms the others' (a single run moves by a fifth on a quiet machine:
// the first touch of memory costs what the kernel's pages cost that time),
// skipped the share of frames the device skipped as unchanged. Goal:
// 1920 x 1080 at most 1.5 times the CPU of 1280 x 720.
void BM_PresetStart(benchmark::State& state)
{
    const int button = int(state.range(0));
    const bool bicubic = state.range(1) != 0;
    state.SetLabel(std::string(button == 1047 ? "1920x1080" : "1280x720") + (bicubic ? " bicubic" : ""));
    const bench_temp_folder folder("run_preset");
    const std::string& game = folder.path();
    std::string error;
    if (!bench_program_folder(game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench_text_write(game + "/boot.txt", "dialog VLT_KIDOU_EX radio " + std::to_string(button) +
                                             "\ndialog VLT_KIDOU_EX radio " + (bicubic ? "1113" : "1112") +
                                             "\ndialog VLT_KIDOU_EX press 1\n");
    constexpr int kFrames = 300;
    const std::string env = "TAV_SEED=1 TAV_D3D9_FRAME_STATS=frames.txt TAV_FRAMES=" + std::to_string(kFrames) +
                            " TAV_INPUT=boot.txt";
    bench_run last;
    std::vector<double> cpu;
    if (!bench_program_loop(state, game, env, last, &cpu))
        return;
    std::FILE* stats = std::fopen((game + "/frames.txt").c_str(), "r");
    long long micros = 0, resident = 0;
    int skipped = 0, frames = 0, skips = 0;
    // The first three fields of each line (a later field is skipped).
    while (stats && std::fscanf(stats, "%lld %d %lld%*[^\n]", &micros, &skipped, &resident) == 3) {
        ++frames;
        skips += skipped;
    }
    if (stats)
        std::fclose(stats);
    state.counters["frames"] = kFrames;
    cpu_counters(state, cpu);
    state.counters["peak_rss_MB"] = last.peak_mb;
    if (frames)
        state.counters["skipped"] = double(skips) / frames;
}
BENCHMARK(BM_PresetStart)
    ->Args({1033, 0})
    ->Args({1047, 0})
    ->Args({1047, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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
    const bench_temp_folder folder("run_memory");
    const std::string& game = folder.path();
    std::string error;
    if (!bench_program_folder(game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string script = kBenchBootAnswer;
    if (run.load_slot) {
        tool_write_file(game + "/TAV_001.SAV", save_camp_preset(kBenchHero).bytes());
        script += bench_title_load_script(1);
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

// The e2e playthrough's two runs as the tests run them, one after the
// other: tests/e2e/playthrough.txt from a fresh folder, then
// playthrough_end.txt from the slot and system file the first left, the
// story's last stretch put on the slot; each to 80 frames after its script's
// last line, under the watchdog. Argument 0 on OpenGL, 1 on the in-memory
// device. peak_rss_MB: the larger run's peak; first_MB and end_MB each
// run's; the time is both runs'.
bool playthrough_part(const std::string& game, const char* script, bool gl, bench_run& run, std::string& error)
{
    int last = 0;
    bench_text_write(game + "/script.txt", bench_e2e_script(script, 1 << 30, &last));
    if (last == 0) {
        error = std::string("no script tests/e2e/") + script;
        return false;
    }
    run = bench_program_run(game, std::string(gl ? "TAV_D3D9_BACKEND=gl" : "TAV_D3D9_BACKEND=null") +
                                      " TAV_SEED=1 TAV_WATCHDOG=1500 TAV_INPUT=script.txt TAV_FRAMES=" +
                                      std::to_string(last + 80));
    if (!run.ok)
        error = std::string(script) + ": the program ended with " + std::to_string(run.status);
    return run.ok;
}

void BM_PlaythroughPeakMemory(benchmark::State& state)
{
    const bool gl = state.range(0) == 0;
    state.SetLabel(gl ? "OpenGL" : "in-memory device");
    const bench_temp_folder folder("run_playthrough");
    const std::string& game = folder.path();
    bench_run first, end;
    for (auto _ : state) {
        std::string error;
        bytes_t slot_bytes;
        save_writer slot;
        const bool ok = bench_program_folder(game, error) && bench_system_file_write(game) &&
                        playthrough_part(game, "playthrough.txt", gl, first, error) &&
                        tool_read_file(game + "/TAV_001.SAV", slot_bytes) && slot.read(slot_bytes);
        if (!ok) {
            state.SkipWithError(error.empty() ? "the first run left no slot 1" : error.c_str());
            return;
        }
        save_story_end_apply(slot);
        tool_write_file(game + "/TAV_001.SAV", slot.bytes());
        // The log stays on and the voices off, whatever the first run chose.
        bytes_t sys;
        if (tool_read_file(game + "/TAV_SYS.SAV", sys) && sys.size() == sizeof(sys_file_t)) {
            reinterpret_cast<sys_file_t*>(sys.data())->log_on = 1;
            reinterpret_cast<sys_file_t*>(sys.data())->voice_on = 0;
            tool_write_file(game + "/TAV_SYS.SAV", sys);
        }
        if (!playthrough_part(game, "playthrough_end.txt", gl, end, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(first.seconds + end.seconds);
    }
    state.counters["first_MB"] = first.peak_mb;
    state.counters["end_MB"] = end.peak_mb;
    state.counters["peak_rss_MB"] = std::max(first.peak_mb, end.peak_mb);
    state.counters["cpu_s"] = first.cpu_seconds + end.cpu_seconds;
}
BENCHMARK(BM_PlaythroughPeakMemory)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
