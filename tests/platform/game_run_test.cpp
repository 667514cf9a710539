// The real program, run headless: frame count, the start-up trace, scripted
// input in the button words, F1 and its question, the game folder rule and the
// second copy.
#include "test_paths.h"
#include "effect_archive.h"
#include "app/gameflag.h"
#include "flow/mes_dat.h"
#include "flow/para2.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

#include <poll.h>
#include <time.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSysSize = 42192;

// A game folder holding a copy of the program, with its own settings and
// runtime folders so runs never meet the user's or each other's.
class GameFolder {
public:
    GameFolder()
    {
        dir_.mkdir("game");
        dir_.mkdir("config");
        dir_.mkdir("runtime");
        const std::string from = std::string(TAV_BINARY_DIR) + "/tav";
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(game("tav"), std::ios::binary);
        out << in.rdbuf();
        out.close();
        ::chmod(game("tav").c_str(), 0755);
        // The least data set the game starts on, with the project's quad effect.
        write_game_set(dir_, "game/", our_effect_text());
    }
    std::string game(const std::string& name = "") const { return dir_ / ("game/" + name); }
    const TempDir& dir() const { return dir_; }

    // Writes a system file with the log switches set (the rest defaults to 0
    // and the program fills the display fields).
    void system_file_with_log(bool input_words)
    {
        std::vector<uint8_t> block(kSysSize, 0);
        block[0] = 1;
        block[0x4d8] = 1;
        block[0x4dc] = input_words ? 1 : 0;
        dir_.write("game/TAV_SYS.SAV", block);
    }

    std::string env(const std::string& extra) const
    {
        return "cd " + game() + " && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" +
               (dir_ / "config") + " XDG_RUNTIME_DIR=" + (dir_ / "runtime") + " " + extra;
    }

