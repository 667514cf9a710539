// tavmonkey: the random player. Runs the real game headless under seeded
// random input from save presets and checks every run (tools/lib/monkey.h).
//   tavmonkey [--preset NAME|all] [--runs N] [--frames N] [--seed S] [--jobs J]
//             [--watchdog N] [--out DIR] [--tav PROGRAM] [--data DIR]
//   tavmonkey --replay DIR
// Prints a JSON line per run and a summary; exits 1 when a run failed, 2 on
// bad arguments. A failed run's folder holds run.json, input.txt, out.txt,
// LOG.TXT, the last screenshot and the saves; --replay repeats it.
#include "tools/lib/monkey.h"
#include "tools/lib/tool_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: tavmonkey [--preset title|menus|camp|match|ending|all] [--runs N] [--frames N] [--seed S]\n"
                 "                 [--jobs J] [--watchdog N] [--out DIR] [--tav PROGRAM] [--data DIR]\n"
                 "       tavmonkey --replay DIR\n");
    return 2;
}

// Takes decimal text only as a whole: end == text means no digits were found ("" or "x"), and a
// character left at end refuses "12x". The value is stored in out even when the answer is false.
bool number(const char* text, uint64_t& out)
{
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return end != text && *end == 0;
}

// Finds a program in this one's own folder, whatever the current directory: "/opt/bin/tavmonkey"
// gives "/opt/bin/tav". When the link cannot be read, the bare name comes back.
std::string beside_me(const char* name)
{
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return name;
    // readlink writes no terminating zero; the buffer size passed above keeps one byte free for
    // it.
    exe[n] = 0;
    std::string dir(exe);
    return dir.substr(0, dir.rfind('/') + 1) + name;
}

// Puts the current directory before a relative path, without resolving ".." or asking whether the
// path exists. If getcwd fails, the path comes back unchanged.
std::string absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string preset_name = "all", out = "monkey", tav = beside_me("tav"), data, replay;
    uint64_t runs = 5, frames = 3000, seed = 1, jobs = 1, watchdog = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        // Every option takes a value, so a last word without one is a usage error, whatever it is.
        if (!v)
            return usage();
        ++i;
        // The numeric options share one condition that is true when the value is bad, and its
        // final "true" catches unknown names, so both end in usage().
        if (a == "--preset")
            preset_name = v;
        else if (a == "--out")
            out = v;
        else if (a == "--tav")
            tav = v;
        else if (a == "--data")
            data = v;
        else if (a == "--replay")
            replay = v;
        else if (a == "--runs" ? !number(v, runs)
                 : a == "--frames" ? !number(v, frames) || frames == 0 || frames > 10000000
                 : a == "--seed" ? !number(v, seed)
                 : a == "--jobs" ? !number(v, jobs) || jobs == 0 || jobs > 256
                 : a == "--watchdog" ? !number(v, watchdog) || watchdog == 0 || watchdog > 0xFFFFFFFFull
                 : true)
            return usage();
    }

    std::string error;
    if (!replay.empty()) {
        monkey_run_spec spec;
        if (!monkey_spec_read(replay + "/run.json", spec, error)) {
            std::fprintf(stderr, "tavmonkey: %s\n", error.c_str());
            return 2;
        }
        // The repeat runs in a subfolder, which keeps its files apart from the recorded ones, and
        // takes its input from the recorded input.txt.
        spec.run_dir = absolute(replay) + "/replay";
        spec.script = absolute(replay) + "/input.txt";
        const monkey_result r = monkey_run(spec);
        std::printf("%s\n", monkey_result_json(spec, r).c_str());
        return r.ok ? 0 : 1;
    }

    std::vector<monkey_preset> presets;
    if (preset_name == "all") {
        presets = monkey_presets();
    } else {
        monkey_preset p;
        if (!monkey_preset_from_name(preset_name, p))
            return usage();
        presets.push_back(p);
    }
    out = absolute(out);
    ::mkdir(out.c_str(), 0755);
    // The demo data is only asked for when --data named no folder; data then receives the folder's
    // path.
    if (data.empty() && !monkey_data_folder(out, tool_source_folder(), data, error)) {
        std::fprintf(stderr, "tavmonkey: the demo data could not be built: %s\n", error.c_str());
        return 1;
    }
    data = absolute(data);
    tav = absolute(tav);

    std::vector<monkey_run_spec> specs;
    for (uint64_t i = 0; i < runs; ++i) {
        monkey_run_spec s;
        s.seed = seed + i;
        // Presets are dealt in turn while the seed rises by one: with three presets and --seed 10,
        // runs 10 to 14 take presets 0, 1, 2, 0, 1. The seed in run_dir gives each run its own
        // folder, which parallel jobs need.
        s.preset = presets[i % presets.size()];
        // The limits checked with the arguments keep both narrowing casts from losing bits.
        s.frames = uint32_t(frames);
        s.watchdog = uint32_t(watchdog);
        s.tav = tav;
        s.data_dir = data;
        s.run_dir = out + "/run_" + std::to_string(s.seed) + "_" + monkey_preset_name(s.preset);
        specs.push_back(s);
    }
    std::atomic<size_t> next{0};
    std::mutex print;
    uint64_t total_frames = 0;
    std::vector<std::string> failed;
    auto worker = [&] {
        // next++ hands each index to exactly one worker. A worker that draws an index past the end
        // stops, so more jobs than runs do no harm.
        for (size_t i = next++; i < specs.size(); i = next++) {
            const monkey_result r = monkey_run(specs[i]);
            // Taken only after the run, so games overlap while the output, total_frames and failed
            // are touched by one thread at a time. Lines therefore come in finishing order, not
            // seed order.
            std::lock_guard<std::mutex> lock(print);
            std::printf("%s\n", monkey_result_json(specs[i], r).c_str());
            std::fflush(stdout);
            total_frames += r.frames;
            if (!r.ok)
                failed.push_back(specs[i].run_dir);
        }
    };
    std::vector<std::thread> threads;
    for (uint64_t j = 0; j < jobs; ++j)
        threads.emplace_back(worker);
    // The summary below reads total_frames and failed without the lock, so all workers must have
    // ended first.
    for (std::thread& t : threads)
        t.join();
    std::string list;
    for (const std::string& f : failed)
        list += (list.empty() ? "\"" : ",\"") + f + "\"";
    std::printf("{\"runs\":%zu,\"frames\":%llu,\"failures\":%zu,\"failed\":[%s]}\n", specs.size(),
                static_cast<unsigned long long>(total_frames), failed.size(), list.c_str());
    return failed.empty() ? 0 : 1;
}
