// The frame CPU time of each screen of the real program on the OpenGL back
// end (llvmpipe, two threads), from the device's own per-frame record
// (TAV_D3D9_FRAME_STATS: the process CPU time, every thread, from one
// Present to the next, whether the frame was skipped as unchanged, and the
// frame's work on the wall clock):
// the table played and watched, the root menu and the camp (left alone, and
// with the pointer passing over them, so that hovers redraw), and a story
// event; the played table again with the 1920 x 1080 preset (the virtual
// screen copied out of the back buffer and drawn stretched over it, filtered
// or through the bicubic effect), the four-seat table played to its end, and
// the played table in the small windows (640 x 360, 800 x 450, 1024 x 576).
// The second argument: 0 on SDL's offscreen driver, 1 in a visible window
// (SDL's x11 driver on the display DISPLAY names, an Xvfb one will do;
// skipped without one). Reported over the frames after the screen stands
// (a played match: from its set-up on, through its end and the fades back
// to the menus, which is where its stalls and its memory peak come):
// mean_ms and p95_ms per frame, worst_ms (and worst_frame, the frame's
// number from the start; frames_over_33ms, how many took longer than two
// frames' time), the same of the changed (drawn)
// frames alone (changed_mean_ms, changed_p95_ms, changed_worst_ms), the
// wall clock's (wall_p95_ms, worst_wall_ms, worst_wall_frame,
// wall_frames_over_33ms), skipped
// (the share of frames skipped),
// peak_rss_MB (the whole run) and rss_growth_MB (the most the resident set
// rose over the second half of the measured frames above what it was at
// their middle: loading is over by then, so memory that a long screen keeps
// taking shows here).
// Goals: an unchanged frame at most 0.5 ms; the table's mean at most 4.2 ms
// and its 95th percentile at most 8 ms in a window; the root menu and the
// camp at most 1 ms mean.
#include "bench_program.h"

#include "tools/lib/demo_camp.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

enum class slot_kind { started, camp, none };