    // Starts the game in a process of its own, the shell handing its process
    // over to env and env to the game, so that a signal sent to the answer
    // reaches the game itself. -1 when no process could be made.
    pid_t start(const std::string& extra) const
    {
        std::string command = env(extra) + " ./tav > " + (dir_ / "out.txt") + " 2>&1";
        command.replace(command.find("&& env"), 6, "&& exec env");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    int run(const std::string& extra, const std::string& args = "") const
    {
        const std::string command = env(extra) + " ./tav " + args + " > " + (dir_ / "out.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string read_text(const std::string& relative) const
    {
        const std::vector<uint8_t> bytes = dir_.read(relative);
        return std::string(bytes.begin(), bytes.end());
    }

    std::vector<std::string> log_lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(read_text("game/LOG.TXT"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    TempDir dir_;
};

// A settings file as another start would have left it.
void reg_file_prepare(const GameFolder& g, const std::string& text)
{
    g.dir().mkdir("config/tav");
    g.dir().write("config/tav/registry.txt", std::vector<uint8_t>(text.begin(), text.end()));
}

// The input-word lines of the log, one per frame in frame order.
std::vector<std::string> word_lines(const std::vector<std::string>& log)
{
    std::vector<std::string> words;
    for (const std::string& line : log)
        if (line.size() == 54 && line[8] == ' ' && line[26] == ':')
            words.push_back(line);
    return words;
}

TEST(GameRun, StopsAfterTheFramesAskedForAndLeavesItsFiles)
{
    GameFolder g;
    ASSERT_EQ(g.run("TAV_FRAMES=120"), 0) << g.read_text("out.txt");
    const std::vector<uint8_t> sys = g.dir().read("game/TAV_SYS.SAV");
    ASSERT_EQ(sys.size(), kSysSize);
    EXPECT_EQ(sys[0x4d4], 1) << "pad input is switched off at every start";
    EXPECT_EQ(sys[0x510] | sys[0x511] << 8, 1280) << "the stored display preset is confirmed";
    const std::string settings = g.read_text("config/tav/registry.txt");
    EXPECT_NE(settings.find("GAMEPATH=" + g.game().substr(0, g.game().size() - 1)), std::string::npos) << settings;
    EXPECT_FALSE(g.dir().read("game/LOG.TXT").size()) << "the log stays off unless the system file asks";
}

TEST(GameRun, TheLogHoldsTheStartUpTraceInOrder)
{
    GameFolder g;
    g.system_file_with_log(false);
    ASSERT_EQ(g.run("TAV_FRAMES=30"), 0) << g.read_text("out.txt");
    const std::vector<std::string> log = g.log_lines();
    const char* const order[] = {"kidou end",     "boot start",    "boot a0",    "boot c",       "boot e",
                                 "boot f",        "boot i",        "wm_create",  "boot j",       "GAME START",
                                 "START 1",       "MSTART 1",      "MSTART 6",   "MSTART 8",     "MSTART 11",
                                 "MSTART OK!",    "main 1",        "main 2a",    "main 2b",      "#loop full",
                                 "#loop refresh", "#loop rand",    "#loop main", "#loop clear",  "#loop render",
                                 "#loop draw",    "#loop end",     "TAV_FRAMES 30", "GAME END",  "boot k",
                                 "boot n",        "game_exit",     "game_exit_end"};
    size_t at = 0;
    for (const char* tag : order) {
        while (at < log.size() && log[at] != tag)
            ++at;
        ASSERT_LT(at, log.size()) << "missing or out of order: " << tag;
    }
    int frames = 0;
    for (const std::string& line : log)
        frames += line == "main 1";
    EXPECT_EQ(frames, 31) << "30 frames run; the 31st pass of the pump ends the loop";
}

TEST(GameRun, ScriptedKeysReachTheButtonWordsOfTheirFrame)
{
    GameFolder g;
    g.system_file_with_log(true);
    g.dir().write("input.txt",
                  "# Return pressed on frame 5 and held to frame 44; Z tapped on frame 50\n"
                  "5 down Return\n45 up Return\n50 press Z\n");
    ASSERT_EQ(g.run("TAV_FRAMES=60 TAV_INPUT=" + (g.dir() / "input.txt")), 0) << g.read_text("out.txt");
    const std::vector<std::string> words = word_lines(g.log_lines());
    ASSERT_EQ(words.size(), 60u);
    // hold, trigger, repeat of frame n (counted from 1).
    auto field = [&](int frame, int index) { return words[static_cast<size_t>(frame - 1)].substr(static_cast<size_t>(index) * 9, 8); };
    EXPECT_EQ(field(4, 1), "00000000");
    EXPECT_EQ(field(5, 1), "00001000") << "trigger on the scripted frame";
    EXPECT_EQ(field(5, 0), "00000000") << "hold needs the key down on the frame before too";
    EXPECT_EQ(field(6, 0), "00001000");
    std::vector<int> repeats;
    for (int f = 1; f <= 60; ++f)
        if (field(f, 2) == "00001000")
            repeats.push_back(f);
    // Enter uses the default timing: the first held frame, then once the
    // hold count passes 30, every 3rd frame (the release on 45 stops it).
    EXPECT_EQ(repeats, (std::vector<int>{6, 39, 42}));
    EXPECT_EQ(field(50, 1), "00010000") << "Z is game button 1";
    EXPECT_EQ(field(51, 1), "00000000");
}

TEST(GameRun, F1AsksAndEndsTheGameCleanlyOnYes)
{
    // F1 asks the game-end question; only "はい" (button 1) ends the game.
    const struct {
        const char* answer;  // the script's line for the question
        int frames;          // frames run
        bool ended_by_f1;
    } cases[] = {
        {"dialog VLT_KIDOU_EX press 1\ndialog VLT_GAMEEND press 1\n", 11, true},  // F1 of frame 10 ends the loop at the start of frame 11
        {"", 11, true},                                                            // unattended, the default button: yes
        {"dialog VLT_KIDOU_EX press 1\ndialog VLT_GAMEEND press 2\n", 61, false}, // "いいえ": on to the frame count (60 frames, the 61st pass ends)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        GameFolder g;
        g.system_file_with_log(false);
        g.dir().write("input.txt", std::string("10 press F1\n") + c.answer);
        ASSERT_EQ(g.run("TAV_FRAMES=60 TAV_INPUT=" + (g.dir() / "input.txt")), 0) << g.read_text("out.txt");
        const std::vector<std::string> log = g.log_lines();
        int frames = 0, asked = 0, f1_end = 0;
        for (const std::string& line : log) {
            frames += line == "main 1";
            f1_end += line == "F1 ATK";
        }
        const std::string out = g.read_text("out.txt");
        for (size_t at = out.find("dialog VLT_GAMEEND opens"); at != std::string::npos;
             at = out.find("dialog VLT_GAMEEND opens", at + 1))
            ++asked;
        EXPECT_EQ(asked, 1) << "asked once for one press\n" << out;
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(f1_end, c.ended_by_f1 ? 1 : 0);
        EXPECT_EQ(log.back(), "game_exit_end");
    }
}

TEST(GameRun, ClosingTheWindowEndsTheGameCleanly)
{
    GameFolder g;
    g.system_file_with_log(false);
    g.dir().write("input.txt", "8 close\n");
    ASSERT_EQ(g.run("TAV_FRAMES=600 TAV_INPUT=" + (g.dir() / "input.txt")), 0) << g.read_text("out.txt");
    const std::string log = g.read_text("game/LOG.TXT");
    EXPECT_NE(log.find("wm_close\n"), std::string::npos);
    EXPECT_NE(log.find("wm_destroy\n"), std::string::npos);
    EXPECT_NE(log.find("game_exit_end\n"), std::string::npos);
}

// Every way the game ends: the GL back end still holds its textures when the
// window closes, and releases them into a context that must still be there;
// and the list of pictures shown (saved a few seconds after a new one, not
// at every frame) holds the pictures of the last frames.
enum End { FRAMES, CLOSE, F1, TERM, INT, HUP };
struct EndCase {
    const char* what;
    End end;
};

void expect_clean_ends(const char* backend, std::initializer_list<EndCase> ends)
{
    {
        for (const auto& e : ends) {
            SCOPED_TRACE(std::string(backend) + ", " + e.what);
            GameFolder g;
            g.system_file_with_log(false);
            g.dir().write("input.txt", e.end == CLOSE ? "8 close\n" : e.end == F1 ? "8 press F1\n" : "");
            const std::string extra = std::string("TAV_D3D9_BACKEND=") + backend + " TAV_FRAMES=" +
                                      (e.end == FRAMES ? "20" : "1200") + " TAV_INPUT=" + (g.dir() / "input.txt");
            int status = 0;
            const bool by_signal = e.end == TERM || e.end == INT || e.end == HUP;
            if (!by_signal) {
                status = g.run(extra);
            } else {
                const pid_t pid = g.start(extra);
                ASSERT_GE(pid, 0);
                // Stopped once the logo is up (frame 8 or later).
                bool running = false;
                for (int i = 0; i < 400 && !running; ++i) {
                    const std::string log = g.read_text("game/LOG.TXT");
                    int frames = 0;
                    for (size_t at = log.find("main 1\n"); at != std::string::npos; at = log.find("main 1\n", at + 1))
                        ++frames;
                    running = frames >= 8;
                    if (!running)
                        ::usleep(50000);
                }
                ::kill(pid, e.end == TERM ? SIGTERM : e.end == INT ? SIGINT : SIGHUP);
                int raw = 0;
                ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
                ASSERT_TRUE(running);
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            }
            EXPECT_EQ(status, 0) << g.read_text("out.txt");
            const std::vector<std::string> log = g.log_lines();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), "game_exit_end");
            const std::vector<uint8_t> shown = g.dir().read("game/TAV_FILE.SAV");
            ASSERT_EQ(shown.size(), size_t(FILEOK_SIZE));
            bool logo = false;
            for (size_t at = 0; at < shown.size(); at += FILEOK_NAME)
                logo = logo || std::strcmp(reinterpret_cast<const char*>(shown.data() + at), "CID_LOGO") == 0;
            EXPECT_TRUE(logo) << "the logo, shown from frame 3, is in the list";
        }
    }
}

TEST(GameRun, EveryEndIsCleanOnTheGlBackEnd)
{
    expect_clean_ends("gl", {{"frame count", FRAMES}, {"window closed", CLOSE}, {"F1", F1}, {"SIGTERM", TERM}});
}

// A request to end by a signal: SIGTERM, SIGINT (Ctrl+C in the terminal)
// and a hang-up (the terminal closed) end the game as its window's close
// does, the saves in flight finished.
TEST(GameRun, SigtermEndsTheGameCleanly)
{
    // The other ends on this back end are tested above.
    expect_clean_ends("null", {{"SIGTERM", TERM}, {"SIGINT", INT}, {"SIGHUP", HUP}});
}

TEST(GameRun, WithoutTheFocusTheLoopWaitsAndTheScriptGoesOn)
{
    GameFolder g;
    g.system_file_with_log(false);
    g.dir().write("input.txt", "10 focus off\n30 focus on\n");
    ASSERT_EQ(g.run("TAV_FRAMES=60 TAV_INPUT=" + (g.dir() / "input.txt")), 0) << g.read_text("out.txt");
    int passes = 0, activations = 0;
    for (const std::string& line : g.log_lines()) {
        passes += line == "main 1";
        activations += line == "wm_active_app";
    }
    EXPECT_EQ(activations, 3) << "shown, focus lost, focus back";
    // Frames 1 to 11 run (one more after the focus went), the pass of frame
    // 12 waits through frames 12 to 29 and runs as frame 30, then 31 to 60
    // run and one more pass ends the loop.
    EXPECT_EQ(passes, 12 + 30 + 1);
}

TEST(GameRun, ACommandLineWithoutAStoredFolderUsesTheProgramsFolder)
{
    GameFolder g;
    ASSERT_EQ(g.run("TAV_FRAMES=3", "anything"), 0) << g.read_text("out.txt");
    EXPECT_EQ(g.dir().read("game/TAV_SYS.SAV").size(), kSysSize) << "never the root of the file system";
}

TEST(GameRun, AFolderWithoutTheGameDataEndsTheStartAndWritesNothing)
{
    GameFolder g;
    reg_file_prepare(g, "GAMEPATH=/elsewhere\n");
    std::remove(g.game("TAV_BOOT.DAT").c_str());
    std::remove(g.game("TAV_BASE.DAT").c_str());
    EXPECT_EQ(g.run("TAV_FRAMES=3"), 1);
    const std::string out = g.read_text("out.txt");
    EXPECT_NE(out.find("TAV_BOOT.DAT"), std::string::npos) << out;
    EXPECT_NE(out.find("./run"), std::string::npos) << out;
    EXPECT_TRUE(g.dir().read("game/TAV_SYS.SAV").empty());
    EXPECT_EQ(g.read_text("config/tav/registry.txt"), "GAMEPATH=/elsewhere\n") << "the stored folder stays";
}

// A game folder the program cannot write to (a read-only mount of it, in a
// namespace of the test's own, since the super-user writes through file
// permissions) ends the start with one box: the cause and what to do.
TEST(GameRun, AReadOnlyFolderEndsTheStartWithOneBox)
{
    if (std::system("unshare -rm true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no user and mount namespaces here";
    // Without a system file (its defaults are written first) and with one.
    for (const bool with_sys : {false, true}) {
        SCOPED_TRACE(with_sys ? "with a system file" : "without a system file");
        GameFolder g;
        if (with_sys)
            g.system_file_with_log(false);
        const std::vector<uint8_t> sys_before = g.dir().read("game/TAV_SYS.SAV");
        const std::string dir = g.game();
        const std::string inner = "mount --bind " + dir + " " + dir + " && mount -o remount,bind,ro " + dir +
                                  " && " + g.env("TAV_FRAMES=3") + " ./tav";
        const std::string command = "unshare -rm sh -c '" + inner + "' > " + (g.dir() / "out.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
        const std::string out = g.read_text("out.txt");
        size_t boxes = 0;
        for (size_t at = 0; (at = out.find("message box:", at)) != std::string::npos; ++at)
            ++boxes;
        EXPECT_EQ(boxes, 1u) << out;
        // The cause, read-only, and what to do about it.
        EXPECT_NE(out.find("\xe8\xaa\xad\xe3\x81\xbf\xe8\xbe\xbc\xe3\x81\xbf\xe5\xb0\x82\xe7\x94\xa8"), std::string::npos)
            << out;
        EXPECT_NE(out.find("chmod u+w"), std::string::npos) << out;
        // The disk is not full: no word of freeing space on it ("ディスク").
        EXPECT_EQ(out.find("\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf"), std::string::npos) << out;
        EXPECT_EQ(g.dir().read("game/TAV_SYS.SAV"), sys_before);
    }
}

// The files the game writes are its player's, whatever the session's umask
// (here 0, which would open every new file to every user): the system file,
// the list of pictures shown, the log, the settings file and its folder,
// and a list an older version opened to every user, after its save failed
// and was granted again, are writable by their owner and by no one else.
TEST(GameRun, NoFileTheGameWritesIsWritableByOtherUsers)
{
    GameFolder g;
    g.system_file_with_log(false);
    g.dir().write("game/TAV_FILE.SAV", std::vector<uint8_t>(FILEOK_SIZE, 0));
    ::chmod(g.game("TAV_FILE.SAV").c_str(), 0666);
    g.dir().mkdir("game/TAV_FILE.SAV.tmp");  // its saves fail: the grant comes
    const std::string command = "umask 000 && " + g.env("TAV_FRAMES=20") + " ./tav > " + (g.dir() / "out.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << g.read_text("out.txt");
    const std::string out = g.read_text("out.txt");
    EXPECT_NE(out.find("TAV_FILE.SAV"), std::string::npos) << "the failed save was told\n" << out;
    for (const char* name : {"game/TAV_SYS.SAV", "game/TAV_FILE.SAV", "game/LOG.TXT", "config/tav/registry.txt",
                             "config/tav"}) {
        struct stat st {};
        ASSERT_EQ(::stat((g.dir() / name).c_str(), &st), 0) << name;
        EXPECT_TRUE(st.st_mode & S_IWUSR) << name;
        EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH), 0u) << name << " mode " << std::oct << (st.st_mode & 07777);
    }
}

// An X server of the test's own (Xvfb, on the display it picks); number is
// empty when it did not start.
struct OwnXServer {
    pid_t pid = -1;
    std::string number;
    OwnXServer()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
                    "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        pollfd p{ready[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
    }
    void end_now()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~OwnXServer() { end_now(); }
};

// Milliseconds on the monotonic clock.
long long now_ms()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Frames run so far, by the log's "main 1" lines.
int frames_logged(const GameFolder& g)
{
    const std::string log = g.read_text("game/LOG.TXT");
    int frames = 0;
    for (size_t at = log.find("main 1\n"); at != std::string::npos; at = log.find("main 1\n", at + 1))
        ++frames;
    return frames;
}

// Losing the display (the X server ends: a logout, a crashed or restarted
// display) ends the game within 5 s with its own exit status, once the saves
// written behind have ended: at the title, and while the list of pictures
// shown is being saved behind the frames (its first tries fail until the
// test lets it through, after the server is gone). Every file is whole, and
// the save in flight was finished.
TEST(GameRun, LosingTheDisplayEndsTheGameWithEveryFileWhole)
{
    if (::access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "no Xvfb";
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "during a save written behind" : "at the title");
        GameFolder g;
        g.system_file_with_log(false);
        g.dir().write("game/TAV_FILE.SAV", std::vector<uint8_t>(FILEOK_SIZE, 0));
        ::chmod(g.game("TAV_FILE.SAV").c_str(), 0666);
        if (saving)
            g.dir().mkdir("game/TAV_FILE.SAV.tmp");
        OwnXServer x;
        ASSERT_FALSE(x.number.empty()) << "Xvfb did not start";
        const pid_t pid = g.start("SDL_VIDEODRIVER=x11 DISPLAY=:" + x.number + " TAV_FRAMES=1000000");
        ASSERT_GE(pid, 0);
        // At the title (its first frames are past frame 240), or once the
        // save of the list is between its tries (its fourth failed try
        // grants the file: the mode changes).
        bool ready = false;
        for (int i = 0; i < 6000 && !ready; ++i) {
            if (saving) {
                struct stat st {};
                ready = ::stat(g.game("TAV_FILE.SAV").c_str(), &st) == 0 && (st.st_mode & 07777) != 0666;
            } else {
                ready = frames_logged(g) >= 300;
            }
            if (!ready)
                ::usleep(5000);
        }
        x.end_now();
        const long long lost = now_ms();
        int raw = 0;
        if (saving) {
            ::usleep(50000);
            EXPECT_EQ(::waitpid(pid, &raw, WNOHANG), 0) << "the game waits for the save in flight";
            ::rmdir(g.game("TAV_FILE.SAV.tmp").c_str());
        }
        bool ended = false;
        while (!ended && now_ms() - lost < 5000) {
            ended = ::waitpid(pid, &raw, WNOHANG) == pid;
            if (!ended)
                ::usleep(20000);
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
        }
        ASSERT_TRUE(ready) << g.read_text("out.txt");
        EXPECT_TRUE(ended) << "still running 5 s after the display was lost\n" << g.read_text("out.txt");
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 5) << g.read_text("out.txt");
        const std::string out = g.read_text("out.txt");
        EXPECT_NE(out.find("the connection to the display was lost"), std::string::npos) << out;
        EXPECT_EQ(out.find("file save err"), std::string::npos) << out;
        EXPECT_EQ(g.dir().read("game/TAV_SYS.SAV").size(), kSysSize);
        const std::vector<uint8_t> shown = g.dir().read("game/TAV_FILE.SAV");
        ASSERT_EQ(shown.size(), size_t(FILEOK_SIZE));
        bool logo = false;
        for (size_t at = 0; at < shown.size(); at += FILEOK_NAME)
            logo = logo || std::strcmp(reinterpret_cast<const char*>(shown.data() + at), "CID_LOGO") == 0;
        EXPECT_TRUE(logo || !saving) << "the save in flight was finished";
        EXPECT_FALSE(g.dir().exists("game/TAV_FILE.SAV.tmp"));
    }
}

// A fatal error (here an event the story files lack) ends the program by
// exit() while the sound device plays in step with the frames (a seeded
// run, a device that is not discarded): the device's wait for a frame that
// never comes does not keep the end from coming.
TEST(GameRun, AFatalErrorEndsTheGameWhileTheSoundWaitsForAFrame)
{
    GameFolder g;
    const std::string audio = g.dir() / "audio.raw";
    const int code = g.run("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + audio +
                           " TAV_SEED=1 TAV_FRAMES=600 TAV_EVENT=NO_SUCH_EVENT timeout -s KILL 120");
    EXPECT_EQ(code, 1) << g.read_text("out.txt");
    EXPECT_NE(g.read_text("out.txt").find("NO_SUCH_EVENT"), std::string::npos) << g.read_text("out.txt");
}

// The game data as the fixture writes it, but without the quad effect.
void write_archive_without_effect(const GameFolder& g)
{
    arc_item para2, mes0, mes1;
    para2.label = PARA2_LABEL;
    para2.data = para2_writer(1, 1, 1).build();
    mes0.label = MES_LABEL_00;
    mes0.data = mes_writer().event("OFF", {"#END"}).build();
    mes1.label = MES_LABEL_01;
    mes1.data = mes_writer().event("OFF", {"#END"}).build();
    bytes_t archive;
    std::string error;
    ASSERT_TRUE(arc_write({para2, mes0, mes1}, archive, error)) << error;
    g.dir().write("game/TAV_BASE.DAT", archive);
}

// Every way the game data can be incomplete ends the start with exit code 1
// and a box that names the file or the part that is missing or damaged and
// says that ./run builds a game folder; before the window, nothing is written.
TEST(GameRun, AnArchiveMissingOrDamagedEndsTheStartNamingIt)
{
    struct fault_case {
        const char* what;
        std::function<void(const GameFolder&)> make;
        const char* expected;
        bool system_file_written = false;  // the fault shows only once the engine starts
    };
    const std::vector<fault_case> cases = {
        {"an archive the list names is not there", [](const GameFolder& g) { std::remove(g.game("TAV_SE.DAT").c_str()); },
         "TAV_SE.DAT is missing"},
        {"an archive cut short", [](const GameFolder& g) { g.dir().write("game/TAV_BASE.DAT", std::vector<uint8_t>(10, 0)); },
         "TAV_BASE.DAT is damaged (shorter than its 64-byte header)"},
        {"a directory past the end",
         [](const GameFolder& g) {
             std::vector<uint8_t> arc = g.dir().read("game/TAV_BASE.DAT");
             arc.resize(arc.size() / 2);
             g.dir().write("game/TAV_BASE.DAT", arc);
         },
         "TAV_BASE.DAT is damaged (directory of"},
        {"the boot list is not text",
         [](const GameFolder& g) { g.dir().write("game/TAV_BOOT.DAT", std::vector<uint8_t>{0x8a, 0x01, 0xf3, 0x02, 'A', '\n'}); },
         "TAV_BOOT.DAT is damaged (line 1 names no file)"},
        {"an entry's data past the end",
         [](const GameFolder& g) {
             std::vector<uint8_t> arc = g.dir().read("game/TAV_BASE.DAT");
             uint32_t dir = 0;
             std::memcpy(&dir, arc.data() + 0x18, 4);
             const uint32_t past = uint32_t(arc.size());
             std::memcpy(arc.data() + dir + 0x2c, &past, 4);  // the first entry's offset
             g.dir().write("game/TAV_BASE.DAT", arc);
         },
         "TAV_BASE.DAT is damaged (entry DID_BIC_FX of"},
        {"the archives lack the quad effect", write_archive_without_effect,
         "DID_BIC_FX is in none of the archives TAV_BOOT.DAT names"},
        {"the quad effect does not build",
         [](const GameFolder& g) { write_game_set(g.dir(), "game/", "technique {"); },
         "DID_BIC_FX does not build", true},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder g;
        c.make(g);
        EXPECT_EQ(g.run("TAV_FRAMES=3"), 1);
        const std::string out = g.read_text("out.txt");
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
        EXPECT_NE(out.find("./run builds a game folder"), std::string::npos) << out;
        if (!c.system_file_written) {
            EXPECT_TRUE(g.dir().read("game/TAV_SYS.SAV").empty()) << "nothing written";
        }
    }
}

TEST(GameRun, AnUnreadableSettingsFileStopsTheStartAndIsKept)
{
    for (const char* name : {"TAV_SYS.SAV", "TAV_FILE.SAV"}) {
        SCOPED_TRACE(name);
        GameFolder g;
        g.dir().mkdir(std::string("game/") + name);  // present, but it cannot be read
        g.dir().write("game/" + std::string(name) + "/inside", std::vector<uint8_t>{7});
        EXPECT_EQ(g.run("TAV_FRAMES=3"), 1);
        EXPECT_NE(g.read_text("out.txt").find(name), std::string::npos) << g.read_text("out.txt");
        EXPECT_EQ(g.dir().read("game/" + std::string(name) + "/inside"), std::vector<uint8_t>{7});
        if (std::string(name) != "TAV_SYS.SAV") {
            EXPECT_TRUE(g.dir().read("game/TAV_SYS.SAV").empty()) << "nothing is written before the stop";
        }
    }
}

TEST(GameRun, AnEngineThatCannotStartEndsWithAFailure)
{
    GameFolder g;
    write_game_set(g.dir(), "game/", "");  // the quad effect is empty
    EXPECT_EQ(g.run("TAV_FRAMES=3"), 1) << g.read_text("out.txt");
}

TEST(GameRun, BadAutomationOptionsAreRefusedBeforeStart)
{
    GameFolder g;
    g.dir().write("input.txt", "3 press NoSuchKey\n");
    EXPECT_EQ(g.run("TAV_INPUT=" + (g.dir() / "input.txt")), 2);
    EXPECT_NE(g.read_text("out.txt").find("line 1"), std::string::npos) << g.read_text("out.txt");
    EXPECT_EQ(g.run("TAV_FRAMES=ten"), 2);
    // A folder or a device as the script, a back end that does not exist, a
    // seed out of range: each named, before anything starts.
    const struct {
        std::string option;
        const char* says;
    } refused[] = {
        {"TAV_INPUT=" + g.dir().path(), "is not a file"},
        {"TAV_INPUT=/dev/zero", "is not a file"},
        {"TAV_D3D9_BACKEND=bogus", "TAV_D3D9_BACKEND"},
        {"TAV_SEED=-1", "TAV_SEED"},
        {"TAV_SEED=4294967296", "TAV_SEED"},
        {"TAV_SEED=0x10", "TAV_SEED"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(g.run(r.option + " TAV_FRAMES=3"), 2) << r.option;
        EXPECT_NE(g.read_text("out.txt").find(r.says), std::string::npos) << r.option << ": " << g.read_text("out.txt");
    }
    // Every number is digits alone: a sign, a blank or a trailing byte is
    // no count (strtoull would wrap the minus to one frame, skip the blank).
    const struct {
        const char* option;
        const char* says;
    } numbers[] = {
        {"TAV_FRAMES=-18446744073709551615", "TAV_FRAMES"}, {"TAV_FRAMES=' 60'", "TAV_FRAMES"},
        {"TAV_FRAMES=+60", "TAV_FRAMES"},
        {"TAV_FRAMES=3 TAV_WATCHDOG=' 600'", "TAV_WATCHDOG"},
        {"TAV_FRAMES=3 TAV_MATCH=-0", "TAV_MATCH"},
        {"TAV_FRAMES=3 TAV_MENU='2, 3'", "TAV_MENU"},
        {"TAV_FRAMES=", "TAV_FRAMES: not a frame count"},
        {"TAV_FRAMES=3 TAV_WATCHDOG=", "TAV_WATCHDOG: not a frame count"},
        {"TAV_FRAMES=3 TAV_D3D9_FRAME_STATS=/no/such/folder/frames.txt",
         "TAV_D3D9_FRAME_STATS: /no/such/folder/frames.txt cannot be written: No such file or directory"},
    };
    for (const auto& r : numbers) {
        EXPECT_EQ(g.run(r.option), 2) << r.option;
        EXPECT_NE(g.read_text("out.txt").find(r.says), std::string::npos) << r.option << ": " << g.read_text("out.txt");
    }
    EXPECT_TRUE(g.dir().read("game/TAV_SYS.SAV").empty());
    // A screenshot list is reported and the run goes on without the item.
    EXPECT_EQ(g.run("TAV_FRAMES=3 TAV_SHOT=' 2:a.png'"), 0);
    EXPECT_NE(g.read_text("out.txt").find("TAV_SHOT: \" 2\" is not a frame number"), std::string::npos)
        << g.read_text("out.txt");
    // A picture asked past the last frame is never taken: the run says so.
    EXPECT_EQ(g.run("TAV_FRAMES=3 TAV_SHOT=2:a.png,5:b.png"), 0);
    EXPECT_NE(g.read_text("out.txt").find("TAV_SHOT: frame 5 (b.png) is past TAV_FRAMES=3"), std::string::npos)
        << g.read_text("out.txt");
    EXPECT_EQ(g.read_text("out.txt").find("(a.png)"), std::string::npos) << g.read_text("out.txt");
}

TEST(GameRun, ASecondCopyIsRefusedWithoutTouchingTheSystemFile)
{
    GameFolder g;
    g.system_file_with_log(false);
    // The first copy loses the focus on its second frame and then only
    // waits (each wait counts as a frame, at most 3 minutes even if this test
    // stops early): it holds the lock and writes nothing while the second
    // copy runs, however slow the machine.
    g.dir().write("first_input.txt", "2 focus off\n");
    const std::string first = g.env("TAV_FRAMES=3600 TAV_INPUT=" + (g.dir() / "first_input.txt")) + " ./tav > " +
                              (g.dir() / "first.txt") + " 2>&1 & echo $! > " + (g.dir() / "first.pid");
    ASSERT_EQ(std::system(first.c_str()), 0);
    const pid_t pid = static_cast<pid_t>(std::atoi(g.read_text("first.pid").c_str()));
    ASSERT_GT(pid, 0);
    // Wait (bounded) until the first copy runs its frame loop.
    bool running = false;
    for (int i = 0; i < 400 && !running; ++i) {
        running = g.read_text("game/LOG.TXT").find("main 1") != std::string::npos;
        if (!running)
            ::usleep(50000);
    }
    ASSERT_TRUE(running);
    std::vector<uint8_t> marked = g.dir().read("game/TAV_SYS.SAV");
    marked[0x100] = 0x5A;  // a byte the program never writes
    g.dir().write("game/TAV_SYS.SAV", marked);

    EXPECT_EQ(g.run("TAV_FRAMES=5"), 1);
    EXPECT_EQ(::kill(pid, 0), 0) << "the first copy ended before the second was checked";
    EXPECT_EQ(g.dir().read("game/TAV_SYS.SAV")[0x100], 0x5A);
    const std::string said = g.read_text("out.txt");
    EXPECT_NE(said.find("\xef\xbc\x92\xe9\x87\x8d\xe8\xb5\xb7\xe5\x8b\x95"), std::string::npos)
        << said;  // the box text, shown as UTF-8 on the terminal
    // And in plain words: which process holds which lock.
    long holder = 0;
    char lock[512] = "";
    const size_t at = said.find("tav: another copy of the game is running (process ");
    ASSERT_NE(at, std::string::npos) << said;
    ASSERT_EQ(std::sscanf(said.c_str() + at, "tav: another copy of the game is running (process %ld holds the lock %511s",
                          &holder, lock),
              2)
        << said;
    EXPECT_GT(holder, 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(holder), 0), 0) << "the holder runs";
    EXPECT_EQ(std::string(lock).rfind(g.dir() / "runtime/tav-", 0), 0u) << lock;

    ::kill(pid, SIGTERM);  // SDL turns it into a close request
    for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i)
        ::usleep(50000);
}

}  // namespace

