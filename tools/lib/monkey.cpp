// The random player's scripts, runs and checks.
#include "tools/lib/monkey.h"

#include "app/sys_file.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "tools/lib/demodata.h"
#include "tools/lib/json_lite.h"
#include "tools/lib/save_news.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

#include "cp932.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

// Turns a seed into a script of random input, plays the game under it in a child process, and
// judges the run by its exit code, its output and the saves it leaves. monkey_run leads:
// game_prepare fills a folder, game_play passes script and settings through the environment, and
// run_program waits with a timeout. The game answers in text: its watch lines in out.txt name the
// slots it saved, and these decide which save files may differ. A passing run deletes its folder;
// a failing one keeps script, description and saves before the game folder goes.
extern char** environ;

namespace {

// Indexed by the enum's value, so the order must follow monkey_preset. A new preset also needs an
// entry in monkey_presets, or its name is not found when a description is read back, and a case in
// preset_slot.
const char* const kPresetNames[] = {"title", "menus", "camp", "match", "ending"};

// Slots count from 1, so the list of starting saves holds kSlots + 1 entries and leaves entry 0
// empty.
constexpr int kSlots = 4;
constexpr const char* kSysFile = "TAV_SYS.SAV";

std::string slot_file(int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "TAV_%03d.SAV", slot);
    return name;
}

// The keys the game reads, by weight: decide and cancel first, then the
// arrows, then the rest. F1 is left out (it ends the game at once).
struct weighted_key {
    const char* name;
    int weight;
};
const weighted_key kKeys[] = {
    {"Return", 14}, {"Z", 8},     {"Space", 4},     {"Escape", 9},   {"X", 5},        {"Up", 6},
    {"Down", 6},    {"Left", 6},  {"Right", 6},     {"Tab", 1},      {"C", 1},        {"A", 1},
    {"S", 1},       {"PageUp", 1}, {"PageDown", 1}, {"Left Shift", 1}, {"Left Ctrl", 1}, {"F2", 1},
    {"Keypad 8", 1}, {"Keypad 2", 1}, {"Backspace", 1},
};

// Draws a number below the sum of the weights, 76 here, and walks the table taking off each weight
// until the number falls inside one. A draw of 20 passes Return (14), leaves 6 and lands in Z (8);
// Return has 14 chances in 76.
const char* pick_key(std::mt19937_64& rng)
{
    int total = 0;
    for (const weighted_key& k : kKeys)
        total += k.weight;
    int at = int(rng() % uint64_t(total));
    for (const weighted_key& k : kKeys) {
        if (at < k.weight)
            return k.name;
        at -= k.weight;
    }
    // The draw is below the total, so the loop has already returned; this only gives every path a
    // value.
    return "Return";
}

// The opening that loads slot 1 from the title: the load row, then the
// first slot.
const char* const kLoadSlotOne =
    "150 move 300 430\n152 click left\n175 move 640 90\n178 click left\n";
// The opening's last click is at frame 178, which leaves 122 frames for the slot to load before
// random input starts. The title preset waits as long although it has no opening.
constexpr uint32_t kRandomFrom = 300;

// Makes each folder along the path in turn: "/tmp/run" makes "/tmp/" and then "/tmp/run/".
// Splitting at the slashes loses a leading one, so it is put back first, or an absolute path would
// turn relative. A name that is already there is accepted.
bool mkdirs(const std::string& path)
{
    std::string at;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/')
        at = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty())
            continue;
        at += part + "/";
        if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// A path that does not exist counts as removed, so callers can clear a folder without asking
// whether it is there.
bool remove_tree(const std::string& path)
{
    struct stat st;
    // lstat looks at a link itself: a link to a folder is unlinked below, and the folder it points
    // to keeps its files.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                remove_tree(path + "/" + name);
            }
            ::closedir(d);
        }
        // Failures further down are not collected, but a child left behind keeps its folder from
        // being empty, so rmdir fails and the answer is false.
        return ::rmdir(path.c_str()) == 0;
    }
    return ::unlink(path.c_str()) == 0;
}

// A file's new contents in place of whatever the path holds: the old file
// (a link to the caller's data, perhaps) is removed first, never written
// through.
bool file_replace(const std::string& path, const bytes_t& bytes)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    return tool_write_file(path, bytes);
}

