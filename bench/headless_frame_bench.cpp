// Frames per second of the real program run whole, unpaced (TAV_FRAMES),
// under the fixed frame clock (TAV_SEED), the line log on and the voices off
// as the real-program tests run it; the second argument picks the device:
// 0 the in-memory one (TAV_D3D9_BACKEND=null, nothing drawn: the game's own
// CPU work per frame, which decides how long the playthrough and the
// real-program tests take), 1 OpenGL on SDL's offscreen driver with software
// rendering (llvmpipe, two threads: the whole frame as a player's machine
// without a graphics card runs it; goal at most 25 % over 16.7 ms):
// - a played two-seat match: the title, the load of a started game, the
//   match with the player at the keys (Return and Escape every 20 frames
//   answer every window) to its end;
// - the menus: a new game from a fresh folder through the name entry, the
//   slot, the start partner, the news and the opponent board to the talk
//   before the first match (the playthrough script's opening);
// - the camp of a game with stock, standing;
// - the root menu of a started game, standing.
// Reported: fps_wall (frames over wall time), fps_cpu and cpu_ms_per_frame
// (the child's user and system time, every thread), including the start and
// the title before the screen measured; steady_cpu_ms_per_frame the same
// over the frames after the screen stands (a shorter run taken off). Each run takes from seconds (Release)
// to minutes (sanitizers, OpenGL).
#include "bench_program.h"

#include "tools/lib/demo_camp.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <string>

namespace {

struct headless_run {
    const char* what;
    int frames;
    int steady_from;  // the screen stands from this frame on (0: it never does)
};

// The played match ends (its final ranking) at about frame 9,570.
const headless_run kRuns[] = {
    {"played two-seat match", 9600, 600},
    {"menus: new game to the first talk", 1250, 0},
    {"camp, standing", 1500, 500},
    {"root menu, standing", 1500, 500},
};

// The folder and the input script of run `index` on the in-memory device or
// (gl) OpenGL; false with the reason.
bool prepare(int index, bool gl, const std::string& game, std::string& env, std::string& error)
{
    if (!bench_program_folder(game, error))
        return false;
    if (!bench_system_file_write(game)) {
        error = "cannot write the system file";
        return false;
    }
    const int frames = kRuns[index].frames;
    std::string script;
    env = std::string(gl ? "TAV_D3D9_BACKEND=gl" : "TAV_D3D9_BACKEND=null") + " TAV_SEED=1 TAV_FRAMES=" + std::to_string(frames) + " TAV_INPUT=script.txt";
    if (index == 0) {
        save_writer started;
        if (!save_preset("started", kBenchHero, started) || !tool_write_file(game + "/TAV_002.SAV", started.bytes())) {
            error = "cannot write the started game";
            return false;
        }
        script = bench_title_load_script(2);
        char line[128];
        for (int f = 270; f < frames - 20; f += 20) {
            std::snprintf(line, sizeof line, "%d down Return\n%d up Return\n%d down Escape\n%d up Escape\n", f, f + 2,
                          f + 10, f + 12);
            script += line;
        }
        env += " TAV_MATCH=0 TAV_WATCHDOG=1800";
    } else if (index == 1) {
        script = bench_e2e_script("playthrough.txt", frames);
    } else if (index == 2) {
        if (!tool_write_file(game + "/TAV_001.SAV", save_camp_preset(kBenchHero).bytes())) {
            error = "cannot write the camp's game";
            return false;
        }
        // TAV_MENU asks for the camp.
        script = bench_title_load_script(1);
        env += " TAV_MENU=2";
    } else {
        save_writer started;
        if (!save_preset("started", kBenchHero, started) || !tool_write_file(game + "/TAV_001.SAV", started.bytes())) {
            error = "cannot write the started game";
            return false;
        }
        script = bench_title_load_script(1);
    }
    bench_text_write(game + "/script.txt", script);
    return true;
}

void BM_HeadlessFrames(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const headless_run& run = kRuns[index];
    const bool gl = state.range(1) != 0;
    state.SetLabel(std::string(run.what) + (gl ? ", OpenGL" : ", in-memory device"));
    const bench_temp_folder folder("headless");
    const std::string& game = folder.path();
    std::string env, error;
    if (!prepare(index, gl, game, env, error)) {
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
    // The frames after the screen stands alone: a run to steady_from taken
    // off the whole run.
    if (run.steady_from > 0 && prepare(index, gl, game, env, error)) {
        const bench_run head = bench_program_run(game, env + " TAV_FRAMES=" + std::to_string(run.steady_from));
        if (head.ok)
            state.counters["steady_cpu_ms_per_frame"] =
                (last.cpu_seconds - head.cpu_seconds) * 1000.0 / (run.frames - run.steady_from);
    }
}
BENCHMARK(BM_HeadlessFrames)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kRuns)) - 1, 1), {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
