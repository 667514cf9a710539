// Options of automated runs, read from the environment at start-up (never
// from the command line, which chooses how the game folder is found):
// TAV_FRAMES=n stops after n frames; TAV_INPUT=file plays an input script;
// TAV_MENU=mode enters that menu mode in place of the one the menus choose;
// TAV_MENU=2,page opens the camp on that page (1..17);
// TAV_MENU=3,view opens the guide on a view no topic opens (100 the skill
// dictionary, 200 the item-set lists, 300 the spoiler unlock's questions);
// TAV_MATCH=row starts that row of the demo match list as soon as the menus open;
// TAV_WATCHDOG=n fails a run that stands still for n frames while input arrives
// (flow/run_watch.h says what else it watches).
#pragma once

#include <cstdint>
#include <string>

struct TestOptions {
    uint32_t frames = 0;      // 0: run until the player ends the game
    std::string input_path;   // empty: no script
    int32_t menu = -1;        // TAV_MENU: the menu mode entered instead of the chosen one; -1 none
    int32_t menu_page = -1;   // TAV_MENU=2,page: the camp's first page; -1 none
    int32_t guide_view = -1;  // TAV_MENU=3,view: the guide's first view (100, 200, 300); -1 none
    int32_t match = -1;       // TAV_MATCH: the demo match started at the menus (once); -1 none
    uint32_t watchdog = 0;    // TAV_WATCHDOG: frames the game may stand still; 0 no watch
    int fault_exit = 0;       // set by the watch: the exit code of the run's failure
    bool debug_menu = false;  // TAV_DEBUG_MENU=1: the window's menu bar is the debug build's
};
extern TestOptions g_TestOptions;

// A number of an automation option: decimal digits only (no sign, no blank,
// nothing after them) in lo..hi. False, and out untouched, otherwise.
bool tav_number(const char* text, uint64_t lo, uint64_t hi, uint64_t& out);

// Reads TAV_FRAMES, TAV_INPUT, TAV_MENU, TAV_MATCH, TAV_WATCHDOG, TAV_DEBUG_MENU (and the seed, TAV_SEED). False with a
// message when a value is not valid.
bool test_options_from_env(std::string* error);
// Plays the script's input for this frame (frames count from 1).
void test_options_frame(uint32_t frame);