// Links (or, across file systems, copies) every data file of a folder into
// another; saves, logs and the program are left out: the run writes its own
// saves and log and places the program itself.
bool link_data(const std::string& from, const std::string& to, std::string& error)
{
    DIR* d = ::opendir(from.c_str());
    if (!d) {
        error = from + ": cannot be read";
        return false;
    }
    bool ok = mkdirs(to);
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || name == "LOG.TXT" || name == "tav" ||
            (name.size() > 4 && name.compare(name.size() - 4, 4, ".SAV") == 0))
            continue;
        const std::string src = from + "/" + name, dst = to + "/" + name;
        struct stat st;
        // An entry that cannot be examined, such as a link to nothing, is passed over without
        // failing the whole folder.
        if (::stat(src.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // The call stands before the && so that later folders are still filled after one
            // failure. The error text then belongs to the last thing that failed.
            ok = link_data(src, dst, error) && ok;
            continue;
        }
        // Linking fails across file systems and also when the name is already taken. The copy
        // serves both cases, since file_replace removes the old name before it writes.
        if (::link(src.c_str(), dst.c_str()) != 0) {
            bytes_t bytes;
            if (!tool_read_file(src, bytes) || !file_replace(dst, bytes)) {
                error = dst + ": cannot be written";
                ok = false;
            }
        }
    }
    ::closedir(d);
    return ok;
}

// Copies the contents only, not the mode, which is why game_prepare sets the execute bit on the
// program afterwards.
bool copy_file(const std::string& from, const std::string& to)
{
    bytes_t bytes;
    return tool_read_file(from, bytes) && file_replace(to, bytes);
}