// The mean, 95th percentile and worst of frame times `ms`, as counters named
// with `prefix`; none when there are no frames.
void frame_figures(benchmark::State& state, const std::string& prefix, std::vector<double> ms)
{
    if (ms.empty())
        return;
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::sort(ms.begin(), ms.end());
    state.counters[prefix + "mean_ms"] = sum / double(ms.size());
    state.counters[prefix + "p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters[prefix + "worst_ms"] = ms.back();
}

struct screen_run {
    const char* what;
    slot_kind slot;
    const char* env;  // what opens the screen
    bool keys;        // Return and Escape every 20 frames (the player answers every window)
    bool clicks;      // a left click every other frame (the event's lines go on)
    bool sweep;       // the pointer moves to the next point of a grid over the screen every 15 frames
    int frames;
    int steady_from;  // the frames measured start here
    const char* boot = kBenchBootAnswer;  // the boot dialog's answer (the display preset)
    double scale = 1.0;                   // the window's pixels to one of the virtual screen's
};

// The boot dialog's answers that choose the 1920 x 1080 preset, filtered or bicubic.
constexpr const char k1080[] = "dialog VLT_KIDOU_EX radio 1047\ndialog VLT_KIDOU_EX radio 1112\n"
                               "dialog VLT_KIDOU_EX press 1\n";
constexpr const char k1080Bicubic[] = "dialog VLT_KIDOU_EX radio 1047\ndialog VLT_KIDOU_EX radio 1113\n"
                                      "dialog VLT_KIDOU_EX press 1\n";
// The small windows' presets: 640 x 360, 800 x 450 and 1024 x 576.
constexpr const char k360[] = "dialog VLT_KIDOU_EX radio 1042\ndialog VLT_KIDOU_EX press 1\n";
constexpr const char k450[] = "dialog VLT_KIDOU_EX radio 1043\ndialog VLT_KIDOU_EX press 1\n";
constexpr const char k576[] = "dialog VLT_KIDOU_EX radio 1044\ndialog VLT_KIDOU_EX press 1\n";

// A played match is measured from its set-up on (frame 400) through its
// end (the two-seat match's second hand ends about frame 6250: the result,
// the final ranking), the menus set up after it, the match-choice screen
// built (about frame 6276) and left for the root menu (about 6318).
constexpr int kPlayedFrames = 6700, kPlayedFrom = 400;
// The four-seat match (South 4, no other input needed) ends about frame
// 21391: its hands end about every 2,500 frames (each a fade out and in
// around the result), then the result, the menus, the match-choice screen
// (about 21467) and the root menu (about 21518).
constexpr int kFourSeatFrames = 21800;
// The story is measured from its first frame: the logo has left the screen
// black by frame 60, the story is set up in the black frames after it and
// fades in from black at about frame 66, its first pictures loaded then.
constexpr int kStoryFrom = 60;
// No frame the player sees should take longer than two of 1/60 s.
constexpr long long kFrameAimMicros = 33000;

const screen_run kScreens[] = {
    {"table, played", slot_kind::started, "TAV_MATCH=0", true, false, false, kPlayedFrames, kPlayedFrom},
    {"table, watched", slot_kind::started, "TAV_MATCH=1", false, false, false, 1800, 600},
    {"root menu", slot_kind::started, "", false, false, false, 900, 400},
    {"camp", slot_kind::camp, "TAV_MENU=2", false, false, false, 900, 400},
    {"story event", slot_kind::none, "TAV_EVENT=DEMO_TOUR", false, true, false, 900, kStoryFrom},
    {"root menu, hovered", slot_kind::started, "", false, false, true, 900, 400},
    {"camp, hovered", slot_kind::camp, "TAV_MENU=2", false, false, true, 900, 400},
    {"table, played, 1920x1080", slot_kind::started, "TAV_MATCH=0", true, false, false, kPlayedFrames, kPlayedFrom,
     k1080, 1.5},
    {"table, played, 1920x1080 bicubic", slot_kind::started, "TAV_MATCH=0", true, false, false, kPlayedFrames,
     kPlayedFrom, k1080Bicubic, 1.5},
    {"table, four seats, played", slot_kind::started, "TAV_MATCH=2", true, false, false, kFourSeatFrames, kPlayedFrom},
    {"table, played, 640x360", slot_kind::started, "TAV_MATCH=0", true, false, false, kPlayedFrames, kPlayedFrom,
     k360, 0.5},
    {"table, played, 800x450", slot_kind::started, "TAV_MATCH=0", true, false, false, kPlayedFrames, kPlayedFrom,
     k450, 0.625},
    {"table, played, 1024x576", slot_kind::started, "TAV_MATCH=0", true, false, false, kPlayedFrames, kPlayedFrom,
     k576, 0.8},
};

bool prepare(const screen_run& run, const std::string& game, std::string& script, std::string& error)
{
    if (!bench_program_folder(game, error))
        return false;
    if (!bench_system_file_write(game)) {
        error = "cannot write the system file";
        return false;
    }
    script = run.boot;
    if (run.slot == slot_kind::started) {
        save_writer started;
        if (!save_preset("started", kBenchHero, started) || !tool_write_file(game + "/TAV_001.SAV", started.bytes())) {
            error = "cannot write the started game";
            return false;
        }
    } else if (run.slot == slot_kind::camp && !tool_write_file(game + "/TAV_001.SAV", save_camp_preset(kBenchHero).bytes())) {
        error = "cannot write the camp's game";
        return false;
    }
    if (run.slot != slot_kind::none)
        script += bench_title_load_script(1, run.scale);
    char line[128];
    for (int f = 270; run.keys && f < run.frames - 20; f += 20) {
        std::snprintf(line, sizeof line, "%d down Return\n%d up Return\n%d down Escape\n%d up Escape\n", f, f + 2,
                      f + 10, f + 12);
        script += line;
    }
    for (int f = 4; run.clicks && f < run.frames; f += 2)
        script += std::to_string(f) + " click left\n";
    // Eight columns by five rows, walked row by row, from where the screen stands.
    for (int f = run.steady_from, k = 0; run.sweep && f < run.frames; f += 15, ++k) {
        std::snprintf(line, sizeof line, "%d move %d %d\n", f, 80 + 160 * (k % 8), 72 + 144 * (k / 8 % 5));
        script += line;
    }
    return true;
}

void BM_ScreenFrames(benchmark::State& state)
{
    const screen_run& run = kScreens[state.range(0)];
    const bool window = state.range(1) != 0;
    state.SetLabel(std::string(run.what) + (window ? ", window" : ", offscreen"));
    const char* display = std::getenv("DISPLAY");
    if (window && (!display || !*display)) {
        state.SkipWithError("no DISPLAY for a window (run under Xvfb)");
        return;
    }
    const bench_temp_folder folder("screen");
    const std::string& game = folder.path();
    std::string script, error;
    if (!prepare(run, game, script, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench_text_write(game + "/script.txt", script);
    std::string env = std::string("TAV_D3D9_BACKEND=gl TAV_SEED=1 TAV_D3D9_FRAME_STATS=frames.txt TAV_INPUT=script.txt "
                                  "TAV_WATCHDOG=1800 TAV_FRAMES=") +
                      std::to_string(run.frames) + " " + run.env;
    if (window)
        env += " SDL_VIDEODRIVER=x11";
    bench_run last;
    if (!bench_program_loop(state, game, env, last))
        return;
    // TAV_BENCH_FRAMES=folder keeps each run's frame record there, named
    // after the row and where it ran (a frame-by-frame look at the stalls).
    if (const char* keep = std::getenv("TAV_BENCH_FRAMES"); keep && *keep) {
        const std::string kept = std::string(keep) + "/frames_" + std::to_string(state.range(0)) + "_" +
                                 std::to_string(state.range(1)) + ".txt";
        std::ifstream from(game + "/frames.txt", std::ios::binary);
        std::ofstream to(kept, std::ios::binary | std::ios::trunc);
        to << from.rdbuf();
    }
    std::ifstream in(game + "/frames.txt");
    std::vector<double> ms, changed, wall;
    long long micros = 0, resident_kb = 0, middle_kb = -1, most_kb = 0, worst_micros = -1, wall_micros = 0;
    long long worst_wall_micros = -1;
    int skipped = 0, skipped_frames = 0, index = 0, worst_frame = 0, over_aim = 0, worst_wall_frame = 0;
    int wall_over_aim = 0;
    double skipped_ms = 0;
    const int middle = run.steady_from + (run.frames - run.steady_from) / 2;
    for (std::string line; std::getline(in, line);) {
        const int fields = std::sscanf(line.c_str(), "%lld %d %lld %lld", &micros, &skipped, &resident_kb, &wall_micros);
        if (fields < 3)
            break;
        if (index++ < run.steady_from)
            continue;
        if (fields == 4) {
            wall.push_back(double(wall_micros) / 1000.0);
            if (wall_micros > worst_wall_micros) {
                worst_wall_micros = wall_micros;
                worst_wall_frame = index;
            }
            wall_over_aim += wall_micros > kFrameAimMicros;
        }
        if (index > middle) {
            if (middle_kb < 0)
                middle_kb = resident_kb;
            most_kb = std::max(most_kb, resident_kb);
        }
        ms.push_back(double(micros) / 1000.0);
        if (micros > worst_micros) {
            worst_micros = micros;
            worst_frame = index;
        }
        over_aim += micros > kFrameAimMicros;
        if (skipped) {
            ++skipped_frames;
            skipped_ms += double(micros) / 1000.0;
        } else {
            changed.push_back(double(micros) / 1000.0);
        }
    }
    if (ms.empty()) {
        state.SkipWithError("the run recorded no frames");
        return;
    }
    state.counters["frames"] = double(ms.size());
    frame_figures(state, "", ms);
    frame_figures(state, "changed_", changed);
    state.counters["worst_frame"] = worst_frame;
    state.counters["frames_over_33ms"] = over_aim;
    // The same frames on the clock: what the player waits for, whichever
    // threads did the work (the CPU figures add up every thread's).
    if (!wall.empty()) {
        std::sort(wall.begin(), wall.end());
        state.counters["wall_p95_ms"] = wall[std::min(wall.size() - 1, wall.size() * 95 / 100)];
        state.counters["worst_wall_ms"] = wall.back();
        state.counters["worst_wall_frame"] = worst_wall_frame;
        state.counters["wall_frames_over_33ms"] = wall_over_aim;
    }
    state.counters["skipped"] = double(skipped_frames) / double(ms.size());
    if (skipped_frames)
        state.counters["skipped_mean_ms"] = skipped_ms / skipped_frames;
    state.counters["peak_rss_MB"] = last.peak_mb;
    if (middle_kb >= 0)
        state.counters["rss_growth_MB"] = double(most_kb - middle_kb) / 1024.0;
}
BENCHMARK(BM_ScreenFrames)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kScreens)) - 1, 1), {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
