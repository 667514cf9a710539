// A folder for running the real program headless: the program in dir/game
// (with the demo data set when asked), and its own settings and runtime
// folders so runs never meet the user's or each other's.
#pragma once

#include "demo_cache.h"
#include "temp_dir.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Puts the program in dir/game (a hard link, or a copy across file systems)
// and makes the settings folders.
inline void game_folder_make(const TempDir& dir)
{
    dir.mkdir("game");
    dir.mkdir("config");
    dir.mkdir("runtime");
    if (::link((std::string(TAV_BINARY_DIR) + "/tav").c_str(), (dir / "game/tav").c_str()) != 0) {
        std::ifstream in(std::string(TAV_BINARY_DIR) + "/tav", std::ios::binary);
        std::ofstream out(dir / "game/tav", std::ios::binary);
        out << in.rdbuf();
    }
    ::chmod((dir / "game/tav").c_str(), 0755);
}

// The same with the demo data set in dir/game, from the build tree's cached
// set (demo_cache.h): built once, then linked into each test's own folder.
inline bool demo_game_folder_make(const TempDir& dir, std::string& error)
{
    if (!demo_cache_copy(dir / "game", error))
        return false;
    game_folder_make(dir);
    return true;
}

// The shell command that runs the program in dir/game on the offscreen
// OpenGL device with no sound, the given TAV_* settings added, its output
// in dir/out.txt.
inline std::string game_gl_command(const TempDir& dir, const std::string& settings)
{
    return "cd " + (dir / "game") +
           " && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND=gl ASAN_OPTIONS=detect_leaks=0 "
           "XDG_CONFIG_HOME=" + (dir / "config") + " XDG_RUNTIME_DIR=" + (dir / "runtime") + " " + settings +
           " ./tav > " + (dir / "out.txt") + " 2>&1";
}

// The match trace of a line log's text: its "trace <frame> ..." lines, the
// frames left out.
inline std::vector<std::string> log_match_trace(const std::string& log)
{
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("trace ", 0) != 0)
            continue;
        const size_t at = line.find(' ', 6);
        out.push_back(at == std::string::npos ? line : line.substr(at + 1));
    }
    return out;
}

// What a screen asked for and did not get, from a line log's text: its
// "tex: no picture LABEL" and "vg_font: no glyph X" lines, each once, in
// the order met (empty when every picture and glyph was there).
inline std::string log_missing(const std::string& log)
{
    std::string out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("tex: no picture", 0) != 0 && line.rfind("vg_font: no glyph", 0) != 0)
            continue;
        if (out.find(line + "\n") == std::string::npos)
            out += line + "\n";
    }
    return out;
}

// A suite of program runs sharing one demo folder (copying the demo set is
// the slow part): `dir` holds it and `game` is the game folder in it. The
// suite's tests remove what an earlier test left there.
class DemoFolderSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shared_ = new TempDir;
        std::string error;
        ASSERT_TRUE(demo_game_folder_make(*shared_, error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete shared_;
        shared_ = nullptr;
    }
    TempDir& dir = *shared_;
    std::string game = *shared_ / "game";

private:
    static inline TempDir* shared_ = nullptr;
};