// An unreadable file and an empty one both give an empty text; monkey_run relies on this for a log
// the game may not have written.
std::string read_text(const std::string& path)
{
    bytes_t bytes;
    if (!tool_read_file(path, bytes))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

// The first line of a text holding one of the needles, or empty.
std::string line_with(const std::string& text, std::initializer_list<const char*> needles)
{
    // The needles are tried in order over the whole text, so an earlier needle wins even when a
    // later one stands higher up. Callers put the most telling text first.
    for (const char* needle : needles) {
        const size_t at = text.find(needle);
        if (at == std::string::npos)
            continue;
        const size_t start = text.rfind('\n', at);
        const size_t end = text.find('\n', at);
        return text.substr(start == std::string::npos ? 0 : start + 1,
                           (end == std::string::npos ? text.size() : end) - (start == std::string::npos ? 0 : start + 1));
    }
    return {};
}

// The preset's slot 1, or none for the title.
bool preset_slot(monkey_preset preset, bytes_t& out)
{
    const char* name = nullptr;
    // Menus and match start from the same save; env_setting is what tells the two apart.
    switch (preset) {
    case monkey_preset::title: return false;
    case monkey_preset::menus:
    case monkey_preset::match: name = "menus"; break;
    case monkey_preset::camp: name = "camp"; break;
    case monkey_preset::ending: name = "ending1"; break;
    }
    save_writer w;
    if (!save_preset(name, utf8_to_cp932("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"), w))
        return false;
    out = w.bytes();
    return true;
}

std::string env_setting(const monkey_run_spec& spec)
{
    switch (spec.preset) {
    case monkey_preset::camp: return "TAV_MENU=2";
    // Taken from the seed, so a replay gets the same setting: seed 7 gives TAV_MATCH=2 and seed 8
    // gives TAV_MATCH=0.
    case monkey_preset::match: return spec.seed % 2 ? "TAV_MATCH=2" : "TAV_MATCH=0";
    default: return {};
    }
}

// Runs a program in a folder with the environment added; the exit code, or
// -1 with the signal, or -2 when it went timeout_s seconds without the
// progress count growing and was killed.
int run_program(const std::string& dir, const std::string& program, const std::vector<std::string>& settings,
                const std::string& out_path, int timeout_s, const std::function<int()>& progress,
                int& signal_out)
{
    signal_out = 0;
    const pid_t pid = ::fork();
    // A failed fork gives -3, as does a failed wait below; monkey_run reports both as a bad exit
    // code.
    if (pid < 0)
        return -3;
    if (pid == 0) {
        // The folder changes before the output file is opened and the program started, so relative
        // paths for either would be taken from dir. The child leaves through _exit, which skips
        // the parent's exit handlers and buffered output.
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        const int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        // Set in the child after the fork, so the settings do not leak into this process or its
        // later runs.
        for (const std::string& s : settings) {
            const size_t eq = s.find('=');
            ::setenv(s.substr(0, eq).c_str(), s.substr(eq + 1).c_str(), 1);
        }
        ::setpgid(0, 0);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The monotonic clock is used because a change of the wall clock must not shorten or stretch
    // the timeout.
    auto now_s = [] {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    double deadline = now_s() + timeout_s;
    // Progress files from before the start are counted here, so only a change from now on extends
    // the deadline.
    int seen = progress();
    for (;;) {
        int status = 0;
        // Polled without blocking, because the same loop must also watch progress and the
        // deadline.
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            signal_out = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return -1;
        }
        if (got < 0)
            return -3;
        // Each change moves the deadline forward by the full timeout. A long run may therefore
        // last many times timeout_s as long as its shots keep coming.
        if (const int p = progress(); p != seen) {
            seen = p;
            deadline = now_s() + timeout_s;
        }
        // The child made itself a process group, so the negative pid also ends what it started.
        // The second kill covers a child stopped before it had its group, and the wait collects it
        // so that no zombie stays.
        if (now_s() > deadline) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        ::usleep(20000);
    }
}

}  // namespace

const char* monkey_preset_name(monkey_preset p) { return kPresetNames[int(p)]; }

bool monkey_preset_from_name(const std::string& name, monkey_preset& out)
{
    for (monkey_preset p : monkey_presets())
        if (name == monkey_preset_name(p)) {
            out = p;
            return true;
        }
    return false;
}

const std::vector<monkey_preset>& monkey_presets()
{
    static const std::vector<monkey_preset> all = {monkey_preset::title, monkey_preset::menus, monkey_preset::camp,
                                                   monkey_preset::match, monkey_preset::ending};
    return all;
}

// Builds the whole script from one generator, so adding, removing or reordering a draw changes
// what the seeds after it produce. Writing stops once the next action would start at or after
// `frames`; with 300 frames or fewer there is no random part.
std::string monkey_script(uint64_t seed, monkey_preset preset, uint32_t frames)
{
    // The preset is mixed into the seed, so the same seed plays different actions on each preset:
    // seed 0 starts the generator at 1 for title and at 2 for menus.
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + uint64_t(preset) + 1);
    // n must not be 0, since it is the divisor; the innermost call in the step below passes 60 or
    // 12.
    auto below = [&](uint32_t n) { return uint32_t(rng() % n); };
    std::string out = "# tavmonkey seed " + std::to_string(seed) + " preset " + monkey_preset_name(preset) + "\n";
    if (preset != monkey_preset::title)
        out += kLoadSlotOne;
    uint32_t frame = kRandomFrom;
    char line[96];
    while (frame < frames) {
        // The bands are thousandths: below 560 is a key press (56%), 560 to 599 a held key (4%),
        // 600 to 799 a move with a click (20%), and so on. A new action has to take its share from
        // a neighbour, as the last band takes what is left.
        const uint32_t roll = below(1000);
        if (roll < 560) {
            std::snprintf(line, sizeof line, "%u press %s\n", frame, pick_key(rng));
        } else if (roll < 600) {
            // A key held for a while (repeats).
            const char* key = pick_key(rng);
            // Held for 10 to 69 frames. The frame counter does not wait for the release, so later
            // actions can fall while the key is still down.
            const uint32_t held = 10 + below(60);
            std::snprintf(line, sizeof line, "%u down %s\n%u up %s\n", frame, key, frame + held, key);
        } else if (roll < 800) {
            std::snprintf(line, sizeof line, "%u move %u %u\n%u click left\n", frame, below(1280), below(720),
                          frame + 1);
            // The click took the frame after the move, so the counter steps past it before the
            // usual gap is added.
            ++frame;
        } else if (roll < 900) {
            std::snprintf(line, sizeof line, "%u move %u %u\n", frame, below(1280), below(720));
        } else if (roll < 930) {
            std::snprintf(line, sizeof line, "%u click right\n", frame);
        } else if (roll < 955) {
            // below(7) gives 0 to 6, so the wheel turns by -3 to 3, and 0 is possible.
            std::snprintf(line, sizeof line, "%u wheel %d\n", frame, int(below(7)) - 3);
        } else if (roll < 965) {
            // The focus returns 1 to 40 frames later; actions written next may fall while it is
            // away.
            std::snprintf(line, sizeof line, "%u focus off\n%u focus on\n", frame, frame + 1 + below(40));
        } else if (roll < 975) {
            std::snprintf(line, sizeof line, "%u text %c%c\n", frame, char('a' + below(26)), char('0' + below(10)));
        } else if (roll < 985) {
            std::snprintf(line, sizeof line, "%u menu 0x8013\n", frame);  // screenshot
        } else if (roll < 990) {
            std::snprintf(line, sizeof line, "%u menu 0x8011\n", frame);  // version box
        } else {
            // A long idle: the game alone.
            frame += 100 + below(500);
            // An idle writes no line. Going on to the append would add the previous action a
            // second time, as `line` still holds it.
            continue;
        }
        out += line;
        // The gap is 2 to 13 frames in three cases of four and 2 to 61 in the fourth, so bursts of
        // input mix with short waits.
        frame += 2 + below(below(4) == 0 ? 60 : 12);
    }
    return out;
}