// The program starts itself again once at start-up (for the C library's huge
// pages): the process it becomes is still listed under the program's name,
// which is what ps and top show and pgrep -x matches, with the command line
// it was started by.
TEST(GameRun, TheRunningProcessIsListedUnderTheProgramsName)
{
    GameFolder g;
    g.system_file_with_log(false);
    const pid_t pid = g.start("TAV_FRAMES=3600");
    ASSERT_GE(pid, 0);
    // Once its frame loop runs, the process is the one it became.
    bool running = false;
    for (int i = 0; i < 400 && !running; ++i) {
        running = g.read_text("game/LOG.TXT").find("main 1") != std::string::npos;
        if (!running)
            ::usleep(50000);
    }
    auto proc = [pid](const char* what) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/" + what, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string name = proc("comm"), command_line = proc("cmdline"), environment = proc("environ");
    ::kill(pid, SIGTERM);
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(running) << g.read_text("out.txt");
    EXPECT_EQ(name, "tav\n");
    EXPECT_EQ(command_line, std::string("./tav") + '\0');
    // Where the system gives huge pages the start was made again with them.
    char mode[128] = "";
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        mode[std::fread(mode, 1, sizeof mode - 1, f)] = '\0';
        std::fclose(f);
    }
    if (std::strchr(mode, '[') && !std::strstr(mode, "[never]"))
        EXPECT_NE(environment.find("glibc.malloc.hugetlb=1"), std::string::npos) << "started again";
}
