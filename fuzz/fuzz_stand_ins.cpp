// What the readers use of the start-up code, for the fuzz programs only: the
// executable's folder (empty: files are opened where they are named) and the
// HTML log, which this program never opens.
#include <windows.h>

char g_ModuleFolder[260];

void HtmlLogPrint(const char*, ...) {}
void HtmlLogRed(const char*, ...) {}
void HtmlLogBreak() {}

// The save record's and the event scripts' targets need the game's code,
// which this build leaves out.
#include "tools/lib/fuzz_targets.h"
const fuzz_target* fuzz_target_save() { return nullptr; }
const fuzz_target* fuzz_target_events() { return nullptr; }
// LFD seeds made by the engine's font sheet build need the engine.
std::vector<bytes_t> lfd_seeds_made() { return {}; }