namespace {

// A fresh game folder for one play of the run: the data and the program
// linked in, the preset's slot written. The slot's bytes go to before[1].
bool game_prepare(const monkey_run_spec& spec, const std::string& game, std::vector<bytes_t>& before,
                  std::string& error)
{
    // Whatever an earlier play left is cleared first, so its saves and log cannot be taken for
    // this one's.
    remove_tree(game);
    if (!mkdirs(spec.run_dir + "/config") || !mkdirs(spec.run_dir + "/runtime") ||
        !link_data(spec.data_dir, game, error)) {
        error = "the run folder could not be made: " + error;
        return false;
    }
    // The program itself, beside the data (the game folder is the program's).
    ::unlink((game + "/tav").c_str());
    // link_data skips the name "tav", so the program comes from spec.tav even when the data folder
    // has one of its own.
    if (::link(spec.tav.c_str(), (game + "/tav").c_str()) != 0 && !copy_file(spec.tav, game + "/tav")) {
        error = "the program could not be placed: " + spec.tav;
        return false;
    }
    ::chmod((game + "/tav").c_str(), 0755);
    // One entry per slot number, empty for a slot that does not exist at the start. The check
    // after the run then finds a new file in slot 3 just as it finds a changed slot 1.
    before.assign(kSlots + 1, bytes_t());
    bytes_t slot;
    if (preset_slot(spec.preset, slot)) {
        before[1] = slot;
        if (!file_replace(game + "/" + slot_file(1), slot)) {
            error = "the preset's slot could not be written";
            return false;
        }
    }
    return true;
}

// Plays the run's script once in a prepared folder on a back end ("null" or
// "gl"), a shot every `every` frames into shot_dir; the exit code as
// run_program gives it.
int game_play(const monkey_run_spec& spec, const std::string& game, const char* backend, uint32_t every,
              const std::string& shot_dir, const std::string& out_path, int& signal_out)
{
    std::string shots;
    // For 3000 frames and a step of 500 this lists six shots, as
    // "500:dir/shot_500.png,1000:dir/shot_1000.png" and on. `every` must not be 0, or the loop
    // would not advance.
    for (uint32_t f = every; f <= spec.frames; f += every)
        shots += (shots.empty() ? "" : ",") + std::to_string(f) + ":" + shot_dir + "/shot_" + std::to_string(f) +
                 ".png";
    // The offscreen and dummy drivers let the game run without a display or sound device, and the
    // XDG folders keep its settings inside the run folder. Leak reports are off, so leaks alone do
    // not fail a run.
    std::vector<std::string> settings = {
        "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", std::string("TAV_D3D9_BACKEND=") + backend,
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0", "UBSAN_OPTIONS=print_stacktrace=1",
        "XDG_CONFIG_HOME=" + spec.run_dir + "/config", "XDG_RUNTIME_DIR=" + spec.run_dir + "/runtime",
        "TAV_SEED=" + std::to_string(spec.seed), "TAV_FRAMES=" + std::to_string(spec.frames),
        "TAV_INPUT=" + spec.run_dir + "/input.txt", "TAV_WATCHDOG=" + std::to_string(spec.watchdog)};
    if (!shots.empty())
        settings.push_back("TAV_SHOT=" + shots);
    if (const std::string extra = env_setting(spec); !extra.empty())
        settings.push_back(extra);
    // The shots are the run's heartbeat: a run that writes none for the
    // timeout is hung.
    auto shots_written = [&] {
        // Counts the files instead of reading them. The names must match those built for TAV_SHOT
        // above, or a healthy run would look hung.
        int n = 0;
        for (uint32_t f = every; f <= spec.frames; f += every) {
            struct stat st;
            n += ::stat((shot_dir + "/shot_" + std::to_string(f) + ".png").c_str(), &st) == 0 ? 1 : 0;
        }
        return n;
    };
    const int timeout = spec.timeout_s > 0 ? spec.timeout_s : 300;
    return run_program(game, game + "/tav", settings, out_path, timeout, shots_written, signal_out);
}

// Keeps the newest shot of a folder as `keep` and removes the others.
void keep_last_shot(const std::string& dir, uint32_t every, uint32_t frames, const std::string& keep)
{
    std::string last;
    // Newest means the highest frame number. With shots at 100, 200 and 300, the first goes when
    // 200 is found, the second when 300 is found, and 300 is renamed. Nothing is renamed when no
    // shot was written.
    for (uint32_t f = every; f <= frames; f += every) {
        const std::string path = dir + "/shot_" + std::to_string(f) + ".png";
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            continue;
        if (!last.empty())
            ::unlink(last.c_str());
        last = path;
    }
    if (!last.empty())
        ::rename(last.c_str(), keep.c_str());
}

}  // namespace

