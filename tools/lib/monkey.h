// A seeded random player for the real game: it writes an input script of
// random actions (weighted towards decide, cancel and the arrows), runs the
// game headless under it from a save preset, and checks the run: a normal
// end, nothing from the sanitizers, no stall or pool left behind (the game's
// own watch, TAV_WATCHDOG), every save file still loads and a slot the run
// did not save is unchanged. A failed run keeps everything needed to repeat
// it in one folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The screens a run starts from.
enum class monkey_preset { title, menus, camp, match, ending };
const char* monkey_preset_name(monkey_preset p);
bool monkey_preset_from_name(const std::string& name, monkey_preset& out);
const std::vector<monkey_preset>& monkey_presets();

// The input script: a fixed opening that reaches the preset's screen, then
// random actions up to the last frame. Same seed, same script.
std::string monkey_script(uint64_t seed, monkey_preset preset, uint32_t frames);

struct monkey_run_spec {
    uint64_t seed = 1;
    monkey_preset preset = monkey_preset::menus;
    uint32_t frames = 3000;
    // The run watch (TAV_WATCHDOG): frames a screen that offers no choice may
    // stand while input arrives; well under a run, so a stuck screen fails it.
    uint32_t watchdog = 600;
    std::string tav;        // the program to run
    std::string data_dir;   // a built demo folder (data files only are used)
    std::string run_dir;    // made afresh for the run; removed when the run passes
    std::string script;     // a kept script to play instead of a new one (a replay)
    int timeout_s = 0;      // 0: from the frames
    // A failed run is played again on the OpenGL device for a picture of the
    // screen near the fault (last_shot.png).
    bool picture = true;
};

struct monkey_result {
    bool ok = false;
    int exit_code = -1;     // -1 when it did not exit by itself
    int signal = 0;
    uint32_t frames = 0;    // frames the game reported running
    std::string why;        // the first fault found
    std::vector<int> saved_slots;
};

// Builds the run folder (program and data linked in, the preset's slot
// written, the script), runs the game, checks what it left.
monkey_result monkey_run(const monkey_run_spec& spec);

// The spec of a kept run folder (run.json), to repeat it.
bool monkey_spec_write(const monkey_run_spec& spec, const std::string& path, std::string& error);
bool monkey_spec_read(const std::string& path, monkey_run_spec& spec, std::string& error);

// A result as one JSON object.
std::string monkey_result_json(const monkey_run_spec& spec, const monkey_result& r);

// The demo data folder base/demo, built when missing (a folder already there
// is used as it is); false with the reason when it cannot be built.
bool monkey_data_folder(const std::string& base, const std::string& source_dir, std::string& out,
                        std::string& error);
