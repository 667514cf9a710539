// The real program run whole from the benchmarks (bench_program.h).
#include "bench_program.h"

#include "test_paths.h"
#include "app/sys_file.h"
#include "tools/lib/demodata.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>

namespace {

// The folder the benchmark program stands in.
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

}  // namespace

bool bench_program_folder(const std::string& game, std::string& error)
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

void bench_text_write(const std::string& path, const std::string& text)
{
    tool_write_file(path, bytes_t(text.begin(), text.end()));
}

std::string bench_title_load_script(int slot, double scale)
{
    // The load screen lists its slots 180 pixels apart from y = 90 (of the
    // virtual screen; the pointer moves in the window's pixels).
    auto at = [scale](int v) { return std::to_string(int(v * scale)); };
    return "150 move " + at(300) + " " + at(430) + "\n152 click left\n190 move " + at(640) + " " +
           at(90 + 180 * (slot - 1)) + "\n194 click left\n";
}

bool bench_system_file_write(const std::string& game)
{
    bytes_t sys = sys_file_write_preset();
    auto* rec = reinterpret_cast<sys_file_t*>(sys.data());
    // The line log on, as a player's bug report asks; TAV_BENCH_LOG=0 runs
    // without it (the log's own cost, side by side).
    const char* log = std::getenv("TAV_BENCH_LOG");
    rec->log_on = log && std::string(log) == "0" ? 0 : 1;
    rec->voice_on = 0;
    return tool_write_file(game + "/TAV_SYS.SAV", sys);
}

std::string bench_e2e_script(const std::string& name, int end, int* last)
{
    std::ifstream in(std::string(TAV_SOURCE_DIR) + "/tests/e2e/" + name);
    std::string out, line;
    int latest = 0;
    while (std::getline(in, line)) {
        int frame = 0;
        if (std::sscanf(line.c_str(), "%d", &frame) == 1 && frame < end) {
            out += line + "\n";
            latest = std::max(latest, frame);
        }
    }
    if (last)
        *last = latest;
    return out;
}

bench_run bench_program_run(const std::string& game, const std::string& env)
{
    bench_run r;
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
        // SDL's offscreen driver unless SDL_VIDEODRIVER names another (x11
        // for a visible window).
        const char* video = std::getenv("SDL_VIDEODRIVER");
        const std::string command = std::string("exec env SDL_VIDEODRIVER=") + (video ? video : "offscreen") +
                                    " SDL_AUDIODRIVER=dummy "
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
    r.cpu_seconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.ok = r.status == 0;
    return r;
}

bool bench_program_loop(benchmark::State& state, const std::string& game, const std::string& env, bench_run& last,
                        std::vector<double>* cpu_ms, const std::function<void()>& before)
{
    for (auto _ : state) {
        if (before) {
            state.PauseTiming();
            before();
            state.ResumeTiming();
        }
        last = bench_program_run(game, env);
        if (!last.ok) {
            state.SkipWithError(("the program ended with " + std::to_string(last.status)).c_str());
            return false;
        }
        state.SetIterationTime(last.seconds);
        if (cpu_ms)
            cpu_ms->push_back(last.cpu_seconds * 1e3);
    }
    return true;
}