monkey_result monkey_run(const monkey_run_spec& spec)
{
    monkey_result r;
    std::string error;
    const std::string game = spec.run_dir + "/game";
    std::vector<bytes_t> before;
    if (!mkdirs(spec.run_dir) || !game_prepare(spec, game, before, error)) {
        r.why = error;
        return r;
    }
    std::string script;
    if (!spec.script.empty()) {
        // Read into memory before input.txt is written, so the script to replay may be that very
        // file from a kept folder.
        script = read_text(spec.script);
        if (script.empty()) {
            r.why = spec.script + ": no script to replay";
            return r;
        }
    } else {
        script = monkey_script(spec.seed, spec.preset, spec.frames);
    }
    if (!tool_write_file(spec.run_dir + "/input.txt", bytes_t(script.begin(), script.end()))) {
        r.why = "the script could not be written";
        return r;
    }
    // Written before the game starts, so the description is there however the run ends. A failure
    // to write it does not stop the run.
    monkey_spec_write(spec, spec.run_dir + "/run.json", error);

    // The run itself, on the in-memory device (its shots are blank; they
    // only show the run moves).
    constexpr uint32_t kEvery = 500;
    const int code = game_play(spec, game, "null", kEvery, spec.run_dir, spec.run_dir + "/out.txt", r.signal);
    // The negative answers of run_program all become -1 here; the fault text further down still
    // tells a hang from a signal.
    r.exit_code = code >= 0 ? code : -1;
    const int timeout = spec.timeout_s > 0 ? spec.timeout_s : 300;
    // These shots go before any second play, which writes into the same folder: its progress count
    // and its last picture must come from its own shots.
    for (uint32_t f = kEvery; f <= spec.frames; f += kEvery)
        ::unlink((spec.run_dir + "/shot_" + std::to_string(f) + ".png").c_str());

    const std::string out = read_text(spec.run_dir + "/out.txt");
    const std::string log = read_text(game + "/LOG.TXT");
    if (log.size() > 0)
        copy_file(game + "/LOG.TXT", spec.run_dir + "/LOG.TXT");

    // The frames the game ran, as its watch said at the end.
    for (size_t at = out.find("run watch: "); at != std::string::npos; at = out.find("run watch: ", at + 1)) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(out.c_str() + at + 11, &end, 10);
        if (end != out.c_str() + at + 11 && std::strncmp(end, " frames", 7) == 0)
            r.frames = uint32_t(n);
    }
    // Which slots the game wrote, as its watch said.
    const char* const said = "run watch: saved slot ";
    for (size_t at = out.find(said); at != std::string::npos; at = out.find(said, at + 1)) {
        const int s = std::atoi(out.c_str() + at + std::strlen(said));
        // Each slot is listed once, in the order of its first save. Numbers outside 0 to kSlots
        // are dropped.
        if (s >= 0 && s <= kSlots && std::find(r.saved_slots.begin(), r.saved_slots.end(), s) == r.saved_slots.end())
            r.saved_slots.push_back(s);
    }

    // Only the first reason is kept, so the order of the checks is their priority: how the program
    // ended, then what it printed, then its files.
    auto fault = [&](const std::string& why) {
        if (r.why.empty())
            r.why = why;
    };
    if (code == -2)
        fault("hung: no progress for " + std::to_string(timeout) + " s");
    else if (code == -1)
        fault("killed by signal " + std::to_string(r.signal));
    else if (code == 3 || code == 4)
        fault(line_with(out, {"run watch: nothing", "run watch: back"}));
    else if (code != 0)
        fault("exit code " + std::to_string(code) + ": " + line_with(out, {"error", "ERROR", "fault"}));
    // Looked for even after exit code 0, because the undefined behaviour sanitizer by default
    // prints its "runtime error:" line and lets the program go on.
    if (const std::string s = line_with(out, {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                              "AddressSanitizer:"});
        !s.empty())
        fault("sanitizer: " + s);
    if (const std::string s = line_with(out + log, {"program fault"}); !s.empty())
        fault(s);
    // ": line " is common in other messages too, so the line counts only when it also names
    // TAV_INPUT.
    if (const std::string s = line_with(out, {"script error", ": line "}); !s.empty() && s.find("TAV_INPUT") != std::string::npos)
        fault(s);

    // Every save still loads; a slot the run did not write is unchanged.
    for (int s = 1; s <= kSlots; ++s) {
        bytes_t after;
        const bool exists = tool_read_file(game + "/" + slot_file(s), after);
        const bool saved = std::find(r.saved_slots.begin(), r.saved_slots.end(), s) != r.saved_slots.end();
        if (exists) {
            std::string why;
            if (!save_image_check(after.data(), after.size(), why))
                fault(slot_file(s) + " does not load after the run: " + why);
        }
        // `before` has the starting bytes, so this finds a slot that was altered, created or
        // deleted without a "saved slot" line to account for it.
        if (!saved && after != before[s])
            fault(slot_file(s) + " changed although the run did not save it");
        if (saved && !exists)
            fault(slot_file(s) + " was saved but is gone");
    }
    bytes_t sys;
    // A run that never wrote this file is fine; when it is there, only its size is compared with
    // the structure the game loads.
    if (tool_read_file(game + "/" + kSysFile, sys)) {
        if (sys.size() != sizeof(sys_file_t))
            fault(std::string(kSysFile) + " is " + std::to_string(sys.size()) + " bytes, not " +
                  std::to_string(sizeof(sys_file_t)));
    }
    r.ok = r.why.empty();
    if (r.ok) {
        remove_tree(spec.run_dir);
    } else {
        // Keep what repeats it: the starting saves beside the run.
        mkdirs(spec.run_dir + "/start");
        if (!before[1].empty())
            tool_write_file(spec.run_dir + "/start/" + slot_file(1), before[1]);
        // These are the slots as the run left them, while start/ has slot 1 as it began. Results
        // are ignored, since a slot may not exist, and the copies must come before the game folder
        // is removed.
        for (int s = 1; s <= kSlots; ++s)
            copy_file(game + "/" + slot_file(s), spec.run_dir + "/" + slot_file(s));
        copy_file(game + "/" + kSysFile, spec.run_dir + "/" + kSysFile);
        // The same run again on the OpenGL device, for a picture of the
        // screen near the fault.
        const std::string gl_game = spec.run_dir + "/game_gl";
        // The second play gets its own folder with fresh starting saves, because the first has
        // already changed its own. Its exit code and signal are not looked at, so the verdict
        // stays that of the first play.
        std::vector<bytes_t> unused;
        int gl_signal = 0;
        if (spec.picture && game_prepare(spec, gl_game, unused, error)) {
            game_play(spec, gl_game, "gl", 100, spec.run_dir, spec.run_dir + "/out_gl.txt", gl_signal);
            keep_last_shot(spec.run_dir, 100, spec.frames, spec.run_dir + "/last_shot.png");
        }
        remove_tree(gl_game);
        remove_tree(game);
    }
    return r;
}

