// Whole-program runs of the real program in a demo data folder on the
// OpenGL back end (SDL's offscreen driver, software rendering), under the
// fixed frame clock (TAV_SEED) and unpaced (TAV_FRAMES):
// - the start to the first frame of the title (wall time per start; the
//   logo's own frames run unpaced, so this is the program's work only);
// - the peak resident memory (the child's VmHWM, as wait4 reports it) of a
//   scripted run through the title, the load of a started game, a watched
//   two-seat match and the menus with random input, and of the same with a
//   watched four-seat match. Goal: at most 256 MB. Each run takes minutes.
#include "test_paths.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demodata.h"
#include "tools/lib/tool_io.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

void text_write(const std::string& path, const std::string& text)
{
    tool_write_file(path, bytes_t(text.begin(), text.end()));
}

std::string own_folder()
{
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    exe[n] = 0;
    std::string dir(exe);
    return dir.substr(0, dir.rfind('/'));
}

// The demo folder with the program copied in; false with the reason.
bool run_folder(const std::string& game, std::string& error)
{
    demo_report report;
    if (!demodata_build(game, TAV_SOURCE_DIR, report, error))
        return false;
    std::ifstream in(own_folder() + "/../tav", std::ios::binary);
    if (!in) {
        error = "no program beside the benchmarks";
        return false;
    }
    std::ofstream out(game + "/tav", std::ios::binary);
    out << in.rdbuf();
    out.close();
    ::chmod((game + "/tav").c_str(), 0755);
    // Each run starts from no saves but the ones it writes.
    for (const char* name : {"TAV_SYS.SAV", "TAV_FILE.SAV", "TAV_001.SAV", "LOG.TXT"})
        std::remove((game + "/" + name).c_str());
    return true;
}

struct run_result {
    bool ok = false;
    double seconds = 0;
    double peak_mb = 0;  // the child's VmHWM
    int status = -1;
};

// Runs the program in `game` with the extra environment; wall time and the
// child's peak resident memory.
run_result run_program(const std::string& game, const std::string& env)
{
    run_result r;
    timespec start{}, end{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(game.c_str()) != 0)
            ::_exit(127);
        // Settings and the single-instance lock of its own: a run never
        // meets the user's game or another benchmark's run.
        ::mkdir("config", 0755);
        ::mkdir("runtime", 0700);
        const std::string command = "exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                    "ASAN_OPTIONS=detect_leaks=0 LP_NUM_THREADS=2 XDG_CONFIG_HOME=" +
                                    game + "/config XDG_RUNTIME_DIR=" + game + "/runtime " + env +
                                    " ./tav > run_out.txt 2>&1";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0)
        return r;
    int status = 0;
    rusage ru{};
    if (::wait4(pid, &status, 0, &ru) != pid)
        return r;
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    r.seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    r.peak_mb = double(ru.ru_maxrss) / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.ok = r.status == 0;
    return r;
}

// The frame of the title's first drawn frame under the fixed frame clock:
// the logo fades in, stands and fades out, the screen stays black for six
// frames while the title is made, then the title fades in (seen in shots).
constexpr int kTitleFirstFrame = 69;

void BM_StartUpToTitleFirstFrame(benchmark::State& state)
{
    const std::string game = "/tmp/tav_bench_run_title";
    std::string error;
    if (!run_folder(game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    text_write(game + "/boot_ok.txt", "dialog VLT_KIDOU_EX press 1\n");
    const std::string env = "TAV_SEED=1 TAV_FRAMES=" + std::to_string(kTitleFirstFrame) + " TAV_INPUT=boot_ok.txt";
    run_result last;
    for (auto _ : state) {
        last = run_program(game, env);
        if (!last.ok) {
            state.SkipWithError("the program did not end with 0");
            return;
        }
        state.SetIterationTime(last.seconds);
    }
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
    if (!run_folder(game, error)) {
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
    text_write(game + "/script.txt", script);
    const std::string env =
        std::string(run.env) + " TAV_SEED=1 TAV_FRAMES=" + std::to_string(run.frames) + " TAV_INPUT=script.txt";
    run_result last;
    for (auto _ : state) {
        last = run_program(game, env);
        if (!last.ok) {
            state.SkipWithError(("the program ended with " + std::to_string(last.status)).c_str());
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["peak_rss_MB"] = last.peak_mb;
    state.counters["frames"] = run.frames;
}
BENCHMARK(BM_PeakResidentMemory)
    ->DenseRange(0, int(std::size(kMemoryRuns)) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
