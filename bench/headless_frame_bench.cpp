// Headless frames per second of the real program: the in-memory device
// (TAV_D3D9_BACKEND=null, nothing drawn), the fixed frame clock (TAV_SEED),
// unpaced (TAV_FRAMES), the line log on and the voices off as the
// real-program tests run it. What it measures is the game's own CPU work per
// frame, which decides how long the playthrough and the real-program tests
// take:
// - a played two-seat match: the title, the load of a started game, the
//   match with the player at the keys (Return and Escape every 20 frames
//   answer every window) to its end;
// - the menus: a new game from a fresh folder through the name entry, the
//   slot, the start partner, the news and the opponent board to the talk
//   before the first match (the playthrough script's opening);
// - the camp of a game with stock, standing.
// Reported: fps_wall (frames over wall time), fps_cpu and cpu_ms_per_frame
// (the child's user and system time). Each run takes from seconds (Release)
// to minutes (sanitizers).
#include "bench_program.h"

#include "app/sys_file.h"
#include "test_paths.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct headless_run {
    const char* what;
    int frames;
};

// The played match ends (its final ranking) at about frame 9,570.
const headless_run kRuns[] = {
    {"played two-seat match", 9600},
    {"menus: new game to the first talk", 1250},
    {"camp, standing", 1500},
};

// The playthrough script's lines before `end` (frame numbers lead each line).
std::string playthrough_opening(int end)
{
    std::ifstream in(std::string(TAV_SOURCE_DIR) + "/tests/e2e/playthrough.txt");
    std::string out, line;
    while (std::getline(in, line)) {
        int frame = 0;
        if (std::sscanf(line.c_str(), "%d", &frame) == 1 && frame < end)
            out += line + "\n";
    }
    return out;
}

// The system file of the real-program tests: the line log on, the voices off
// (their waits end on timers).
bool write_system_file(const std::string& game)
{
    bytes_t sys = sys_file_write_preset();
    auto* rec = reinterpret_cast<sys_file_t*>(sys.data());
    rec->log_on = 1;
    rec->voice_on = 0;
    return tool_write_file(game + "/TAV_SYS.SAV", sys);
}

// The folder and the input script of run `index`; false with the reason.
bool prepare(int index, const std::string& game, std::string& env, std::string& error)
{
    if (!bench_program_folder(game, error))
        return false;
    if (!write_system_file(game)) {
        error = "cannot write the system file";
        return false;
    }
    const int frames = kRuns[index].frames;
    std::string script;
    env = "TAV_D3D9_BACKEND=null TAV_SEED=1 TAV_FRAMES=" + std::to_string(frames) + " TAV_INPUT=script.txt";
    if (index == 0) {
        save_writer started;
        if (!save_preset("started", "Bench", started) || !tool_write_file(game + "/TAV_002.SAV", started.bytes())) {
            error = "cannot write the started game";
            return false;
        }
        // The load row of the title, then slot 2.
        script = "150 move 300 430\n152 click left\n190 move 640 270\n194 click left\n";
        char line[128];
        for (int f = 270; f < frames - 20; f += 20) {
            std::snprintf(line, sizeof line, "%d down Return\n%d up Return\n%d down Escape\n%d up Escape\n", f, f + 2,
                          f + 10, f + 12);
            script += line;
        }
        env += " TAV_MATCH=0 TAV_WATCHDOG=1800";
    } else if (index == 1) {
        script = playthrough_opening(frames);
    } else {
        if (!tool_write_file(game + "/TAV_001.SAV", save_camp_preset("Bench").bytes())) {
            error = "cannot write the camp's game";
            return false;
        }
        // The load row of the title, then slot 1; TAV_MENU asks for the camp.
        script = "150 move 300 430\n152 click left\n175 move 640 90\n178 click left\n";
        env += " TAV_MENU=2";
    }
    bench_text_write(game + "/script.txt", script);
    return true;
}

void BM_HeadlessFrames(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const headless_run& run = kRuns[index];
    state.SetLabel(run.what);
    const std::string game = "/tmp/tav_bench_headless";
    std::string env, error;
    if (!prepare(index, game, env, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench_run last;
    if (!bench_program_loop(state, game, env, last))
        return;
    state.counters["frames"] = run.frames;
    state.counters["fps_wall"] = run.frames / last.seconds;
    state.counters["fps_cpu"] = run.frames / last.cpu_seconds;
    state.counters["cpu_ms_per_frame"] = last.cpu_seconds * 1000.0 / run.frames;
}
BENCHMARK(BM_HeadlessFrames)
    ->DenseRange(0, int(std::size(kRuns)) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