// run_dir, script, timeout_s and picture are not stored, so whoever reads the description back has
// to set them again.
bool monkey_spec_write(const monkey_run_spec& spec, const std::string& path, std::string& error)
{
    std::string out = "{\"seed\":" + std::to_string(spec.seed) + ",\"preset\":";
    json_put_string(out, monkey_preset_name(spec.preset));
    out += ",\"frames\":" + std::to_string(spec.frames) + ",\"watchdog\":" + std::to_string(spec.watchdog) + ",\"tav\":";
    json_put_string(out, spec.tav);
    out += ",\"data\":";
    json_put_string(out, spec.data_dir);
    out += "}\n";
    if (!tool_write_file(path, bytes_t(out.begin(), out.end()))) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

bool monkey_spec_read(const std::string& path, monkey_run_spec& spec, std::string& error)
{
    json_value v;
    if (!json_parse(read_text(path), v, error) || !v.is_object()) {
        error = path + ": " + (error.empty() ? "not a run description" : error);
        return false;
    }
    const json_value* seed = v.get("seed");
    const json_value* preset = v.get("preset");
    const json_value* frames = v.get("frames");
    const json_value* watchdog = v.get("watchdog");
    const json_value* tav = v.get("tav");
    const json_value* data = v.get("data");
    // The null and type checks come first because the preset lookup reads the text. That lookup
    // stands last and writes only on a match, so a refused description leaves spec as it was.
    if (!seed || !seed->is_number() || !preset || !preset->is_string() || !frames || !frames->is_number() ||
        !watchdog || !watchdog->is_number() || !tav || !tav->is_string() || !data || !data->is_string() ||
        !monkey_preset_from_name(preset->text, spec.preset)) {
        error = path + ": a field is missing or of the wrong kind";
        return false;
    }
    spec.seed = uint64_t(seed->number);
    spec.frames = uint32_t(frames->number);
    spec.watchdog = uint32_t(watchdog->number);
    spec.tav = tav->text;
    spec.data_dir = data->text;
    return true;
}

// A pass gives, for example,
// {"seed":7,"preset":"menus","frames":3000,"exit":0,"ok":true,"saved":[1]}. The frames are those
// the game reported, not those asked for.
std::string monkey_result_json(const monkey_run_spec& spec, const monkey_result& r)
{
    std::string out = "{\"seed\":" + std::to_string(spec.seed) + ",\"preset\":";
    json_put_string(out, monkey_preset_name(spec.preset));
    out += ",\"frames\":" + std::to_string(r.frames) + ",\"exit\":" + std::to_string(r.exit_code) +
           ",\"ok\":" + (r.ok ? "true" : "false") + ",\"saved\":[";
    for (size_t i = 0; i < r.saved_slots.size(); ++i)
        out += (i ? "," : "") + std::to_string(r.saved_slots[i]);
    out += "]";
    // The folder is named only for a failure, as a passing run has removed it.
    if (!r.ok) {
        out += ",\"why\":";
        json_put_string(out, r.why);
        out += ",\"dir\":";
        json_put_string(out, spec.run_dir);
    }
    return out + "}";
}

bool monkey_data_folder(const std::string& base, const std::string& source_dir, std::string& out,
                        std::string& error)
{
    out = base + "/demo";
    struct stat st;
    // This one file stands for a complete folder; the others are not looked at.
    if (::stat((out + "/TAV_BOOT.DAT").c_str(), &st) == 0)
        return true;
    // Built under a name of its own and renamed when complete, so no other run meets a half-filled
    // demo folder. The process id keeps two builders apart, and staying inside `base` lets the
    // rename work on one file system.
    const std::string building = base + "/demo.building." + std::to_string(::getpid());
    remove_tree(building);
    demo_report report;
    if (!mkdirs(building) || !demodata_build(building, source_dir, report, error)) {
        remove_tree(building);
        return false;
    }
    if (::rename(building.c_str(), out.c_str()) != 0) {
        remove_tree(building);  // another run built it first
        if (::stat((out + "/TAV_BOOT.DAT").c_str(), &st) != 0) {
            error = out + ": the demo folder could not be put in place";
            return false;
        }
    }
    return true;
}
